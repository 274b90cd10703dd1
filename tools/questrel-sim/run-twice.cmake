# Runs questrel-sim twice with the same options and fails unless both runs print the same
# line once the timing field is taken out, and a bad option gets the usage line and exit 2.
separate_arguments(args UNIX_COMMAND "${SIM_ARGS}")
foreach(run 1 2)
  execute_process(COMMAND ${SIM} ${args} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "questrel-sim ${SIM_ARGS} exited with ${rc}: ${err}")
  endif()
  string(REGEX REPLACE ",\"ms_per_tick\":[0-9.]+" "" line${run} "${out}")
endforeach()
if(NOT line1 STREQUAL line2)
  message(FATAL_ERROR "two runs differ:\n${line1}\n${line2}")
endif()
string(REPEAT "[0-9a-f]" 16 hex)
if(NOT line1 MATCHES "^{\"seed\":[0-9]+,\"ticks\":[0-9]+,\"tick_count\":[0-9]+,\"counts\":{[^}]*}.*,\"hash\":\"${hex}\"}\n$")
  message(FATAL_ERROR "unexpected line: ${line1}")
endif()

foreach(bad "--ticks" "--ticks -1" "--castle 2" "--castle 2,0" "--nonsense" "--seed x" "--seed ' -5'"
            "--balls 3x" "--bricks +4" "--castle 2,0x10" "--structure 1,-2" "--check --ticks"
            "--castle-every 0" "--bomb-every 5" "--rss-at 5,x" "--every 0" "--every x" "--inspect -1"
            "--series" "--jobs 0" "--gravity 101")
  separate_arguments(badargs UNIX_COMMAND "${bad}")
  execute_process(COMMAND ${SIM} ${badargs} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 2 OR NOT err MATCHES "^usage: questrel-sim [^\n]*\n$" OR NOT out STREQUAL "")
    message(FATAL_ERROR "'${bad}' gave exit ${rc}, stdout '${out}', stderr '${err}'")
  endif()
endforeach()
