# Runs orvalon-cli with ARGS (a ;-list) and compares its standard output with EXPECTED.
execute_process(COMMAND ${CLI} ${ARGS} OUTPUT_VARIABLE actual RESULT_VARIABLE code)
if(NOT code EQUAL 0)
    message(FATAL_ERROR "orvalon-cli exited with ${code}")
endif()
file(READ ${EXPECTED} expected)
if(NOT actual STREQUAL expected)
    message(FATAL_ERROR "output differs from ${EXPECTED}:\n${actual}")
endif()
