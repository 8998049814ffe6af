# Runs one fuzzer for a bounded time: its committed corpus first, then RUNS
# fresh inputs from a fixed seed, so a failure reproduces. Called by ctest as
#   cmake -DFUZZER=... -DCORPUS=... -DSCRATCH=... -DRUNS=... [-DDICTIONARY=...] -P RunFuzzer.cmake
# libFuzzer writes the inputs it finds to its first corpus directory: a
# scratch one, emptied on every run, so the committed corpus stays as it is.
# Failing inputs land in SCRATCH/findings and are kept.
foreach(required FUZZER CORPUS SCRATCH RUNS)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "RunFuzzer.cmake needs -D${required}=...")
  endif()
endforeach()

file(REMOVE_RECURSE "${SCRATCH}/corpus")
file(MAKE_DIRECTORY "${SCRATCH}/corpus" "${SCRATCH}/findings")
set(options -runs=${RUNS} -seed=1 -max_len=4096 -timeout=60 -rss_limit_mb=4096
    -artifact_prefix=${SCRATCH}/findings/ -print_final_stats=1)
if(DICTIONARY)
  list(APPEND options -dict=${DICTIONARY})
endif()

execute_process(COMMAND "${FUZZER}" ${options} "${SCRATCH}/corpus" "${CORPUS}"
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${FUZZER} found a failing input (exit ${result}); it is saved in ${SCRATCH}/findings")
endif()
