# Included by each user of installers/common: adds the library once.
if(NOT TARGET shelver_installer_common)
  add_subdirectory(${CMAKE_CURRENT_LIST_DIR} ${PROJECT_BINARY_DIR}/installers/common)
endif()
