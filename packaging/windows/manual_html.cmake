# SPDX-License-Identifier: MIT
# The manual as a web page, for the zip: mandoc's HTML, with the language of its text named, as
# browsers and screen readers ask. Usage: cmake -DMANDOC=... -DPAGE=... -DOUTPUT=... -P manual_html.cmake
execute_process(COMMAND ${MANDOC} -Thtml -Ios=pairtable ${PAGE} OUTPUT_VARIABLE html COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "<html>" "<html lang=\"en\">" html "${html}")
if(NOT html MATCHES "<html lang=\"en\">")
  message(FATAL_ERROR "mandoc wrote no <html> element to name the language of")
endif()
file(WRITE ${OUTPUT} "${html}")
