# Runs the demo on a rolled finger in each shipped language: the window's verdict
# is read in that language, and the screenshots of the acquisition window are
# left in ${OUT}/<language id>/ for a look.
file(REMOVE_RECURSE "${OUT}")
set(languages "1031|Aufnahme erfolgreich" "1036|Acquisition réussie" "1040|Acquisizione riuscita")
foreach(row ${languages})
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 id)
  list(GET row 1 expected)
  execute_process(COMMAND ${DEMO} --auto --language ${id} --objects 12 --scenario ${SCENARIO} --out ${OUT}/${id}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the demo in language ${id} exited with ${rc}:\n${out}${err}")
  endif()
  foreach(f 12-preview.png 12-evaluated.png)
    if(NOT EXISTS "${OUT}/${id}/${f}")
      message(FATAL_ERROR "the demo in language ${id} did not write ${f}")
    endif()
  endforeach()
  file(READ "${OUT}/${id}/report.json" report)
  string(JSON verdict ERROR_VARIABLE none GET "${report}" objects 0 verdict)
  if(NOT verdict STREQUAL expected)
    message(FATAL_ERROR "language ${id}: the window showed '${verdict}' instead of '${expected}'")
  endif()
  message("language ${id}: ${OUT}/${id}/12-evaluated.png shows '${verdict}'")
endforeach()

# A language without a file: the demo stops with the library's text and code.
execute_process(COMMAND ${DEMO} --auto --language 1049 --objects 12 --scenario ${SCENARIO} --out ${OUT}/1049
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc EQUAL 0 OR NOT err MATCHES "File for the specified language not found\\. \\(code 3\\)")
  message(FATAL_ERROR "language 1049 gave exit ${rc} and:\n${out}${err}")
endif()
