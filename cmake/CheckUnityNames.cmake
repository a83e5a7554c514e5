# cmake -DTARGET=name -DSOURCES=a.cpp*b.cpp -DSTAMP=file -P CheckUnityNames.cmake
#
# The test programs are unity builds: several test sources are compiled as
# one translation unit, so the helpers each file keeps to itself (in an
# anonymous namespace or static) must not share a name with another file's.
# Most clashes stop the compiler on their own (a second definition of the same
# function, constant or class); two same-named functions with different
# parameters would silently overload instead, and a macro would leak into the
# files after it. This check fails the build when two sources of one test
# program define a function or a macro of the same name at file scope
# (a definition starting in the first column, as the code is written).
# With -DGROUPED=ON the sources are one unity group of a library
# (cmake/UnityGroups.cmake), whose groups avoid such names when configured.
cmake_minimum_required(VERSION 3.25)
if(NOT DEFINED SOURCES OR NOT DEFINED TARGET)
  message(FATAL_ERROR "CheckUnityNames.cmake: TARGET and SOURCES are required")
endif()
string(REPLACE "*" ";" SOURCES "${SOURCES}")
set(_clashes "")
foreach(_file IN LISTS SOURCES)
  file(STRINGS "${_file}" _lines REGEX "^(:*[A-Za-z_].*[ *&][A-Za-z_][A-Za-z0-9_]*\\(|#[ \t]*define[ \t])")
  set(_here "")
  foreach(_line IN LISTS _lines)
    set(_name "")
    if(_line MATCHES "^#[ \t]*define[ \t]+([A-Za-z_][A-Za-z0-9_]*)")
      set(_name "${CMAKE_MATCH_1}")
    elseif(_line MATCHES "^(return|else|namespace|using|class|struct|union|enum|template|typedef|static_assert|friend)[ (<{]")
      continue()
    elseif(_line MATCHES ";[ \t]*(//.*)?$")
      # A declaration of a function defined elsewhere.
      continue()
    elseif(_line MATCHES "^([^(=]*[ *&])?([A-Za-z_][A-Za-z0-9_]*)\\(")
      if(NOT CMAKE_MATCH_1)
        continue()  # a macro call such as TEST(...)
      endif()
      set(_name "${CMAKE_MATCH_2}")
    endif()
    if(_name STREQUAL "" OR _name IN_LIST _here)
      continue()
    endif()
    list(APPEND _here "${_name}")
    string(MAKE_C_IDENTIFIER "${_name}" _key)
    if(DEFINED _file_of_${_key})
      string(APPEND _clashes "  ${_name}: ${_file_of_${_key}} and ${_file}\n")
    else()
      set(_file_of_${_key} "${_file}")
    endif()
  endforeach()
endforeach()
if(_clashes AND GROUPED)
  message(FATAL_ERROR "${TARGET} is compiled in unity groups formed when CMake configured the build: "
    "since then two sources of one group came to define a function or a macro of the same name. "
    "Configure again (cmake -B build, or ./do test) to form the groups anew (see ARCHITECTURE.md, "
    "\"Building\"). Defined in two sources:\n${_clashes}")
elseif(_clashes)
  message(FATAL_ERROR "${TARGET} is compiled as a unity build: its test sources must give their "
    "file-local functions and macros names of their own (see ARCHITECTURE.md, \"Tests, benchmarks, fuzzing\"). "
    "Defined in two sources:\n${_clashes}")
endif()
if(DEFINED STAMP)
  file(WRITE "${STAMP}" "")
endif()
