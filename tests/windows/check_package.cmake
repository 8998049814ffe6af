# Builds the player's zip into a scratch directory and checks its layout:
# exactly the DLL, the settings page, the icon, the install text, the licence
# and the third-party notices, laid out
# as the host's folder is, so that unzipping it there puts each where the host looks.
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
set(expected
    "Tallowmere-LICENSE.txt;Tallowmere-THIRD_PARTY_NOTICES.txt;Tallowmere-install.txt;data/assets/bell.png;plugins/Tallowmere.dll;plugins/settings/tallowmere.set")
if(NOT files STREQUAL expected)
  message(FATAL_ERROR "${zips} holds\n  ${files}\nexpected\n  ${expected}")
endif()
# The install text, as the zip holds it, names every file where the zip puts it.
file(MAKE_DIRECTORY "${SCRATCH}/unpacked")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xf "${zips}"
                WORKING_DIRECTORY "${SCRATCH}/unpacked" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot unpack ${zips}")
endif()
file(READ "${SCRATCH}/unpacked/Tallowmere-install.txt" install_text)
foreach(file IN LISTS expected)
  string(REPLACE "/" "\\" windows_path "${file}")
  string(FIND "${install_text}" "${windows_path}" at)
  if(at EQUAL -1 AND NOT file STREQUAL "Tallowmere-install.txt")
    message(FATAL_ERROR "Tallowmere-install.txt in ${zips} does not name ${windows_path}")
  endif()
endforeach()
get_filename_component(name "${zips}" NAME)
message(STATUS "${name}: ${files}")
