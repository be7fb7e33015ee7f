# Install rules: the library, its header, the command, its manual page and a
# CMake package, so that C++ hosts can use find_package(shelver) and link
# shelver::shelver.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(shelver_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/shelver)

install(FILES ${PROJECT_SOURCE_DIR}/include/shelver/HelpRegistrar.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/shelver)
install(TARGETS shelver_cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/doc/shelver.1
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

if(TARGET shelver)
  install(TARGETS shelver EXPORT shelverTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  install(EXPORT shelverTargets NAMESPACE shelver:: DESTINATION ${shelver_cmake_dir})

  configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/shelverConfig.cmake.in
    ${PROJECT_BINARY_DIR}/shelverConfig.cmake
    INSTALL_DESTINATION ${shelver_cmake_dir})
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/shelverConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
  install(FILES ${PROJECT_BINARY_DIR}/shelverConfig.cmake
    ${PROJECT_BINARY_DIR}/shelverConfigVersion.cmake
    DESTINATION ${shelver_cmake_dir})
endif()
