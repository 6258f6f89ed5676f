# qorv_c_library(<target> VERSION <x.y.z> [EXPORTS <version-script>])
# Gives a shared library with a C interface what every one of ours needs: the
# full version with its SONAME link (major number), and, with EXPORTS, a linker
# version script that lets only the named C functions out and a link that fails
# on undefined symbols. Installing is cmake/Install.cmake's job.
function(qorv_c_library target)
  cmake_parse_arguments(L "" "VERSION;EXPORTS" "" ${ARGN})
  string(REGEX MATCH "^[0-9]+" major "${L_VERSION}")
  set_target_properties(${target} PROPERTIES VERSION ${L_VERSION} SOVERSION ${major})
  if(L_EXPORTS)
    target_link_options(${target} PRIVATE -Wl,--version-script=${L_EXPORTS})
    # clang leaves the sanitizer runtime to the program, so a fuzz build's
    # libraries have it undefined until they are loaded.
    if(NOT QORV_FUZZ)
      target_link_options(${target} PRIVATE -Wl,--no-undefined)
    endif()
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${L_EXPORTS})
  endif()
endfunction()
