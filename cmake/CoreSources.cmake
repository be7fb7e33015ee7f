# The portable core and the platform backend of this target, for the main
# build and the fuzz build alike: SHELVER_CORE_SOURCES and
# SHELVER_BACKEND_SOURCES, from the tree at SHELVER_ROOT.
file(GLOB SHELVER_CORE_SOURCES CONFIGURE_DEPENDS
  ${SHELVER_ROOT}/foundation/*.cpp ${SHELVER_ROOT}/markup/*.cpp
  ${SHELVER_ROOT}/registrar/*.cpp ${SHELVER_ROOT}/registrar/*/*.cpp
  ${SHELVER_ROOT}/platform/*.cpp)
# The exported entry points belong to the library alone.
list(FILTER SHELVER_CORE_SOURCES EXCLUDE REGEX "/registrar/Exports[^/]*\\.cpp$")
list(FILTER SHELVER_CORE_SOURCES EXCLUDE REGEX "/registrar/flat/")
if(WIN32)
  file(GLOB SHELVER_BACKEND_SOURCES CONFIGURE_DEPENDS ${SHELVER_ROOT}/platform/win32/*.cpp)
else()
  file(GLOB SHELVER_BACKEND_SOURCES CONFIGURE_DEPENDS ${SHELVER_ROOT}/platform/posix/*.cpp)
endif()
