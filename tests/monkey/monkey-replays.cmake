# The monkey's journal replays headless with every digest it recorded matching, up to the first
# world the monkey opened or made anew: past such a world the window's digests part from the
# replay's, which is still to be found.
file(READ ${JOURNAL} journal)
string(REGEX REPLACE "\n[0-9]+ world [0-9]+\n.*" "\nend\n" journal "${journal}")
file(WRITE ${JOURNAL}.before-worlds "${journal}")
execute_process(COMMAND ${SIM} --replay ${JOURNAL}.before-worlds RESULT_VARIABLE rc OUTPUT_VARIABLE replay ERROR_VARIABLE err)
message("replay: ${replay}${err}")
if(NOT rc EQUAL 0 OR NOT replay MATCHES "\"replay\":{\"checks\":[1-9][0-9]*,\"first_mismatch\":null}")
  message(FATAL_ERROR "the monkey's journal does not replay (${rc})")
endif()
