# What the binary checks share: the binaries named on their command line
# (cmake -P SCRIPT BINARY...) and how a finding names one.

# The arguments after "-P SCRIPT" into out, each an existing file; usage is
# the line shown when there are none.
macro(script_binaries usage out)
  set(${out} "")
  set(_first 0)
  math(EXPR _last "${CMAKE_ARGC} - 1")
  foreach(_i RANGE ${_last})
    if(CMAKE_ARGV${_i} STREQUAL "-P")
      math(EXPR _first "${_i} + 2")
    endif()
  endforeach()
  if(_first EQUAL 0 OR _first GREATER _last)
    message(FATAL_ERROR "usage: ${usage}")
  endif()
  foreach(_i RANGE ${_first} ${_last})
    if(NOT EXISTS ${CMAKE_ARGV${_i}})
      message(FATAL_ERROR "${CMAKE_ARGV${_i}} does not exist")
    endif()
    list(APPEND ${out} ${CMAKE_ARGV${_i}})
  endforeach()
endmacro()

# A binary's name with its folder: the x86 build has two ShelverNsis.dll.
function(shown_binary binary out)
  get_filename_component(folder ${binary} DIRECTORY)
  get_filename_component(folder ${folder} NAME)
  get_filename_component(name ${binary} NAME)
  set(${out} ${folder}/${name} PARENT_SCOPE)
endfunction()
