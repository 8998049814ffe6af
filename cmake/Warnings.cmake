# Warnings on everywhere; errors only where a preset asks for them (CI).
function(tallowmere_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 $<$<BOOL:${TALLOWMERE_WARNINGS_AS_ERRORS}>:/WX>)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
      -Wno-sign-conversion $<$<BOOL:${TALLOWMERE_WARNINGS_AS_ERRORS}>:-Werror>)
  endif()
endfunction()
