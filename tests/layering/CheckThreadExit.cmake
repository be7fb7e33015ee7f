# Checks that shipped Windows DLLs leave no work that frees them at a
# thread's exit. For a thread_local with a destructor MinGW's runtime pins
# the DLL (GetModuleHandleExW) and frees it again from the exit of the
# thread that used it; a host that loads the DLL for one thread and frees
# it, as Windows Installer's custom action server does for every action,
# then never sees that thread end. Nothing of ours calls GetModuleHandleExW,
# so its name in a DLL's imports is that pinning.
#
# Usage: cmake -P CheckThreadExit.cmake DLL...
set(offences "")
set(first 0)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
  if(CMAKE_ARGV${i} STREQUAL "-P")
    math(EXPR first "${i} + 2")
  endif()
endforeach()
if(first EQUAL 0 OR first GREATER last)
  message(FATAL_ERROR "usage: cmake -P CheckThreadExit.cmake DLL...")
endif()

foreach(i RANGE ${first} ${last})
  set(binary ${CMAKE_ARGV${i}})
  if(NOT EXISTS ${binary})
    message(FATAL_ERROR "${binary} does not exist")
  endif()
  file(STRINGS ${binary} hits REGEX "GetModuleHandleExW")
  if(hits)
    # With its folder: the x86 build has two ShelverNsis.dll.
    get_filename_component(folder ${binary} DIRECTORY)
    get_filename_component(folder ${folder} NAME)
    get_filename_component(name ${binary} NAME)
    list(APPEND offences "${folder}/${name} pins itself until a thread's exit")
  endif()
endforeach()

if(offences)
  list(JOIN offences "\n  " text)
  message(FATAL_ERROR "a thread_local with a destructor in shipped DLLs:\n  ${text}")
endif()
message(STATUS "no shipped DLL pins itself until a thread's exit")
