# Valgrind's memcheck over the shipped scenarios and the test suite (label
# "valgrind"). It needs a build without sanitizers, since valgrind and ASan
# cannot share a process, so the ci build carries these tests and runs them
# on the binaries it has already built: its own test preset leaves them out,
# the memcheck test preset runs only them.
#
# Any memory error fails a test, and so does memory lost for good (definitely
# or indirectly lost). Suppressions, each with its reason, are in
# cmake/valgrind.supp; none may cover the module, the host or the tests.
include_guard(GLOBAL)

option(TALLOWMERE_MEMCHECK "Add valgrind memcheck tests (label valgrind)" OFF)

function(tallowmere_add_memcheck_tests)
  if(NOT TALLOWMERE_MEMCHECK)
    return()
  endif()
  if(TALLOWMERE_SANITIZERS OR TALLOWMERE_FUZZ)
    message(FATAL_ERROR "TALLOWMERE_MEMCHECK needs a build without sanitizers")
  endif()
  # Without valgrind the build and its other tests stand; the memcheck test
  # preset then finds no tests, which it counts as a failure.
  find_program(VALGRIND_EXECUTABLE valgrind)
  if(NOT VALGRIND_EXECUTABLE)
    message(STATUS "valgrind not found: no memcheck tests (scripts/install-deps.sh --tests)")
    return()
  endif()
  # --keep-debuginfo: the host unloads the module before the process ends,
  # and a leak from inside it must still name the module's function.
  set(memcheck "${VALGRIND_EXECUTABLE}" --tool=memcheck --error-exitcode=99
      --leak-check=full --show-leak-kinds=definite,indirect
      --errors-for-leak-kinds=definite,indirect --keep-debuginfo=yes
      --num-callers=30 "--suppressions=${PROJECT_SOURCE_DIR}/cmake/valgrind.supp")

  # The test programs that drive the module through the simulated host. They
  # are the longest runs by far, so each runs in shards, GoogleTest's own
  # partition that puts every test in exactly one: side by side on the cores
  # ctest is given, none is left to finish alone on one core at the end.
  # First, so that ctest starts them before the shorter scenario runs; under
  # valgrind tallowmere_sim_tests is the longer of the two.
  set(shards 4)
  math(EXPR last_shard "${shards} - 1")
  foreach(tests IN ITEMS tallowmere_sim_tests tallowmere_tests)
    if(NOT TARGET ${tests})
      continue()
    endif()
    foreach(shard RANGE ${last_shard})
      set(name memcheck.${tests}.shard${shard})
      add_test(NAME ${name} COMMAND ${memcheck} $<TARGET_FILE:${tests}> --gtest_brief=1)
      set_tests_properties(${name} PROPERTIES LABELS valgrind
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${shard}")
    endforeach()
  endforeach()

  if(TARGET tallowmere-sim)
    file(GLOB scenarios CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/scenarios/*.scenario")
    foreach(scenario IN LISTS scenarios)
      get_filename_component(name "${scenario}" NAME_WE)
      add_test(NAME memcheck.scenario.${name}
               COMMAND ${memcheck} $<TARGET_FILE:tallowmere-sim>
                       --out "${PROJECT_BINARY_DIR}/memcheck-out/${name}" "${scenario}")
      set_tests_properties(memcheck.scenario.${name} PROPERTIES LABELS valgrind)
    endforeach()
  endif()
endfunction()
