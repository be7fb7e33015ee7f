# Reads a DLL's export directory with objdump -p and checks that it holds
# exactly EXPECTED entries, ordinals 1 to EXPECTED, and no names.
#
#   cmake -DOBJDUMP=... -DDLL=... -DEXPECTED=N -P CheckExports.cmake
execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${DLL} failed (${rc})")
endif()

# The counts stand in the export directory, before its "Table Addresses".
string(FIND "${dump}" "There is an export table" start)
if(start LESS 0)
  message(FATAL_ERROR "${DLL} has no export table")
endif()
string(SUBSTRING "${dump}" ${start} -1 exports)
string(FIND "${exports}" "Table Addresses" end)
string(SUBSTRING "${exports}" 0 ${end} directory)

if(NOT directory MATCHES "Export Address Table[ \t]+([0-9a-fA-F]+)")
  message(FATAL_ERROR "no entry count in the export directory of ${DLL}")
endif()
math(EXPR entries "0x${CMAKE_MATCH_1}")
if(NOT directory MATCHES "\\[Name Pointer/Ordinal\\] Table[ \t]+([0-9a-fA-F]+)")
  message(FATAL_ERROR "no name count in the export directory of ${DLL}")
endif()
math(EXPR names "0x${CMAKE_MATCH_1}")
if(NOT exports MATCHES "Ordinal Base ([0-9]+)")
  message(FATAL_ERROR "no ordinal base in ${DLL}")
endif()
set(base ${CMAKE_MATCH_1})

# Every entry of the address table has an address (no gaps).
string(REGEX MATCHALL "\\+base\\[ *[0-9]+\\] [0-9a-fA-F]+ Export RVA" used "${exports}")
list(LENGTH used nUsed)

message(STATUS "${DLL}: ${entries} entries from ordinal ${base}, ${nUsed} used, ${names} names")
if(NOT entries EQUAL EXPECTED OR NOT nUsed EQUAL EXPECTED OR NOT base EQUAL 1
   OR NOT names EQUAL 0)
  message(FATAL_ERROR "expected ordinals 1 to ${EXPECTED} and no names")
endif()
