# qorv_add_resources(<target> BASE <dir> FILES <file>...)
# Embeds each file into <target>; at run time it is found by its path relative to
# BASE through qorv::res::find("forms/TfrmAcquisition.form").
function(qorv_add_resources target)
  cmake_parse_arguments(R "" "BASE" "FILES" ${ARGN})
  foreach(f ${R_FILES})
    get_filename_component(abs "${f}" ABSOLUTE BASE_DIR "${R_BASE}")
    file(RELATIVE_PATH key "${R_BASE}" "${abs}")
    string(MAKE_C_IDENTIFIER "res_${key}" sym)
    set(out "${CMAKE_BINARY_DIR}/generated/res/${sym}.cpp")
    add_custom_command(OUTPUT "${out}"
      COMMAND ${CMAKE_COMMAND} -DIN=${abs} -DOUT=${out} -DKEY=${key} -DSYM=${sym}
              -P ${PROJECT_SOURCE_DIR}/cmake/EmbedFile.cmake
      DEPENDS "${abs}" ${PROJECT_SOURCE_DIR}/cmake/EmbedFile.cmake
      COMMENT "Embedding ${key}" VERBATIM)
    target_sources(${target} PRIVATE "${out}")
  endforeach()
endfunction()
