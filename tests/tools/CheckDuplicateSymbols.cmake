# cmake -DNM=nm -DARCHIVES=a.a*b.a -P CheckDuplicateSymbols.cmake
#
# A function or variable of a library defined in two of its sources: the
# linker takes whichever object it pulls first from the archive and may never
# look at the other, so one definition is silently dead (or, grouped into one
# unit, the library no longer compiles). Fails on every global symbol two
# objects of one archive define (weak symbols, such as inline functions and
# templates, are meant to be defined many times and are not counted).
cmake_minimum_required(VERSION 3.25)
if(NOT DEFINED NM OR NOT DEFINED ARCHIVES)
  message(FATAL_ERROR "CheckDuplicateSymbols.cmake: NM and ARCHIVES are required")
endif()
string(REPLACE "*" ";" ARCHIVES "${ARCHIVES}")
set(_report "")
foreach(_archive IN LISTS ARCHIVES)
  execute_process(COMMAND ${NM} -A -C --defined-only ${_archive}
    OUTPUT_VARIABLE _out ERROR_VARIABLE _err RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${_archive}: ${_err}")
  endif()
  # Lines: archive:object:address TYPE name
  string(REPLACE ";" "\\;" _out "${_out}")
  string(REPLACE "\n" ";" _lines "${_out}")
  set(_seen "")
  foreach(_line IN LISTS _lines)
    if(NOT _line MATCHES "^[^:]+:([^:]+):[0-9a-fA-F]* ([TDBR]) (.+)$")
      continue()
    endif()
    set(_object "${CMAKE_MATCH_1}")
    set(_symbol "${CMAKE_MATCH_3}")
    string(MD5 _key "${_symbol}")
    if(DEFINED _in_${_key})
      if(NOT _in_${_key} STREQUAL _object)
        get_filename_component(_name ${_archive} NAME)
        string(APPEND _report "  ${_name}: ${_symbol} in ${_in_${_key}} and ${_object}\n")
      endif()
    else()
      set(_in_${_key} "${_object}")
      list(APPEND _seen ${_key})
    endif()
  endforeach()
  foreach(_key IN LISTS _seen)
    unset(_in_${_key})
  endforeach()
endforeach()
if(_report)
  message(FATAL_ERROR "Defined in two sources of one library:\n${_report}")
endif()
list(LENGTH ARCHIVES _count)
message(STATUS "No symbol defined twice in ${_count} libraries")
