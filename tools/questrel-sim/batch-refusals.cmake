# Bad batches are refused before any run starts: one line on stderr saying what is wrong,
# exit 2, nothing on stdout and no summary left behind.
set(summary "${WORK}/refused-summary.csv")
set(cases
  "--sweep nosuch=1,2|--sweep 'nosuch=1,2': 'nosuch' is no option \\(numeric options: [a-z, -]*birds[a-z, -]*gravity"
  "--sweep birds|expected NAME=V1,V2,..."
  "--sweep =3|expected NAME=V1,V2,..."
  "--sweep birds=|names no values"
  "--sweep birds=1,,2|'' is not a value of --birds"
  "--sweep birds=1,x|'x' is not a value of --birds"
  "--sweep birds=-1|'-1' is not a value of --birds"
  "--sweep gravity=50,101|'101' is not a value of --gravity"
  "--sweep full=1|--full cannot be swept \\(numeric options: "
  "--sweep inspect=1|--inspect cannot be swept \\(numeric options: "
  "--sweep seed=1,2|seeds are given with --seeds"
  "--sweep birds=3,03|3 is named twice"
  "--sweep birds=1,2 --sweep birds=3|--sweep birds is given twice"
  "--seeds 5-1|the range 5-1 runs backwards"
  "--seeds 1-5,3|seed 3 is named twice"
  "--seeds 1,,2|'' is neither a seed nor a range"
  "--seeds 1-x|'1-x' is neither a seed nor a range"
  "--seeds 0-100000 --sweep birds=1,2|200002 runs \\(100001 seeds x 2 settings\\) are more than 100000. add --yes"
  "--seeds 0-18446744073709551615 --yes|too many runs to count"
  "--seeds 1-2 --series ${WORK}/one.csv|--series names one file"
  "--seeds 1-2 --save ${WORK}/one.qworld|--save and --digests name one file each"
  "--seeds 1-2 --load ${WORK}/one.qworld|a loaded world goes on from where it was saved"
  "--seeds 1-2 --summary ${WORK}/no-such-folder/s.csv|no-such-folder/s.csv: cannot be written"
  "--seeds 1-2 --series-dir /proc/no-such|/proc/no-such: cannot be made"
  "--jobs 2|--jobs, --series-dir, --summary and --yes belong to a batch")
foreach(case ${cases})
  string(FIND "${case}" "|" bar)
  string(SUBSTRING "${case}" 0 ${bar} given)
  math(EXPR bar "${bar} + 1")
  string(SUBSTRING "${case}" ${bar} -1 expected)
  separate_arguments(args UNIX_COMMAND "${given}")
  file(REMOVE "${summary}")
  execute_process(COMMAND ${SIM} --ticks 5 --summary "${summary}" ${args}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(EXISTS "${summary}")
    message(FATAL_ERROR "'${given}' left a summary")
  endif()
  if(NOT rc EQUAL 2 OR NOT out STREQUAL "" OR NOT err MATCHES "^questrel-sim: [^\n]*${expected}[^\n]*\n$")
    message(FATAL_ERROR "'${given}' gave exit ${rc}, stdout '${out}', stderr '${err}'")
  endif()
endforeach()
