# Builds the player's zip into a scratch directory and checks its layout:
# exactly the DLL, the data folder and the settings page, at the top level, as a player copies it.
#   cmake -DBINARY_DIR=<build dir> -DSCRATCH=<dir> -P check_package.cmake
file(REMOVE_RECURSE "${SCRATCH}")
execute_process(
  COMMAND "${CMAKE_CPACK_COMMAND}" --config "${BINARY_DIR}/CPackConfig.cmake" -B "${SCRATCH}"
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cpack failed:\n${output}")
endif()

file(GLOB zips "${SCRATCH}/*.zip")
list(LENGTH zips count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one zip in ${SCRATCH}, found: ${zips}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar tf "${zips}"
                RESULT_VARIABLE status OUTPUT_VARIABLE listing)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot list ${zips}")
endif()

string(REPLACE "\n" ";" entries "${listing}")
set(files "")
foreach(entry IN LISTS entries)
  if(entry AND NOT entry MATCHES "/$")
    list(APPEND files "${entry}")
  endif()
endforeach()
list(SORT files)
set(expected "Tallowmere.dll;data/assets/bell.png;plugins/settings/tallowmere.set")
if(NOT files STREQUAL expected)
  message(FATAL_ERROR "${zips} holds\n  ${files}\nexpected\n  ${expected}")
endif()
get_filename_component(name "${zips}" NAME)
message(STATUS "${name}: ${files}")
