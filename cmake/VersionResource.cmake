# shelver_version_resource(TARGET "description"): gives a Windows DLL or EXE
# a VERSIONINFO resource (file and product version from project(), company,
# product, description, copyright and original file name), so that Windows
# Installer replaces it by version and Explorer shows what it is. The
# resource is compiled with MinGW's windres from cmake/version.rc.in and
# linked in as an object. Does nothing outside Windows builds, so that a
# target's CMakeLists may call it unconditionally.
include_guard(GLOBAL)

# The copyright line is the licence's own, so the two never differ.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../LICENSE shelver_copyright_line
  REGEX "^Copyright " LIMIT_COUNT 1)
set(SHELVER_VERSION_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/version.rc.in)

function(shelver_version_resource target description)
  if(NOT WIN32)
    return()
  endif()
  if(description MATCHES "[\"\\\\]")
    message(FATAL_ERROR "shelver_version_resource: no quote or backslash in \"${description}\"")
  endif()
  if(NOT CMAKE_RC_COMPILER)
    message(FATAL_ERROR "shelver_version_resource: no resource compiler (windres) for ${target}")
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(SHELVER_RC_FILETYPE "0x1L") # VFT_APP
  elseif(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
    set(SHELVER_RC_FILETYPE "0x2L") # VFT_DLL
  else()
    message(FATAL_ERROR "shelver_version_resource: ${target} is neither a DLL nor an EXE")
  endif()

  # A four-part binary version: the parts project() leaves out are 0.
  set(SHELVER_RC_BINARY_VERSION "")
  foreach(part MAJOR MINOR PATCH TWEAK)
    set(number "${PROJECT_VERSION_${part}}")
    if(number STREQUAL "")
      set(number 0)
    endif()
    list(APPEND SHELVER_RC_BINARY_VERSION ${number})
  endforeach()
  list(JOIN SHELVER_RC_BINARY_VERSION "," SHELVER_RC_BINARY_VERSION)
  set(SHELVER_RC_DESCRIPTION "${description}")
  string(REPLACE "\"" "\"\"" SHELVER_RC_COPYRIGHT "${shelver_copyright_line}")

  # The file names come from the target (OUTPUT_NAME, PREFIX, SUFFIX), so
  # the resource cannot name another file than the one it is linked into.
  set(base ${CMAKE_CURRENT_BINARY_DIR}/${target}-version)
  configure_file(${SHELVER_VERSION_TEMPLATE} ${base}.rc.in @ONLY)
  file(GENERATE OUTPUT ${base}.rc INPUT ${base}.rc.in TARGET ${target})
  add_custom_command(OUTPUT ${base}.o
    COMMAND ${CMAKE_RC_COMPILER} -O coff -i ${base}.rc -o ${base}.o
    DEPENDS ${base}.rc ${SHELVER_VERSION_TEMPLATE}
    COMMENT "Version resource of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${base}.o)
  # For the test that reads the resource back (tests/version).
  set_target_properties(${target} PROPERTIES SHELVER_FILE_DESCRIPTION "${description}")
endfunction()
