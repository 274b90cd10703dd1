# The monkey's run at the real window, its journal kept beside it for the replay check.
file(REMOVE ${JOURNAL})
execute_process(COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x800x24" ${MONKEY} --actions 2000 --seed 1 --assets ${ASSETS}
                        --journal ${JOURNAL}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the monkey failed (${rc})")
endif()
