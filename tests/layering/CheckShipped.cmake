# Checks that shipped binaries hold no test double and no test switch: no
# trace of the fault backend (its class name is in every symbol and type
# name it leaves, stripped or not) and none of the environment variables
# that only tests set. SHELVER_DEBUG, which copies the debug channel to
# stderr, is the product's own and may stay.
#
# Usage: cmake -P CheckShipped.cmake BINARY...
set(test_only FaultPlatform DebugLogSystem ReadLogFiles SHELVER_TEST_MUTEX_ONLY
  SHELVER_DEBUG_LOG SHELVER_READ_LOG)
string(JOIN "|" pattern ${test_only})

set(offences "")
set(first 0)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
  if(CMAKE_ARGV${i} STREQUAL "-P")
    math(EXPR first "${i} + 2")
  endif()
endforeach()
if(first EQUAL 0 OR first GREATER last)
  message(FATAL_ERROR "usage: cmake -P CheckShipped.cmake BINARY...")
endif()

foreach(i RANGE ${first} ${last})
  set(binary ${CMAKE_ARGV${i}})
  if(NOT EXISTS ${binary})
    message(FATAL_ERROR "${binary} does not exist")
  endif()
  file(STRINGS ${binary} hits REGEX "${pattern}")
  # With its folder: the x86 build has two ShelverNsis.dll.
  get_filename_component(folder ${binary} DIRECTORY)
  get_filename_component(folder ${folder} NAME)
  get_filename_component(name ${binary} NAME)
  set(name ${folder}/${name})
  foreach(word ${test_only})
    foreach(hit ${hits})
      string(FIND "${hit}" "${word}" at)
      if(NOT at EQUAL -1)
        list(APPEND offences "${name} holds ${word}")
        break()
      endif()
    endforeach()
  endforeach()
endforeach()

if(offences)
  list(JOIN offences "\n  " text)
  message(FATAL_ERROR "test-only code in shipped binaries:\n  ${text}")
endif()
message(STATUS "no test double or test switch in the shipped binaries")
