# Sanitizer and fuzzing builds (the asan and fuzz presets).
#
# TALLOWMERE_SANITIZERS names the -fsanitize= set every target is built with,
# e.g. "address,undefined"; TALLOWMERE_FUZZ adds libFuzzer's coverage hooks to
# everything and builds fuzz/ (clang only). Both apply to the whole tree, the
# module the host dlopens included: a check that stops at the boundary would
# miss exactly the faults this build is for.
include_guard(GLOBAL)

set(TALLOWMERE_SANITIZERS "" CACHE STRING
    "Sanitizers for every target, as for -fsanitize= (e.g. address,undefined)")
option(TALLOWMERE_FUZZ "Build the libFuzzer targets in fuzz/ (clang only)" OFF)

if(TALLOWMERE_SANITIZERS)
  # Any report stops the process, so ctest sees it as a failure.
  add_compile_options(-fsanitize=${TALLOWMERE_SANITIZERS} -fno-omit-frame-pointer
                      -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${TALLOWMERE_SANITIZERS})
endif()

if(TALLOWMERE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TALLOWMERE_FUZZ needs clang (libFuzzer); use the fuzz preset")
  endif()
  # Coverage hooks only; the fuzz targets themselves link libFuzzer. The module
  # gets them too, so the edges inside the dlopen'ed library steer the fuzzer.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# With clang the sanitizer runtimes live in the executable alone, and a
# dlopen'ed module finds them there when it is loaded; GCC links its shared
# runtimes into the module as well. So a clang-built module must be allowed
# undefined symbols: the module's --no-undefined is lifted again (the last
# -z option wins).
function(tallowmere_allow_runtime_from_host target)
  if((TALLOWMERE_SANITIZERS OR TALLOWMERE_FUZZ) AND CMAKE_CXX_COMPILER_ID MATCHES "Clang"
     AND NOT WIN32)
    target_link_options(${target} PRIVATE -Wl,-z,undefs)
  endif()
endfunction()
