# Valgrind's memcheck over the shipped scenarios and the test suite (label
# "valgrind"). It needs a build without sanitizers, since valgrind and ASan
# cannot share a process, so the ci build carries these tests and runs them
# on the binaries it has already built: its own test preset leaves them out,
# the memcheck test preset runs only them.
#
# Any memory error fails a test, and so does memory lost for good (definitely
# or indirectly lost). Suppressions, each with its reason, are in
# cmake/valgrind.supp; none may cover the module, the host or the tests.
#
# Memcheck plays each shipped scenario once, as the program plays it
# (memcheck.scenario.<name>, with the transcript and its frames written).
# The suite's tests that play the shipped scenarios again in-process run the
# same code of ours, so memcheck leaves them out (they stay in ci, asan and
# tsan); TALLOWMERE_MEMCHECK_LEFT_OUT lists them, and docs/testing.md says why.
include_guard(GLOBAL)

option(TALLOWMERE_MEMCHECK "Add valgrind memcheck tests (label valgrind)" OFF)

# GoogleTest names of the tests memcheck leaves out: each runs only code of
# ours that another memcheck test runs too, most of them shipped scenarios
# that memcheck.scenario.* plays already, through the same runner,
# transcript and render-thread code.
set(TALLOWMERE_MEMCHECK_LEFT_OUT
  # Every scenario on one thread and on two; ThreadSanitizer judges the two.
  RenderThreadScenarios.EveryShippedScenarioMakesTheSameCallsAsOnOneThread
  # Every scenario with its frames in the transcript.
  ShippedScenarioTest.EveryScenarioPlaysAndWritesWellFormedJsonLines
  # online_match, display_notification, display_new_default and restart,
  # each played to check its transcript.
  ShippedScenarioTest.GoalBeforeAnyCountdownShowsNothing
  ShippedScenarioTest.GoalDuringReplayShowsNothing
  ShippedScenarioTest.MatchEndThenLeaveGivesExactlyOneMessage
  ShippedScenarioTest.ToastWithNotificationsOffSwitchesThemOnJustForIt
  ShippedScenarioTest.OverlayShowsFromItsSecondFrameAtTheLayoutsPlace
  ShippedScenarioTest.RestartKeepsMethodListPickingAndScale
  # A million short lines past a scenario's limit: its small twin runs the
  # same code.
  ScenarioParserTest.AFileOfShortLinesPastEightMiBIsRefused)

# What each memcheck test costs, in seconds under valgrind on a 2-core
# machine (the memcheck preset's own timings: the scenarios' of 2026-12-16
# on a quiet machine, rounded; the shards' of 2026-12-18, after the
# simulated host's suite went to six, with a second run beside the first
# for part of it, so only their order is sure): ctest starts the dearest
# first, so no long test is left to run alone on one core at the end. A
# test not listed costs 30.
set(TALLOWMERE_MEMCHECK_COSTS
  tallowmere_sim_tests.shard0=40 tallowmere_sim_tests.shard1=40
  tallowmere_sim_tests.shard2=30 tallowmere_sim_tests.shard3=95
  tallowmere_sim_tests.shard4=55 tallowmere_sim_tests.shard5=60
  tallowmere_tests.shard0=23 tallowmere_tests.shard1=23
  tallowmere_tests.shard2=73 tallowmere_tests.shard3=25
  scenario.online_match=35 scenario.layout=24 scenario.display_new_default=21
  scenario.settings_page=20 scenario.silent_goals=19 scenario.display_chat=18
  scenario.display_notification=17 scenario.display_default=16
  scenario.settings_page_render_thread=7 scenario.picking_indexed=7
  scenario.picking_combined=7 scenario.restart=6)

function(_tallowmere_memcheck_cost test key)
  foreach(entry IN LISTS TALLOWMERE_MEMCHECK_COSTS)
    if(entry MATCHES "^${key}=(.*)$")
      set_tests_properties(${test} PROPERTIES COST ${CMAKE_MATCH_1})
      return()
    endif()
  endforeach()
  set_tests_properties(${test} PROPERTIES COST 30)
endfunction()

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
  # partition that puts every test in exactly one, side by side on the cores
  # ctest is given. The simulated host's suite, which takes pictures, costs
  # the most and is cut finer, so that no shard of it runs alone at the end.
  list(JOIN TALLOWMERE_MEMCHECK_LEFT_OUT ":" left_out)
  set(suites tallowmere_sim_tests tallowmere_tests)
  set(suite_shards 6 4)
  foreach(tests shards IN ZIP_LISTS suites suite_shards)
    if(NOT TARGET ${tests})
      continue()
    endif()
    math(EXPR last_shard "${shards} - 1")
    foreach(shard RANGE ${last_shard})
      set(name memcheck.${tests}.shard${shard})
      add_test(NAME ${name} COMMAND ${memcheck} $<TARGET_FILE:${tests}> --gtest_brief=1
                                    "--gtest_filter=-${left_out}")
      set_tests_properties(${name} PROPERTIES LABELS valgrind
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${shard}")
      _tallowmere_memcheck_cost(${name} ${tests}.shard${shard})
    endforeach()
  endforeach()

  if(TARGET tallowmere-sim)
    file(GLOB scenarios CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/scenarios/*.scenario")
    # The runs' outputs are this build's own: cleared before they play, as a
    # folder an earlier version wrote has no record of its files and the
    # program would refuse to replace them.
    set(out "${PROJECT_BINARY_DIR}/memcheck-out")
    add_test(NAME memcheck.scenario.clear COMMAND ${CMAKE_COMMAND} -E rm -rf "${out}")
    set_tests_properties(memcheck.scenario.clear PROPERTIES LABELS valgrind
      FIXTURES_SETUP memcheck_scenario_outputs)
    foreach(scenario IN LISTS scenarios)
      get_filename_component(name "${scenario}" NAME_WE)
      # The transcript with its frames, as the tests that leave memcheck
      # write it; a scenario written for the render thread is played on one.
      set(options --out "${out}/${name}" --transcript "${out}/${name}.jsonl" --frames)
      if(name MATCHES "render_thread")
        list(APPEND options --render-thread)
      endif()
      add_test(NAME memcheck.scenario.${name}
               COMMAND ${memcheck} $<TARGET_FILE:tallowmere-sim> ${options} "${scenario}")
      set_tests_properties(memcheck.scenario.${name} PROPERTIES LABELS valgrind
        FIXTURES_REQUIRED memcheck_scenario_outputs)
      _tallowmere_memcheck_cost(memcheck.scenario.${name} scenario.${name})
    endforeach()
  endif()
endfunction()
