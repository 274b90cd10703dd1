# Runs questrel-sim and compares the world's digest at the end with the recorded one. Every
# compiler, optimisation level and machine must reach the same digest from the same seed.
separate_arguments(args UNIX_COMMAND "${SIM_ARGS}")
execute_process(COMMAND ${SIM} ${args} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "questrel-sim ${SIM_ARGS} exited with ${rc}: ${err}")
endif()
if(NOT out MATCHES "\"hash\":\"([0-9a-f]+)\"")
  message(FATAL_ERROR "no digest in: ${out}")
endif()
set(hash ${CMAKE_MATCH_1})
if(NOT hash STREQUAL EXPECTED)
  message(FATAL_ERROR
    "questrel-sim ${SIM_ARGS} ends with the digest ${hash}, the recorded one is ${EXPECTED}.\n"
    "If the world's behaviour has not been changed on purpose, this build computes differently from "
    "the others (look for fused multiply-adds, fast-math, std:: distributions or iteration over "
    "unordered containers). If it has been changed on purpose, put the new digest (as a normal build "
    "prints it above) into RECORDED_FULL_WORLD_HASH in tools/questrel-sim/CMakeLists.txt, check it with "
    "scripts/determinism, and say in the commit message that the world's behaviour changed.")
endif()
