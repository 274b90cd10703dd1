# A scripted run from the window's start-up world, kept as a journal, ends as it does unkept and
# replays to its digests and its final digest; a changed digest stops the replay at its tick with
# exit 1; a bad journal and a journal with options of its own are refused.
set(dir ${WORK}/journal-replays)
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir})
file(WRITE ${dir}/words.txt "MOVE\n30* RUN TURNLEFT\nJUMP KICK\n200* MOVE\n# and then nothing\n")

execute_process(COMMAND ${SIM} --startup --seed 9 --ticks 1500 --dynamic --gravity 30 --commands ${dir}/words.txt
                        --journal ${dir}/run.qjournal
                RESULT_VARIABLE rc OUTPUT_VARIABLE run ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the recorded run failed (${rc}): ${err}")
endif()
string(REGEX MATCH "\"hash\":\"[0-9a-f]+\"" runHash "${run}")

# Keeping the journal changes nothing: the same run without it ends on the same digest.
execute_process(COMMAND ${SIM} --startup --seed 9 --ticks 1500 --dynamic --gravity 30 --commands ${dir}/words.txt
                RESULT_VARIABLE rc OUTPUT_VARIABLE plain ERROR_VARIABLE err)
string(REGEX MATCH "\"hash\":\"[0-9a-f]+\"" plainHash "${plain}")
if(NOT rc EQUAL 0 OR NOT runHash STREQUAL plainHash)
  message(FATAL_ERROR "keeping the journal changed the run (${rc}): ${runHash} against ${plainHash} ${err}")
endif()

execute_process(COMMAND ${SIM} --replay ${dir}/run.qjournal --check
                RESULT_VARIABLE rc OUTPUT_VARIABLE replay ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT replay MATCHES "\"tick_count\":1500,.*\"replay\":{\"checks\":15,\"first_mismatch\":null}")
  message(FATAL_ERROR "the replay did not match (${rc}): ${replay}${err}")
endif()
string(REGEX MATCH "\"hash\":\"[0-9a-f]+\"" replayHash "${replay}")
if(NOT runHash STREQUAL replayHash)
  message(FATAL_ERROR "the replay ends elsewhere: ${runHash} against ${replayHash}")
endif()

file(READ ${dir}/run.qjournal journal)
string(REGEX REPLACE "\n700 hash [0-9a-f]+\n" "\n700 hash 0000000000000000\n" changed "${journal}")
file(WRITE ${dir}/changed.qjournal "${changed}")
execute_process(COMMAND ${SIM} --replay ${dir}/changed.qjournal
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 1 OR NOT out MATCHES "\"replay\":{\"checks\":7,\"first_mismatch\":700}" OR NOT err MATCHES "tick 700 differs")
  message(FATAL_ERROR "a changed digest was not told (${rc}): ${out}${err}")
endif()

file(WRITE ${dir}/bad.qjournal "questrel-journal 1\nstart startup 00000000000000ff\n0 frames 2\n0 frames 1\nend\n")
execute_process(COMMAND ${SIM} --replay ${dir}/bad.qjournal RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 2 OR NOT err MATCHES "bad.qjournal: line 4: an entry at tick 0 where the journal is at tick 2" OR out)
  message(FATAL_ERROR "a bad journal was not refused (${rc}): ${out}${err}")
endif()
execute_process(COMMAND ${SIM} --replay ${dir}/run.qjournal --seed 3 RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
if(NOT rc EQUAL 2)
  message(FATAL_ERROR "--replay took a seed of its own (${rc})")
endif()
