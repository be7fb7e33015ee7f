# The flat interface (registrar/flat/, include/shelver/ShelverApi.h): named
# functions for set-up programs that cannot bind ordinals. Windows: a DLL of
# its own, shelverapi.dll, with a MinGW import library (shelverapi.dll.a)
# and an MSVC one (shelverapi.lib) made from the same .def by dlltool.
# Linux: the same functions in libshelver beside HelpRegistrarOrdinal.
# Included from the top-level CMakeLists.txt after the shelver target.
include(GNUInstallDirs)

file(GLOB SHELVER_FLAT_SOURCES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/registrar/flat/*.cpp)
set(SHELVER_FLAT_DEF ${PROJECT_SOURCE_DIR}/registrar/flat/shelverapi.def)

# The texts, buffers, messages and codes are a library of their own, which
# tests/flat tests on every target; the exported functions are compiled
# into each library that exports them (and into the flat suite).
set(SHELVER_FLAT_EXPORTS ${PROJECT_SOURCE_DIR}/registrar/flat/FlatExports.cpp)
list(REMOVE_ITEM SHELVER_FLAT_SOURCES ${SHELVER_FLAT_EXPORTS})
# A face above the registrar's floor: it sees the registrar and what is
# below it, and on Windows the installers' exact UTF-16 to ANSI conversion.
set(SHELVER_SEES_FLAT ${SHELVER_SEES_REGISTRAR})
if(WIN32)
  list(APPEND SHELVER_SEES_FLAT installers/common)
endif()
shelver_floor(shelver_flat flat SOURCES ${SHELVER_FLAT_SOURCES}
  LINKS shelver_registrar shelver_registrar_model shelver_markup shelver_foundation
        shelver_seam)
if(WIN32)
  include(${PROJECT_SOURCE_DIR}/installers/common/UseCommon.cmake)
  target_link_libraries(shelver_flat PUBLIC shelver_installer_common)
endif()

if(WIN32)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    # x64 has one calling convention and no decoration: the names alone.
    file(READ ${SHELVER_FLAT_DEF} def_text)
    string(REGEX REPLACE "@[0-9]+" "" def_text "${def_text}")
    set(shelverapi_def ${CMAKE_CURRENT_BINARY_DIR}/shelverapi.def)
    file(WRITE ${shelverapi_def} "${def_text}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${SHELVER_FLAT_DEF})
    set(dlltool_machine i386:x86-64)
    set(dlltool_kill_at)
  else()
    set(shelverapi_def ${SHELVER_FLAT_DEF})
    set(dlltool_machine i386)
    set(dlltool_kill_at -k)
  endif()

  add_library(shelverapi SHARED ${SHELVER_FLAT_EXPORTS} ${shelverapi_def})
  include(${PROJECT_SOURCE_DIR}/cmake/VersionResource.cmake)
  shelver_version_resource(shelverapi
    "shelverapi: registers HTML Help titles, named functions for set-up programs")
  shelver_sees(shelverapi flat)
  set_target_properties(shelverapi PROPERTIES PREFIX "" IMPORT_PREFIX ""
    OUTPUT_NAME shelverapi CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  if(NOT CMAKE_SIZEOF_VOID_P EQUAL 8)
    # _Name@N to Name: undecorated, as Inno Setup, VB6 and P/Invoke ask.
    target_link_options(shelverapi PRIVATE -Wl,--kill-at)
  endif()
  target_compile_definitions(shelverapi PRIVATE SHELVER_BUILDING_API)
  target_include_directories(shelverapi INTERFACE
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  target_link_libraries(shelverapi PRIVATE shelver_flat shelver_system)

  # Both import libraries come from the same list of names by dlltool: on
  # x86 the linker's own would name the undecorated exports only
  # (__imp__Name), while a caller of a __stdcall function asks for
  # __imp__Name@N; dlltool -k binds Name@N to the export Name. The linker's
  # MinGW one is replaced by the same file, which MSVC's linker takes too.
  find_program(SHELVER_DLLTOOL NAMES ${SHELVER_MINGW_TRIPLE}-dlltool dlltool REQUIRED)
  set(shelverapi_msvc_lib ${CMAKE_CURRENT_BINARY_DIR}/shelverapi.lib)
  add_custom_command(TARGET shelverapi POST_BUILD
    COMMAND ${SHELVER_DLLTOOL} -m ${dlltool_machine} ${dlltool_kill_at}
            -d ${shelverapi_def} -D shelverapi.dll -l ${shelverapi_msvc_lib}
    COMMAND ${CMAKE_COMMAND} -E copy ${shelverapi_msvc_lib} $<TARGET_LINKER_FILE:shelverapi>
    COMMENT "Import libraries shelverapi.lib and shelverapi.dll.a")

  install(TARGETS shelverapi EXPORT shelverTargets
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(FILES ${shelverapi_msvc_lib} DESTINATION ${CMAKE_INSTALL_LIBDIR})
elseif(TARGET shelver)
  target_sources(shelver PRIVATE ${SHELVER_FLAT_EXPORTS})
  shelver_sees(shelver flat)
  target_link_libraries(shelver PRIVATE shelver_flat)
  target_compile_definitions(shelver PRIVATE SHELVER_BUILDING_API)
endif()

install(FILES ${PROJECT_SOURCE_DIR}/include/shelver/ShelverApi.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/shelver)
