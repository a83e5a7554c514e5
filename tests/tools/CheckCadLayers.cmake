# The CAD library stands in three floors: cad/model (the drawing database and
# its entities), cad/io (the readers, above the model) and cad/picture (the
# drawing picture, above the readers). Fails when a file of a floor, or a
# test of it, includes from a floor above its own, or when the model links
# the controls library (a drawing needs no window).
cmake_minimum_required(VERSION 3.25)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not given")
endif()

set(_floors model io picture)
set(_faults "")
set(_checked 0)
foreach(_index RANGE 0 2)
  list(GET _floors ${_index} _floor)
  # The floors above this one.
  set(_above "")
  math(EXPR _next "${_index} + 1")
  if(_next LESS_EQUAL 2)
    foreach(_up RANGE ${_next} 2)
      list(GET _floors ${_up} _name)
      list(APPEND _above ${_name})
    endforeach()
  endif()
  file(GLOB_RECURSE _files RELATIVE ${SOURCE_DIR}
       ${SOURCE_DIR}/cad/${_floor}/*.h ${SOURCE_DIR}/cad/${_floor}/*.cpp
       ${SOURCE_DIR}/tests/cad/${_floor}/*.h ${SOURCE_DIR}/tests/cad/${_floor}/*.cpp)
  list(LENGTH _files _count)
  math(EXPR _checked "${_checked} + ${_count}")
  if(_count EQUAL 0)
    list(APPEND _faults "cad/${_floor}: no sources found; the floors are cad/model, cad/io and cad/picture")
  endif()
  foreach(_file ${_files})
    file(STRINGS ${SOURCE_DIR}/${_file} _includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"cad/")
    foreach(_line ${_includes})
      foreach(_up ${_above})
        if(_line MATCHES "\"cad/${_up}/")
          list(APPEND _faults "${_file}: cad/${_floor} includes from cad/${_up}, a floor above it: ${_line}")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

file(READ ${SOURCE_DIR}/cad/model/CMakeLists.txt _model_links)
if(_model_links MATCHES "platform_controls")
  list(APPEND _faults "cad/model/CMakeLists.txt: the drawing model links the controls library")
endif()

if(_faults)
  list(JOIN _faults "\n" _text)
  message(FATAL_ERROR "CAD floor faults:\n${_text}")
endif()
message(STATUS "CAD floors: ${_checked} files of cad/model, cad/io and cad/picture include only downwards")
