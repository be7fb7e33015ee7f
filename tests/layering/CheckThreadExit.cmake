# Checks that shipped Windows DLLs leave no work that frees them at a
# thread's exit. For a thread_local with a destructor MinGW's runtime pins
# the DLL (GetModuleHandleExW) and frees it again from the exit of the
# thread that used it; a host that loads the DLL for one thread and frees
# it, as Windows Installer's custom action server does for every action,
# then never sees that thread end. Nothing of ours calls GetModuleHandleExW,
# so its name in a DLL's imports is that pinning.
#
# Usage: cmake -P CheckThreadExit.cmake DLL...
include(${CMAKE_CURRENT_LIST_DIR}/ScriptBinaries.cmake)
script_binaries("cmake -P CheckThreadExit.cmake DLL..." binaries)

set(offences "")
foreach(binary ${binaries})
  file(STRINGS ${binary} hits REGEX "GetModuleHandleExW")
  if(hits)
    shown_binary(${binary} name)
    list(APPEND offences "${name} pins itself until a thread's exit")
  endif()
endforeach()

if(offences)
  list(JOIN offences "\n  " text)
  message(FATAL_ERROR "a thread_local with a destructor in shipped DLLs:\n  ${text}")
endif()
message(STATUS "no shipped DLL pins itself until a thread's exit")
