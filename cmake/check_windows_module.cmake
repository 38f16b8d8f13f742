# Checks a cross-built Windows module with objdump -p: it exports exactly the
# given entry points and imports only system DLLs, none of the compiler's
# runtime DLLs (which a user's machine does not have).
#   cmake -DOBJDUMP=... -DMODULE=... -DEXPORTS=a,b -P check_windows_module.cmake
cmake_minimum_required(VERSION 3.25)
foreach(var OBJDUMP MODULE EXPORTS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

execute_process(COMMAND ${OBJDUMP} -p ${MODULE} OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${MODULE} failed")
endif()

# Imports: "DLL Name: KERNEL32.dll" lines.
string(REGEX MATCHALL "DLL Name: [^\n]+" import_lines "${dump}")
set(imports)
foreach(line ${import_lines})
  string(REGEX REPLACE "DLL Name: " "" dll "${line}")
  string(TOLOWER "${dll}" dll)
  list(APPEND imports ${dll})
endforeach()
set(system_dlls kernel32.dll msvcrt.dll advapi32.dll ole32.dll shell32.dll user32.dll)
foreach(dll ${imports})
  if(NOT dll IN_LIST system_dlls)
    message(FATAL_ERROR "${MODULE} imports ${dll}, which is not a system DLL")
  endif()
endforeach()

# Exports: the rows after "[Ordinal/Name Pointer] Table", each "[ n] name".
set(exports)
string(FIND "${dump}" "[Ordinal/Name Pointer] Table" at)
if(at GREATER -1)
  string(SUBSTRING "${dump}" ${at} -1 table)
  string(REGEX MATCHALL "\n[ \t]+\\[ *[0-9]+\\] [^\n]+" rows "${table}")
  foreach(row ${rows})
    string(REGEX REPLACE "^\n[ \t]+\\[ *[0-9]+\\] " "" name "${row}")
    list(APPEND exports ${name})
  endforeach()
endif()
list(SORT exports)
string(REPLACE "," ";" expected "${EXPORTS}")
list(SORT expected)
if(NOT exports STREQUAL expected)
  message(FATAL_ERROR "${MODULE} exports [${exports}], expected [${expected}]")
endif()
message(STATUS "${MODULE}: exports [${exports}], imports [${imports}]")
