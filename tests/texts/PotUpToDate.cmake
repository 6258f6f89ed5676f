# The committed POT must be what the tool exports from the built-in tables, so
# that translators merge their PO files with the texts the library shows.
execute_process(COMMAND ${TOOL} pot ${OUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "qorvgui-lang pot failed")
endif()
file(READ ${OUT} exported)
file(READ ${POT} committed)
if(NOT exported STREQUAL committed)
  message(FATAL_ERROR "texts/po/qorvgui.pot is stale: run qorvgui-lang pot texts/po/qorvgui.pot "
                      "and merge the PO files (msgmerge -U texts/po/de.po texts/po/qorvgui.pot)")
endif()
