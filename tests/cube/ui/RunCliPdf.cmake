# Runs orvalon-cli export --format pdf (ARGS, a ;-list, without --format and --out) into DIR
# without a display: the file must be a PDF, and with poppler installed its text must hold
# the headers.
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
set(ENV{DISPLAY} "")
unset(ENV{QT_QPA_PLATFORM})
execute_process(COMMAND ${CLI} ${ARGS} --format pdf --out ${DIR}/report.pdf
    RESULT_VARIABLE code ERROR_VARIABLE error)
if(NOT code EQUAL 0 OR NOT EXISTS ${DIR}/report.pdf)
    message(FATAL_ERROR "orvalon-cli export --format pdf failed (${code}): ${error}")
endif()
file(READ ${DIR}/report.pdf head LIMIT 5 HEX)
if(NOT head STREQUAL "255044462d") # "%PDF-"
    message(FATAL_ERROR "report.pdf is no PDF file (it begins ${head})")
endif()
find_program(PDFTOTEXT pdftotext)
if(PDFTOTEXT)
    execute_process(COMMAND ${PDFTOTEXT} ${DIR}/report.pdf - OUTPUT_VARIABLE text)
    foreach(expected Orvalon Region Country Sweden "Grand Total")
        string(FIND "${text}" "${expected}" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "report.pdf lacks \"${expected}\":\n${text}")
        endif()
    endforeach()
endif()
