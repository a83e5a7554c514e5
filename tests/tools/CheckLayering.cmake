# Later entries win: app/core is the survey data core below the views.
# Fails when a Qt header is included outside platform/*.cpp and qt_* headers,
# or when a folder includes from a layer above its own.
set(_ranks "platform=0" "chart/engine=1" "grid=1" "cad/io=1" "cad/model=1" "ui=1" "i18n=1"
           "chart/series=2" "chart/editors=3" "views=4" "app=5" "app/core=1")
function(_rank_of PATH OUT)
  set(_best -1)
  foreach(_entry ${_ranks})
    string(REPLACE "=" ";" _pair ${_entry})
    list(GET _pair 0 _folder)
    list(GET _pair 1 _rank)
    if(PATH MATCHES "^${_folder}/")
      set(_best ${_rank})
    endif()
  endforeach()
  set(${OUT} ${_best} PARENT_SCOPE)
endfunction()

set(_faults "")
file(GLOB_RECURSE _files RELATIVE ${SOURCE_DIR}
  ${SOURCE_DIR}/platform/*.h ${SOURCE_DIR}/platform/*.cpp
  ${SOURCE_DIR}/app/*.h ${SOURCE_DIR}/app/*.cpp ${SOURCE_DIR}/views/*.h ${SOURCE_DIR}/views/*.cpp
  ${SOURCE_DIR}/chart/*.h ${SOURCE_DIR}/chart/*.cpp ${SOURCE_DIR}/grid/*.h ${SOURCE_DIR}/grid/*.cpp
  ${SOURCE_DIR}/cad/*.h ${SOURCE_DIR}/cad/*.cpp ${SOURCE_DIR}/ui/*.h ${SOURCE_DIR}/ui/*.cpp
  ${SOURCE_DIR}/i18n/*.h ${SOURCE_DIR}/i18n/*.cpp)
foreach(_file ${_files})
  file(STRINGS ${SOURCE_DIR}/${_file} _includes REGEX "^[ \t]*#[ \t]*include")
  _rank_of(${_file} _own)
  get_filename_component(_name ${_file} NAME)
  set(_qt_allowed FALSE)
  if(_file MATCHES "^platform/" AND (_file MATCHES "\\.cpp$" OR _name MATCHES "^qt_"))
    set(_qt_allowed TRUE)
  endif()
  foreach(_line ${_includes})
    if(_line MATCHES "<Q[A-Za-z]*[>/]" AND NOT _qt_allowed)
      list(APPEND _faults "${_file}: Qt header outside the platform sources: ${_line}")
    endif()
    if(_line MATCHES "\"([a-z/]+/)[^\"]*\"")
      _rank_of(${CMAKE_MATCH_1} _target)
      if(_target GREATER _own)
        list(APPEND _faults "${_file}: includes from a layer above: ${_line}")
      endif()
    endif()
  endforeach()
endforeach()
if(_faults)
  list(JOIN _faults "\n" _text)
  message(FATAL_ERROR "Layering faults:\n${_text}")
endif()
list(LENGTH _files _count)
message(STATUS "Layering: ${_count} files checked, no faults")
