# The smoke run of one fuzzer: its committed corpus first, every file of it,
# then fresh inputs from a fixed seed for SECONDS. Called by ctest as
#   cmake -DFUZZER=... -DCORPUS=... -DSCRATCH=... -DSECONDS=... [-DDICTIONARY=...] -P RunFuzzer.cmake
# libFuzzer writes the inputs it finds to its first corpus directory: a
# scratch one, emptied on every run, so the committed corpus stays as it is.
# Failing inputs land in SCRATCH/findings and are kept. Long campaigns are
# scripts/fuzz.sh's.
foreach(required FUZZER CORPUS SCRATCH SECONDS)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "RunFuzzer.cmake needs -D${required}=...")
  endif()
endforeach()

file(REMOVE_RECURSE "${SCRATCH}/corpus")
file(MAKE_DIRECTORY "${SCRATCH}/corpus" "${SCRATCH}/findings")
set(options -max_total_time=${SECONDS} -seed=1 -max_len=4096 -timeout=60 -rss_limit_mb=4096
    -artifact_prefix=${SCRATCH}/findings/ -print_final_stats=1)
if(DICTIONARY)
  list(APPEND options -dict=${DICTIONARY})
endif()

execute_process(COMMAND "${FUZZER}" ${options} "${SCRATCH}/corpus" "${CORPUS}"
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${FUZZER} found a failing input (exit ${result}); it is saved in ${SCRATCH}/findings")
endif()
