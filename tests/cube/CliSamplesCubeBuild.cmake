# "orvalon-cli samples create" and then "orvalon-cli cube build" over the same configuration
# database, as a scheduled consolidation would: the build opens the passwords the samples
# sealed, with the same user's key, and gathers all three branches.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
# The user's key and data folders of the run, never the real ones.
set(ENV{XDG_CONFIG_HOME} ${WORK}/config-home)
set(ENV{XDG_DATA_HOME} ${WORK}/data-home)

# Relative paths, as typed in a shell or a crontab line.
execute_process(COMMAND ${CLI} samples create --config F.dat --folder samples
    WORKING_DIRECTORY ${WORK} ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "samples create failed (${rc}): ${err}")
endif()
execute_process(COMMAND ${CLI} cube build --config F.dat --query "Sample Sales" --out S.ovq
    WORKING_DIRECTORY ${WORK} ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT err STREQUAL "")
    message(FATAL_ERROR "cube build must load every sample database (${rc}):\n${err}")
endif()
if(EXISTS ${WORK}/config-home/password.key OR NOT EXISTS ${WORK}/config-home/Orvalon/password.key)
    message(FATAL_ERROR "the commands must share the program's key file")
endif()

execute_process(COMMAND ${CLI} cube info ${WORK}/S.ovq OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT out MATCHES "DataBaseAlias" OR out MATCHES "Rows: 0\n")
    message(FATAL_ERROR "unexpected cube:\n${out}")
endif()
file(REMOVE_RECURSE ${WORK})
