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

include(${CMAKE_CURRENT_LIST_DIR}/ScriptBinaries.cmake)
script_binaries("cmake -P CheckShipped.cmake BINARY..." binaries)

set(offences "")
foreach(binary ${binaries})
  file(STRINGS ${binary} hits REGEX "${pattern}")
  shown_binary(${binary} name)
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
