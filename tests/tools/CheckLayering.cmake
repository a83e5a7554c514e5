# Fails when a Qt header is included outside platform/*.cpp and qt_* headers,
# or when a file includes from a layer above its own.
#
# Each folder has a rank; a file may include from its own rank and those below.
# The longest matching folder gives a path its rank. The platform topics are
# ranked among themselves (rtl < classes < graphics < controls < services).
# A test file under tests/<folder>/ ranks as <folder>; the shared test rigs,
# benchmarks and fuzz targets rank with the program; any test may include them.
set(_ranks
  "platform=0" "platform/rtl=0" "platform/classes=1" "platform/graphics=2"
  "platform/controls=3" "platform/services=4"
  "survey=10" "ui=10" "i18n=10" "grid=10" "cad/model=10" "chart/engine=10"
  "cad/io=11" "chart/series=11"
  "chart/editors=12"
  "views=13"
  "app=14" "tests/support=14" "tests/tools=14" "bench=14" "fuzz=14")

function(_rank_of PATH OUT)
  set(_best -1)
  set(_best_length -1)
  foreach(_entry ${_ranks})
    string(REPLACE "=" ";" _pair ${_entry})
    list(GET _pair 0 _folder)
    list(GET _pair 1 _rank)
    string(LENGTH "${_folder}" _length)
    if(PATH MATCHES "^${_folder}/" AND _length GREATER _best_length)
      set(_best ${_rank})
      set(_best_length ${_length})
    endif()
  endforeach()
  set(${OUT} ${_best} PARENT_SCOPE)
endfunction()

set(_faults "")
set(_globs "")
foreach(_top platform survey app views chart grid cad ui i18n tests bench fuzz)
  list(APPEND _globs ${SOURCE_DIR}/${_top}/*.h ${SOURCE_DIR}/${_top}/*.cpp)
endforeach()
file(GLOB_RECURSE _files RELATIVE ${SOURCE_DIR} ${_globs})
foreach(_file ${_files})
  file(STRINGS ${SOURCE_DIR}/${_file} _includes REGEX "^[ \t]*#[ \t]*include")
  set(_ranked ${_file})
  if(_file MATCHES "^tests/" AND NOT _file MATCHES "^tests/(support|tools)/")
    string(REGEX REPLACE "^tests/" "" _ranked ${_file})
  endif()
  _rank_of(${_ranked} _own)
  if(_own EQUAL -1)
    list(APPEND _faults "${_file}: in no ranked folder; add its folder to the layering ranks")
  endif()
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
      set(_included ${CMAKE_MATCH_1})
      _rank_of(${_included} _target)
      if(_target GREATER _own AND NOT _included MATCHES "^tests/")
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
