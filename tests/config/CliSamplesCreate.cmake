# Runs "orvalon-cli samples create" twice into a fresh configuration database and checks that
# the second run re-creates instead of adding, and that misuse fails with a message.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
# The user's key and data folders of the run, never the real ones.
set(ENV{XDG_CONFIG_HOME} ${WORK}/config-home)
set(ENV{XDG_DATA_HOME} ${WORK}/data-home)

foreach(run 1 2)
    execute_process(COMMAND ${CLI} samples create --config ${WORK}/orvalon.dat
                            --folder ${WORK}/samples
        OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "samples create (run ${run}) failed (${rc}): ${err}")
    endif()
    foreach(expected "Sample North  ${WORK}/samples/SampleNorth.fdb"
                     "Sample South  ${WORK}/samples/SampleSouth.fdb"
                     "Sample West  ${WORK}/samples/SampleWest.fdb"
                     "Query: Sample Sales"
                     "Configuration: ${WORK}/orvalon.dat")
        string(FIND "${out}" "${expected}" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "run ${run}: '${expected}' missing from:\n${out}")
        endif()
    endforeach()
endforeach()
if(NOT EXISTS ${WORK}/config-home/Orvalon/password.key)
    message(FATAL_ERROR "the passwords were not sealed with the user's key")
endif()

execute_process(COMMAND ${CLI} samples make RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 2 OR NOT err MATCHES "samples create")
    message(FATAL_ERROR "an unknown samples command must show the usage (${rc}): ${err}")
endif()
file(WRITE ${WORK}/blocked "")
execute_process(COMMAND ${CLI} samples create --config ${WORK}/orvalon.dat
                        --folder ${WORK}/blocked/samples
    RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 1 OR err STREQUAL "")
    message(FATAL_ERROR "a folder that cannot be made must fail with a message (${rc})")
endif()
file(REMOVE_RECURSE ${WORK})
