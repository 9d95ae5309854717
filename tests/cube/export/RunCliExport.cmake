# Runs orvalon-cli export (ARGS, a ;-list, without --format and --out) once per format into
# DIR: the text file must equal EXPECTED, the XML file must match SCHEMA.
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
foreach(format txt html xml xlsx)
    execute_process(COMMAND ${CLI} ${ARGS} --format ${format} --out ${DIR}/export.${format}
        RESULT_VARIABLE code ERROR_VARIABLE error)
    if(NOT code EQUAL 0 OR NOT EXISTS ${DIR}/export.${format})
        message(FATAL_ERROR "orvalon-cli export --format ${format} failed (${code}): ${error}")
    endif()
endforeach()
file(READ ${DIR}/export.txt actual)
file(READ ${EXPECTED} expected)
if(NOT actual STREQUAL expected)
    message(FATAL_ERROR "export.txt differs from ${EXPECTED}:\n${actual}")
endif()
execute_process(COMMAND ${XMLLINT} --noout --schema ${SCHEMA} ${DIR}/export.xml
    RESULT_VARIABLE code ERROR_VARIABLE error)
if(NOT code EQUAL 0)
    message(FATAL_ERROR "export.xml does not match the schema: ${error}")
endif()
