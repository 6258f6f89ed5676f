# Installs the build into a fresh prefix and builds the C example against it twice,
# with pkg-config and with find_package(qorvgui), then runs the pkg-config build.
set(prefix "${OUT}/prefix")
file(REMOVE_RECURSE "${OUT}")
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix} RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed")
endif()

foreach(f "${LIBDIR}/libqorvgui.so" "${LIBDIR}/libqorvgui.so.1" "${LIBDIR}/libqorvapi.so.1"
          "include/qorvgui.h" "${LIBDIR}/pkgconfig/qorvgui.pc" "${LIBDIR}/cmake/qorvgui/qorvguiConfig.cmake"
          "${LIBDIR}/QORVGUIDEU.sib" "${LIBDIR}/QORVGUIFRA.sib" "${LIBDIR}/QORVGUIITA.sib")
  if(NOT EXISTS "${prefix}/${f}")
    message(FATAL_ERROR "the install tree lacks ${f}")
  endif()
endforeach()
if(NOT IS_SYMLINK "${prefix}/${LIBDIR}/libqorvgui.so.1")
  message(FATAL_ERROR "libqorvgui.so.1 is not the SONAME link")
endif()

# pkg-config
set(ENV{PKG_CONFIG_PATH} "${prefix}/${LIBDIR}/pkgconfig")
execute_process(COMMAND pkg-config --cflags --libs qorvgui OUTPUT_VARIABLE flags RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "pkg-config does not know qorvgui")
endif()
execute_process(COMMAND pkg-config --modversion qorvgui OUTPUT_VARIABLE pcVersion OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT pcVersion STREQUAL VERSION)
  message(FATAL_ERROR "pkg-config says version '${pcVersion}', the build is ${VERSION}")
endif()
file(READ_SYMLINK "${prefix}/${LIBDIR}/libqorvgui.so.1" soTarget)
if(NOT soTarget STREQUAL "libqorvgui.so.${VERSION}")
  message(FATAL_ERROR "libqorvgui.so.1 points to ${soTarget}")
endif()
separate_arguments(flags UNIX_COMMAND "${flags}")
execute_process(COMMAND cc -std=c99 -Wall -Werror ${SOURCE}/examples/c-host/acquire.c -o ${OUT}/acquire-pc ${flags}
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "building the C example with pkg-config failed:\n${err}")
endif()

# find_package
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE}/examples/c-host -B ${OUT}/cmake-build -G Ninja
                        -DCMAKE_PREFIX_PATH=${prefix} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(rc EQUAL 0)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${OUT}/cmake-build RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
endif()
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "building the C example with find_package(qorvgui) failed:\n${err}")
endif()

# The installed program runs against the installed simulator.
file(MAKE_DIRECTORY ${OUT}/images)
execute_process(COMMAND ${OUT}/acquire-pc ${OUT}/images RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT EXISTS ${OUT}/images/object-2.pgm)
  message(FATAL_ERROR "the installed C example failed (${rc}):\n${out}${err}")
endif()
