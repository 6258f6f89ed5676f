# Runs the demo host on a flat finger, a rolled finger and a slap, and checks
# what an integrator looks at first: the exit code, the accepted images, the
# screenshots and report.json with each object's result.
file(REMOVE_RECURSE "${OUT}")
# A generous wait limit: on a busy machine (the sanitizer build) a slap's preview
# may take longer than the default to capture, and this run checks the outputs.
execute_process(COMMAND ${DEMO} --auto --objects 2,12,23 --wait-limit 300 --scenario ${SCENARIO} --out ${OUT}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the demo exited with ${rc}:\n${out}${err}")
endif()
foreach(f 2.png 12.png 23.png 2-evaluated.png 12-evaluated.png 23-evaluated.png report.json index.html)
  if(NOT EXISTS "${OUT}/${f}")
    message(FATAL_ERROR "the demo did not write ${f}")
  endif()
endforeach()
file(READ "${OUT}/report.json" report)
string(JSON n LENGTH "${report}" objects)
if(NOT n EQUAL 3)
  message(FATAL_ERROR "report.json lists ${n} objects")
endif()
foreach(i RANGE 2)
  string(JSON result GET "${report}" objects ${i} result)
  string(JSON id GET "${report}" objects ${i} objectId)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "object ${id}: result ${result}")
  endif()
  # The evaluated screenshot shows the verdict, not the saving that followed it.
  string(JSON verdict ERROR_VARIABLE none GET "${report}" objects ${i} verdict)
  if(NOT verdict OR verdict STREQUAL "Saving image...")
    message(FATAL_ERROR "object ${id}: the evaluated screenshot shows '${verdict}' instead of the verdict")
  endif()
endforeach()
string(JSON nfiq GET "${report}" objects 1 quality nfiq)
if(nfiq LESS 1 OR nfiq GREATER 5)
  message(FATAL_ERROR "the rolled finger's NFIQ is ${nfiq}")
endif()

# The slap comes back as four fingers, each with its box, quality and image.
string(JSON segments LENGTH "${report}" objects 2 segments)
if(NOT segments EQUAL 4)
  message(FATAL_ERROR "the slap has ${segments} segments in report.json")
endif()
foreach(i RANGE 3)
  string(JSON present GET "${report}" objects 2 segments ${i} present)
  string(JSON quality GET "${report}" objects 2 segments ${i} quality)
  string(JSON left GET "${report}" objects 2 segments ${i} box 0)
  string(JSON right GET "${report}" objects 2 segments ${i} box 2)
  string(JSON image ERROR_VARIABLE none GET "${report}" objects 2 segments ${i} image)
  if(NOT present OR quality LESS 1 OR quality GREATER 5 OR left LESS 0 OR NOT right GREATER left)
    message(FATAL_ERROR "slap finger ${i}: present ${present}, quality ${quality}, box ${left}..${right}")
  endif()
  if(NOT image OR NOT EXISTS "${OUT}/${image}")
    message(FATAL_ERROR "slap finger ${i}: no segment image (${image})")
  endif()
endforeach()

# A bad object ID: the demo reports the library's text and code and exits non-zero.
execute_process(COMMAND ${DEMO} --auto --objects 32 --scenario ${SCENARIO} --out ${OUT}/bad
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc EQUAL 0 OR NOT out MATCHES "Error : unknown Object ID \\(code 7\\)")
  message(FATAL_ERROR "a bad object ID gave exit ${rc} and:\n${out}${err}")
endif()
