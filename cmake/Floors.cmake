# The floors of the core: each folder a static library that links only the
# floors below it, for the main build and the fuzz build alike (SHELVER_ROOT
# is the source tree).
#
#   shelver_seam        platform/*.cpp and *.h: the seam's interface
#   shelver_foundation  foundation/                        -> seam
#   shelver_backend     platform/posix/ or platform/win32/ -> foundation, seam
#                       (with platform/common/ where it exists)
#   shelver_markup      markup/                            -> foundation, seam
#   shelver_registrar_model  registrar/model/, the file models -> markup, ...
#   shelver_registrar   the rest of registrar/ (the class, discovery,
#                       operations, session) but Exports*.cpp -> model, ...
#
# A floor sees no header above it: instead of the source tree, each library
# compiles against a root of its own in the build tree (floors/<name>/) that
# holds links to just the folders and headers it may use, so an include that
# points up is not found and fails the build.
#
# The seam declares SystemMachine and the backend defines it, so the seam
# needs whichever backend the final binary picks: shelver_system links the
# two (and foundation between them) as one group the linker rescans. Only
# final binaries and tests link it.

set(SHELVER_FLOORS_DIR ${CMAKE_BINARY_DIR}/floors)

# Links, below floors/<name>/, each item relative to SHELVER_ROOT: a folder
# (linked whole) or a file pattern (each file linked on its own).
# "include/shelver" stands as "shelver", the public header's own folder.
function(shelver_stage name)
  set(root ${SHELVER_FLOORS_DIR}/${name})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root})
  foreach(item ${ARGN})
    set(where ${item})
    if(item STREQUAL "include/shelver")
      set(where shelver)
    endif()
    if(IS_DIRECTORY ${SHELVER_ROOT}/${item})
      get_filename_component(parent ${root}/${where} DIRECTORY)
      file(MAKE_DIRECTORY ${parent})
      file(CREATE_LINK ${SHELVER_ROOT}/${item} ${root}/${where} SYMBOLIC COPY_ON_ERROR)
    elseif(item MATCHES "[*?]")
      # A header added later must appear here too: the glob reruns CMake.
      file(GLOB files CONFIGURE_DEPENDS RELATIVE ${SHELVER_ROOT} ${SHELVER_ROOT}/${item})
      foreach(file ${files})
        get_filename_component(parent ${root}/${file} DIRECTORY)
        file(MAKE_DIRECTORY ${parent})
        file(CREATE_LINK ${SHELVER_ROOT}/${file} ${root}/${file} SYMBOLIC COPY_ON_ERROR)
      endforeach()
    endif()
  endforeach()
endfunction()

# What each floor may include: its own folder and those below.
set(SHELVER_SEES_SEAM platform/*.h)
set(SHELVER_SEES_FOUNDATION ${SHELVER_SEES_SEAM} foundation)
if(WIN32)
  set(shelver_backend_dir platform/win32)
else()
  set(shelver_backend_dir platform/posix)
endif()
set(SHELVER_SEES_BACKEND ${SHELVER_SEES_FOUNDATION} platform/common ${shelver_backend_dir})
set(SHELVER_SEES_MARKUP ${SHELVER_SEES_FOUNDATION} include/shelver markup)
set(SHELVER_SEES_REGISTRAR_MODEL ${SHELVER_SEES_MARKUP} registrar/model)
set(SHELVER_SEES_REGISTRAR ${SHELVER_SEES_MARKUP} registrar)

# Gives target the root floors/<stage>/ (staged from the list in
# SHELVER_SEES_<STAGE>) as its one include folder of the tree.
function(shelver_sees target stage)
  string(TOUPPER ${stage} upper)
  # Staged once per configure, whichever target asks first.
  get_property(staged GLOBAL PROPERTY SHELVER_STAGED_${upper})
  if(NOT staged)
    set_property(GLOBAL PROPERTY SHELVER_STAGED_${upper} TRUE)
    shelver_stage(${stage} ${SHELVER_SEES_${upper}})
  endif()
  target_include_directories(${target} PRIVATE ${SHELVER_FLOORS_DIR}/${stage})
endfunction()

function(shelver_floor name stage)
  cmake_parse_arguments(PARSE_ARGV 2 floor "" "" "SOURCES;LINKS")
  add_library(${name} STATIC ${floor_SOURCES})
  shelver_sees(${name} ${stage})
  if(floor_LINKS)
    target_link_libraries(${name} PUBLIC ${floor_LINKS})
  endif()
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()

file(GLOB shelver_seam_sources CONFIGURE_DEPENDS ${SHELVER_ROOT}/platform/*.cpp)
shelver_floor(shelver_seam seam SOURCES ${shelver_seam_sources})

file(GLOB shelver_foundation_sources CONFIGURE_DEPENDS ${SHELVER_ROOT}/foundation/*.cpp)
shelver_floor(shelver_foundation foundation SOURCES ${shelver_foundation_sources}
  LINKS shelver_seam)

file(GLOB shelver_backend_sources CONFIGURE_DEPENDS ${SHELVER_ROOT}/platform/common/*.cpp
  ${SHELVER_ROOT}/${shelver_backend_dir}/*.cpp)
shelver_floor(shelver_backend backend SOURCES ${shelver_backend_sources}
  LINKS shelver_foundation shelver_seam)
if(WIN32)
  target_link_libraries(shelver_backend PUBLIC ole32)
endif()

file(GLOB shelver_markup_sources CONFIGURE_DEPENDS ${SHELVER_ROOT}/markup/*.cpp)
shelver_floor(shelver_markup markup SOURCES ${shelver_markup_sources}
  LINKS shelver_foundation shelver_seam)

file(GLOB shelver_model_sources CONFIGURE_DEPENDS ${SHELVER_ROOT}/registrar/model/*.cpp)
shelver_floor(shelver_registrar_model registrar_model SOURCES ${shelver_model_sources}
  LINKS shelver_markup shelver_foundation shelver_seam)

file(GLOB shelver_registrar_sources CONFIGURE_DEPENDS ${SHELVER_ROOT}/registrar/*.cpp
  ${SHELVER_ROOT}/registrar/*/*.cpp)
list(FILTER shelver_registrar_sources EXCLUDE REGEX "/registrar/model/[^/]*\\.cpp$")
# The faces stand above this floor: the exported entry points belong to the
# shared library alone, the flat interface (registrar/flat/) has its own.
list(FILTER shelver_registrar_sources EXCLUDE REGEX "/registrar/Exports[^/]*\\.cpp$")
list(FILTER shelver_registrar_sources EXCLUDE REGEX "/registrar/flat/[^/]*\\.cpp$")
shelver_floor(shelver_registrar registrar SOURCES ${shelver_registrar_sources}
  LINKS shelver_registrar_model shelver_markup shelver_foundation shelver_seam)

add_library(shelver_system INTERFACE)
target_link_libraries(shelver_system INTERFACE
  "$<LINK_GROUP:RESCAN,shelver_seam,shelver_foundation,shelver_backend>")

# The whole core for tests, benchmarks and fuzzers, which reach every
# floor's internals from the source tree.
add_library(shelver_core INTERFACE)
target_link_libraries(shelver_core INTERFACE shelver_registrar shelver_system)
target_include_directories(shelver_core INTERFACE ${SHELVER_ROOT} ${SHELVER_ROOT}/include)
