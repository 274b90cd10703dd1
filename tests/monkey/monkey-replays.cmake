# The monkey's journal replays headless with every digest it recorded matching, through the worlds
# the monkey opened or made anew.
execute_process(COMMAND ${SIM} --replay ${JOURNAL} RESULT_VARIABLE rc OUTPUT_VARIABLE replay ERROR_VARIABLE err)
message("replay: ${replay}${err}")
if(NOT rc EQUAL 0 OR NOT replay MATCHES "\"replay\":{\"checks\":[1-9][0-9]*,\"first_mismatch\":null}")
  message(FATAL_ERROR "the monkey's journal does not replay (${rc})")
endif()
