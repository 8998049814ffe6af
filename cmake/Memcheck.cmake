# Valgrind's memcheck over the shipped scenarios and the test suite (the
# memcheck preset; label "valgrind"). A build without sanitizers: valgrind
# and ASan cannot share a process.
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
  find_program(VALGRIND_EXECUTABLE valgrind REQUIRED)
  # --keep-debuginfo: the host unloads the module before the process ends,
  # and a leak from inside it must still name the module's function.
  set(memcheck "${VALGRIND_EXECUTABLE}" --tool=memcheck --error-exitcode=99
      --leak-check=full --show-leak-kinds=definite,indirect
      --errors-for-leak-kinds=definite,indirect --keep-debuginfo=yes
      --num-callers=30 "--suppressions=${PROJECT_SOURCE_DIR}/cmake/valgrind.supp")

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

  # The test programs that drive the module through the simulated host.
  foreach(tests IN ITEMS tallowmere_tests tallowmere_sim_tests)
    if(TARGET ${tests})
      add_test(NAME memcheck.${tests} COMMAND ${memcheck} $<TARGET_FILE:${tests}> --gtest_brief=1)
      set_tests_properties(memcheck.${tests} PROPERTIES LABELS valgrind)
    endif()
  endforeach()
endfunction()
