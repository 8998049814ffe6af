# Tests of the Windows cross build, run under Wine by ctest.
#
# The toolchain names scripts/wine-run.sh as CMAKE_CROSSCOMPILING_EMULATOR, so
# add_test(COMMAND <target>) already runs the .exe under Wine. What this adds:
#   * GoogleTest compiled by the cross compiler from Debian's googletest source
#     (/usr/src/googletest), since libgtest-dev only holds Linux libraries;
#   * the `wine_prefix` fixture: the Wine prefix (~700 MB, 10-16 s to make) is
#     created once, by one test, before any test that needs it, instead of by
#     whichever test happens to start first and then runs into its timeout;
#   * tallowmere_add_windows_test(), which adds a test that requires it.
include_guard(GLOBAL)

set(TALLOWMERE_GOOGLETEST_SOURCE_DIR "/usr/src/googletest" CACHE PATH
    "GoogleTest sources to compile for the cross build (Debian: apt-get install googletest)")
if(NOT EXISTS "${TALLOWMERE_GOOGLETEST_SOURCE_DIR}/CMakeLists.txt")
  message(FATAL_ERROR "No GoogleTest sources in ${TALLOWMERE_GOOGLETEST_SOURCE_DIR}: "
          "apt-get install googletest, or set TALLOWMERE_GOOGLETEST_SOURCE_DIR")
endif()
# Only what the tests link: no gmock, no install rules (they would end up in
# the player's zip), and Win32 threads rather than a pthread dependency.
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
add_subdirectory("${TALLOWMERE_GOOGLETEST_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/googletest"
                 EXCLUDE_FROM_ALL SYSTEM)

set(TALLOWMERE_WINE_RUN "${PROJECT_SOURCE_DIR}/scripts/wine-run.sh")
add_test(NAME windows.wine_prefix COMMAND "${TALLOWMERE_WINE_RUN}" --prepare)
set_tests_properties(windows.wine_prefix PROPERTIES FIXTURES_SETUP wine_prefix TIMEOUT 300)

# tallowmere_add_windows_test(<name> <command>...): a ctest test that runs
# under Wine once the prefix exists. A target as the command runs through the
# emulator by itself; scripts get ${TALLOWMERE_WINE_RUN} passed explicitly.
function(tallowmere_add_windows_test name)
  add_test(NAME ${name} COMMAND ${ARGN})
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine_prefix)
endfunction()
