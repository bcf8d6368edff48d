# Checks wordflex.dll's export table: GetEITBL, GetERTBL and SearchConj by
# name, at ordinals 1, 2 and 3, and nothing else.
#   cmake -DOBJDUMP=<objdump> -DDLL=<wordflex.dll> -P check_exports.cmake
execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "objdump failed on ${DLL}")
endif()

string(REGEX MATCH "Ordinal Base ([0-9]+)" _ "${dump}")
set(base ${CMAKE_MATCH_1})
if(NOT base STREQUAL "1")
  message(FATAL_ERROR "ordinal base is '${base}', expected 1")
endif()

# The name table lists "[index] name" with index = ordinal - base.
string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table[^\n]*\n((\t[^\n]*\n)*)" _ "${dump}")
set(names "${CMAKE_MATCH_1}")
string(REGEX MATCHALL "\\[ *[0-9]+\\] [A-Za-z_@0-9]+" entries "${names}")
set(found "")
foreach(entry IN LISTS entries)
  string(REGEX REPLACE "\\[ *([0-9]+)\\] (.*)" "\\1;\\2" parts "${entry}")
  list(GET parts 0 index)
  list(GET parts 1 name)
  math(EXPR ordinal "${index} + ${base}")
  list(APPEND found "${name}=${ordinal}")
endforeach()
list(SORT found)
set(expected "GetEITBL=1;GetERTBL=2;SearchConj=3")
if(NOT found STREQUAL expected)
  message(FATAL_ERROR "exports are '${found}', expected '${expected}'")
endif()

# Every ordinal has an address.
foreach(ordinal 1 2 3)
  if(NOT dump MATCHES "\\+base\\[ *${ordinal}\\] [0-9a-f]+ Export RVA")
    message(FATAL_ERROR "ordinal ${ordinal} has no exported address")
  endif()
endforeach()
message(STATUS "wordflex.dll exports: ${found}")
