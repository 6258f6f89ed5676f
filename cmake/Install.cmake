# The integrator's install tree: the product library with its SONAME link, our
# platform libraries, the header, a pkg-config file, a CMake package and the
# language files beside the library.
include(CMakePackageConfigHelpers)

set(qorv_installed_libs qorvgui)
foreach(lib qorvapi qvfinimg qvnfiq qvminutiae qvmatcher beeper)
  if(TARGET ${lib})
    list(APPEND qorv_installed_libs ${lib})
  endif()
endforeach()
set_target_properties(${qorv_installed_libs} PROPERTIES INSTALL_RPATH "$ORIGIN")

# Only the product is an imported target of the package; the platform libraries
# are installed beside it for its loader to find.
install(TARGETS qorvgui EXPORT qorvguiTargets LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
list(REMOVE_ITEM qorv_installed_libs qorvgui)
if(qorv_installed_libs)
  install(TARGETS ${qorv_installed_libs} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()
target_include_directories(qorvgui INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
install(FILES ${PROJECT_SOURCE_DIR}/include/qorvgui.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
if(EXISTS ${PROJECT_SOURCE_DIR}/platform/scanner/include/qorvapi.h)
  install(FILES ${PROJECT_SOURCE_DIR}/platform/scanner/include/qorvapi.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/qorvgui)
endif()

# Language files ("QORVGUI" + abbreviation + ".sib") are looked up beside the library.
if(QORV_LANGUAGE_FILES)
  install(FILES ${QORV_LANGUAGE_FILES} DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()

install(EXPORT qorvguiTargets NAMESPACE qorvgui:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/qorvgui)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/qorvguiConfig.cmake.in
  ${CMAKE_BINARY_DIR}/qorvguiConfig.cmake INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/qorvgui)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/qorvguiConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/qorvguiConfig.cmake ${CMAKE_BINARY_DIR}/qorvguiConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/qorvgui)

configure_file(${PROJECT_SOURCE_DIR}/cmake/qorvgui.pc.in ${CMAKE_BINARY_DIR}/qorvgui.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/qorvgui.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
