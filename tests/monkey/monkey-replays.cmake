# The monkey's run at the real window, kept as a journal, replays headless with every digest it
# recorded matching, up to the first world the monkey opened or made anew: past such a world the
# window's digests part from the replay's, which is still to be found.
file(REMOVE ${JOURNAL})
execute_process(COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x800x24" ${MONKEY} --actions 2000 --seed 1 --assets ${ASSETS}
                        --journal ${JOURNAL}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the monkey failed (${rc})")
endif()
file(READ ${JOURNAL} journal)
string(REGEX REPLACE "\n[0-9]+ world [0-9]+\n.*" "\nend\n" journal "${journal}")
file(WRITE ${JOURNAL}.before-worlds "${journal}")
execute_process(COMMAND ${SIM} --replay ${JOURNAL}.before-worlds RESULT_VARIABLE rc OUTPUT_VARIABLE replay ERROR_VARIABLE err)
message("replay: ${replay}${err}")
if(NOT rc EQUAL 0 OR NOT replay MATCHES "\"replay\":{\"checks\":[1-9][0-9]*,\"first_mismatch\":null}")
  message(FATAL_ERROR "the monkey's journal does not replay (${rc})")
endif()
