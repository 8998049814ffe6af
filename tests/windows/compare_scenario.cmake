# Plays one scenario with the Windows tallowmere-sim under Wine and with the
# Linux one built from the same sources, and checks that the transcripts are
# byte for byte the same.
#
#   cmake -DSCENARIO=<file> -DWINDOWS_SIM=<.exe> -DWINE_RUN=<scripts/wine-run.sh>
#         -DLINUX_BUILD_DIR=<native build> -DWORK_DIR=<scratch dir> -P compare_scenario.cmake
#
# A scenario that picks a message while the pick method is "Random" (the
# default) is still played under Wine, but its transcript is not compared:
# the pick is rand() % pool size, and the Windows C runtime's rand gives other
# numbers than glibc's (the unseeded_rand test shows both).
cmake_minimum_required(VERSION 3.25)

foreach(variable SCENARIO WINDOWS_SIM WINE_RUN LINUX_BUILD_DIR WORK_DIR)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "compare_scenario.cmake needs -D${variable}=...")
  endif()
endforeach()

# True when an event that picks a message (a goal, a match end, leaving) can
# fire while "Random" is the pick method. A conservative reading: a reload
# counts as going back to the default.
function(picks_at_random scenario result)
  file(STRINGS "${scenario}" lines)
  set(picking_events "goal|match_ended|leave_match|Function TAGame\\.Ball_TA\\.Explode"
      "Function TAGame\\.GameEvent_Soccar_TA\\.EventMatchEnded"
      "Function TAGame\\.GFxShell_TA\\.LeaveMatch")
  list(JOIN picking_events "|" picking_events)
  set(method Random)
  set(random FALSE)
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line MATCHES "^>[ \t]*pick_message_method[ \t]+\"?([^\" \t]*)")
      set(method "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^>[ \t]*plugin[ \t]+load")
      set(method Random)
    elseif(line MATCHES "^event[ \t]+(${picking_events})" AND method STREQUAL "Random")
      set(random TRUE)
    endif()
  endforeach()
  set(${result} ${random} PARENT_SCOPE)
endfunction()

# Runs one build's program; the transcript goes to <dir>/transcript.jsonl.
function(play label dir)
  file(REMOVE_RECURSE "${dir}")
  file(MAKE_DIRECTORY "${dir}")
  execute_process(
    COMMAND ${ARGN} --transcript "${dir}/transcript.jsonl" --out "${dir}/out" "${SCENARIO}"
    WORKING_DIRECTORY "${dir}"
    RESULT_VARIABLE status
    OUTPUT_FILE "${dir}/timeline.txt"
    ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    file(READ "${dir}/timeline.txt" timeline)
    message(FATAL_ERROR "${label} run of ${SCENARIO} failed (${status}):\n${errors}\n${timeline}")
  endif()
  if(errors)
    message(STATUS "${label} said on stderr:\n${errors}")
  endif()
endfunction()

get_filename_component(name "${SCENARIO}" NAME)
play(Windows "${WORK_DIR}/windows" "${WINE_RUN}" "${WINDOWS_SIM}")

picks_at_random("${SCENARIO}" random)
if(random)
  message(STATUS "${name} picks at random: played under Wine, transcript not compared "
                 "(the Windows C runtime's rand differs from glibc's)")
  return()
endif()

# Wherever the native build puts the program.
file(GLOB_RECURSE linux_sim LIST_DIRECTORIES FALSE "${LINUX_BUILD_DIR}/tallowmere-sim")
list(FILTER linux_sim EXCLUDE REGEX "/CMakeFiles/")
if(NOT linux_sim)
  message(FATAL_ERROR "no Linux tallowmere-sim under ${LINUX_BUILD_DIR}: build the linux_reference target")
endif()
list(GET linux_sim 0 linux_sim)
play(Linux "${WORK_DIR}/linux" "${linux_sim}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E compare_files "${WORK_DIR}/linux/transcript.jsonl"
          "${WORK_DIR}/windows/transcript.jsonl"
  RESULT_VARIABLE different)
if(different)
  execute_process(COMMAND diff -u "${WORK_DIR}/linux/transcript.jsonl"
                          "${WORK_DIR}/windows/transcript.jsonl" OUTPUT_VARIABLE changes)
  message(FATAL_ERROR "${name}: the transcript under Wine differs from Linux's:\n${changes}")
endif()
file(STRINGS "${WORK_DIR}/linux/transcript.jsonl" entries)
list(LENGTH entries count)
message(STATUS "${name}: ${count} transcript lines, the same on Windows and Linux")
