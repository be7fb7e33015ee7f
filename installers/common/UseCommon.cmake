# Included by each user of installers/common: adds the library once. The
# installers stand on the registrar and see every floor below them.
set(SHELVER_SEES_INSTALLERS ${SHELVER_SEES_REGISTRAR} installers)
if(NOT TARGET shelver_installer_common)
  add_subdirectory(${CMAKE_CURRENT_LIST_DIR} ${PROJECT_BINARY_DIR}/installers/common)
endif()
