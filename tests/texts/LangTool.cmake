# qorvgui-lang from the command line: a check that finds faults exits 1 and names
# each; a PO gettext cannot read builds no language file.
execute_process(COMMAND ${TOOL} check ${PO}/version-two.po RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 1)
  message(FATAL_ERROR "check of a faulty PO exited with ${rc}:\n${err}")
endif()
foreach(expected "TfrmCommonStrings|stStrings|IDS_VERSION: must be 1"
                 "TfrmCommonStrings|stStrings|IDS_62: does not keep the placeholders"
                 "TfrmZoom|stCaptions|cmdClose: is missing")
  string(FIND "${err}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "check did not report '${expected}':\n${err}")
  endif()
endforeach()

file(REMOVE ${OUT})
execute_process(COMMAND ${TOOL} build ${PO}/broken.po ${OUT} RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 1 OR EXISTS ${OUT} OR NOT err MATCHES "broken.po:[0-9]+")
  message(FATAL_ERROR "build of a broken PO exited with ${rc} (file written: ${OUT}):\n${err}")
endif()
