# Plays one scenario with the Windows tallowmere-sim under Wine and with the
# Linux one built from the same sources, and checks that the transcripts are
# byte for byte the same.
#
#   cmake -DSCENARIO=<file> -DWINDOWS_SIM=<.exe> -DWINE_RUN=<scripts/wine-run.sh>
#         -DLINUX_BUILD_DIR=<native build> -DMSVCRT_RAND=<libmsvcrt_rand.so>
#         -DWORK_DIR=<scratch dir> -P compare_scenario.cmake
#
# A scenario that may pick a message while the pick method is "Random" (the
# default) shows other messages on Windows: the pick is rand() % pool size,
# and the Windows C runtime's rand gives other numbers than glibc's (the
# unseeded_rand test shows both). Its Windows transcript is compared instead
# with a Linux run that has msvcrt's generator preloaded, which must then be
# the same: the generator is the one difference.
cmake_minimum_required(VERSION 3.25)

foreach(variable SCENARIO WINDOWS_SIM WINE_RUN LINUX_BUILD_DIR MSVCRT_RAND WORK_DIR)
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

# Runs one build's program (the command after <label>); its transcript goes
# to WORK_DIR/<label>/transcript.jsonl.
function(play label)
  set(dir "${WORK_DIR}/${label}")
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

# Wherever the native build puts the program.
file(GLOB_RECURSE linux_sim LIST_DIRECTORIES FALSE "${LINUX_BUILD_DIR}/tallowmere-sim")
list(FILTER linux_sim EXCLUDE REGEX "/CMakeFiles/")
if(NOT linux_sim)
  message(FATAL_ERROR "no Linux tallowmere-sim under ${LINUX_BUILD_DIR}: build linux_reference")
endif()
list(GET linux_sim 0 linux_sim)

play(windows "${WINE_RUN}" "${WINDOWS_SIM}")
play(linux "${linux_sim}")
play(linux-msvcrt-rand "${CMAKE_COMMAND}" -E env "LD_PRELOAD=${MSVCRT_RAND}" "${linux_sim}")

# The one thing that differs by build is where the module and its data
# folder live (the toast icon's path): both become <module folder>.
function(normalise label program)
  get_filename_component(module_folder "${program}" DIRECTORY)
  file(READ "${WORK_DIR}/${label}/transcript.jsonl" text)
  string(REPLACE "${module_folder}/" "<module folder>/" text "${text}")
  file(WRITE "${WORK_DIR}/${label}/normalised.jsonl" "${text}")
endfunction()
normalise(windows "${WINDOWS_SIM}")
normalise(linux "${linux_sim}")
normalise(linux-msvcrt-rand "${linux_sim}")

# Sets <result> to the diff of the Windows transcript against <label>'s, or
# to nothing when they are the same.
function(difference label result)
  set(theirs "${WORK_DIR}/${label}/normalised.jsonl")
  set(ours "${WORK_DIR}/windows/normalised.jsonl")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${theirs}" "${ours}"
                  RESULT_VARIABLE different)
  set(changes "")
  if(different)
    execute_process(COMMAND diff -u "${theirs}" "${ours}" OUTPUT_VARIABLE changes)
    if(NOT changes)
      set(changes "(the files differ)")
    endif()
  endif()
  set(${result} "${changes}" PARENT_SCOPE)
endfunction()

file(STRINGS "${WORK_DIR}/windows/transcript.jsonl" entries)
list(LENGTH entries count)
picks_at_random("${SCENARIO}" random)
if(random)
  difference(linux-msvcrt-rand changes)
  if(changes)
    message(FATAL_ERROR "${name} (picks at random): the transcript under Wine differs from "
                        "Linux's with msvcrt's rand:\n${changes}")
  endif()
  difference(linux plain)
  if(plain)
    set(plain "differs from plain Linux's, by the C runtime's rand alone")
  else()
    set(plain "is the same as plain Linux's too")
  endif()
  message(STATUS "${name} picks at random: ${count} transcript lines, the same as Linux's with "
                 "msvcrt's rand; it ${plain}")
else()
  difference(linux changes)
  if(changes)
    message(FATAL_ERROR "${name}: the transcript under Wine differs from Linux's:\n${changes}")
  endif()
  message(STATUS "${name}: ${count} transcript lines, the same on Windows and Linux")
endif()
