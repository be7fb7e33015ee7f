# Install rules: the library (with its SONAME links), its header, the
# command, its manual page, shell completion, the licence, a pkg-config file
# and a CMake package, so that C++ hosts can use find_package(shelver) and
# link shelver::shelver, or ask pkg-config for shelver.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(shelver_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/shelver)

install(FILES ${PROJECT_SOURCE_DIR}/include/shelver/HelpRegistrar.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/shelver)
install(TARGETS shelver_cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/doc/shelver.1
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/completions/shelver.bash
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME shelver)
install(FILES ${PROJECT_SOURCE_DIR}/completions/_shelver
  DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/site-functions)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})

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

  if(NOT WIN32)
    set(shelver_pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
    file(RELATIVE_PATH shelver_pc_prefix_rel ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig
      ${CMAKE_INSTALL_PREFIX})
    configure_file(${PROJECT_SOURCE_DIR}/cmake/shelver.pc.in
      ${PROJECT_BINARY_DIR}/shelver.pc @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/shelver.pc DESTINATION ${shelver_pc_dir})
  endif()
endif()
