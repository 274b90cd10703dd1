# Runs a batch of 8 seeds and 2 gravities with 4 workers, then every run alone, and fails unless
# each line of the batch is the line of its run alone (the timing aside), in seed order, the
# summary has the run's row and the series folder the run's series as --series writes it.
# Then a run that cannot write its series must stop the batch with its message and exit 1.
separate_arguments(world UNIX_COMMAND "${SIM_ARGS}")
set(gravities 0 40)
file(REMOVE_RECURSE "${WORK}/batch")
execute_process(COMMAND ${SIM} ${world} --seeds 1-8 --sweep gravity=0,40 --jobs 4
                        --summary "${WORK}/batch/summary.csv" --series-dir "${WORK}/batch/series"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the batch exited with ${rc}: ${err}")
endif()
if(NOT err MATCHES "16 of 16 runs done")
  message(FATAL_ERROR "no progress line in: ${err}")
endif()
string(REGEX REPLACE "\n$" "" out "${out}")
string(REPLACE "\n" ";" lines "${out}")
file(STRINGS "${WORK}/batch/summary.csv" rows)
list(LENGTH lines count)
list(LENGTH rows rowCount)
if(NOT count EQUAL 16 OR NOT rowCount EQUAL 17)
  message(FATAL_ERROR "${count} lines and ${rowCount} summary rows:\n${out}")
endif()
list(GET rows 0 header)
if(NOT header MATCHES "^gravity,seed,ticks,ball,.*,score0,score1,score2,score3,made,gone,hash$")
  message(FATAL_ERROR "summary header: ${header}")
endif()

set(index 0)
foreach(seed RANGE 1 8)
  set(previous "")
  foreach(gravity ${gravities})
    list(GET lines ${index} line)
    math(EXPR row "${index} + 1")
    list(GET rows ${row} summaryRow)
    math(EXPR index "${index} + 1")
    execute_process(COMMAND ${SIM} ${world} --seed ${seed} --gravity ${gravity}
                    RESULT_VARIABLE rc OUTPUT_VARIABLE alone ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "seed ${seed} alone exited with ${rc}: ${err}")
    endif()
    string(REGEX REPLACE "\n$" "" alone "${alone}")
    string(REGEX REPLACE ",\"ms_per_tick\":[0-9.]+" "" alone "${alone}")
    string(REGEX REPLACE ",\"ms_per_tick\":[0-9.]+" "" batched "${line}")
    if(NOT batched STREQUAL alone)
      message(FATAL_ERROR "seed ${seed}, gravity ${gravity}: the batch and the run alone part:\n${batched}\n${alone}")
    endif()
    if(NOT batched MATCHES "\"settings\":{[^}]*\"gravity\":${gravity}}")
      message(FATAL_ERROR "the line does not name its gravity: ${batched}")
    endif()
    # The gravity is the run's own: the two settings of a seed make different worlds.
    if(batched STREQUAL previous)
      message(FATAL_ERROR "seed ${seed}: both gravities give the same run")
    endif()
    set(previous "${batched}")
    string(REGEX MATCH "\"hash\":\"([0-9a-f]+)\"" _ "${batched}")
    if(NOT summaryRow MATCHES "^${gravity},${seed},[0-9]+,.*,${CMAKE_MATCH_1}$")
      message(FATAL_ERROR "summary row for seed ${seed}, gravity ${gravity}: ${summaryRow}")
    endif()
  endforeach()
endforeach()

# One series against the same run's --series.
execute_process(COMMAND ${SIM} ${world} --seed 5 --gravity 40 --series "${WORK}/batch/alone.csv" RESULT_VARIABLE rc)
file(READ "${WORK}/batch/alone.csv" expected)
file(READ "${WORK}/batch/series/seed5_gravity40.csv" got)
if(NOT rc EQUAL 0 OR NOT got STREQUAL expected OR expected STREQUAL "")
  message(FATAL_ERROR "the batch's series of seed 5, gravity 40 is not the run's own")
endif()
file(GLOB written "${WORK}/batch/series/*")
list(LENGTH written files)
if(NOT files EQUAL 16)
  message(FATAL_ERROR "${files} files in the series folder")
endif()

# A folder where seed 3's series should go: that run fails, and the batch stops with what it had.
file(REMOVE_RECURSE "${WORK}/batch")
file(MAKE_DIRECTORY "${WORK}/batch/series/seed3.csv")
execute_process(COMMAND ${SIM} --ticks 20 --seeds 1-6 --jobs 1 --series-dir "${WORK}/batch/series"
                        --summary "${WORK}/batch/summary.csv"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(STRINGS "${WORK}/batch/summary.csv" rows)
list(LENGTH rows rowCount)
if(NOT rc EQUAL 1 OR NOT err MATCHES "the run with seed 3 failed \\(exit 1\\): [^\n]*seed3.csv"
   OR NOT err MATCHES "stopped: 2 of 6 runs finished" OR NOT out MATCHES "^{\"seed\":1,[^\n]*\n{\"seed\":2,[^\n]*\n$"
   OR NOT rowCount EQUAL 3)
  message(FATAL_ERROR "a failing run gave exit ${rc}, ${rowCount} summary rows, stdout '${out}', stderr '${err}'")
endif()
