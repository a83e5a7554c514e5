# survey_library(NAME DIR DEPS...)
# One static library per folder, from every .cpp in it (and in its topic subfolders),
# compiled in unity groups (cmake/UnityGroups.cmake).
# A folder that has no sources yet is an interface library, so that the layers
# above can already link it.
include(${CMAKE_CURRENT_LIST_DIR}/UnityGroups.cmake)

set(SURVEY_WARNINGS -Wall -Wextra)
# GCC 12 warns wrongly about overlapping copies inside std::string when short
# literals are assigned at -O2 (a known fault of that compiler's analysis).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND SURVEY_WARNINGS -Wno-restrict)
endif()
# `./do test` and `./do bench` stop on a new warning, so that the build stays
# free of them; `./do run` does not, as its user may build with another
# compiler, which warns of other things.
if(SURVEY_WERROR AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND SURVEY_WARNINGS -Werror)
endif()

# Every library of the program is registered with its folder (relative to
# the source root): the links of test programs, benchmarks and fuzz targets
# are derived from what their sources include, and the layering test reads
# the link graph written at configure time (survey_write_link_graph).
function(survey_register_library NAME DIR)
  file(RELATIVE_PATH _folder ${PROJECT_SOURCE_DIR} ${DIR})
  set_property(GLOBAL APPEND PROPERTY SURVEY_LIBRARIES ${NAME})
  set_property(GLOBAL PROPERTY SURVEY_FOLDER_${NAME} ${_folder})
endfunction()

function(survey_library NAME DIR)
  survey_register_library(${NAME} ${DIR})
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS ${DIR}/*.cpp)
  if(_sources)
    add_library(${NAME} STATIC)
    survey_target_sources_grouped(${NAME} ${_sources})
    target_compile_options(${NAME} PRIVATE ${SURVEY_WARNINGS})
    target_include_directories(${NAME} PUBLIC ${PROJECT_SOURCE_DIR})
    if(ARGN)
      target_link_libraries(${NAME} PUBLIC ${ARGN})
    endif()
  else()
    add_library(${NAME} INTERFACE)
    target_include_directories(${NAME} INTERFACE ${PROJECT_SOURCE_DIR})
    if(ARGN)
      target_link_libraries(${NAME} INTERFACE ${ARGN})
    endif()
  endif()
endfunction()

# The library a path of the source tree (or an include) lies in: the one
# of the longest registered folder that holds it; "" when none does.
function(survey_library_of PATH OUT)
  get_property(_libraries GLOBAL PROPERTY SURVEY_LIBRARIES)
  set(_best "")
  set(_best_length -1)
  foreach(_lib ${_libraries})
    get_property(_folder GLOBAL PROPERTY SURVEY_FOLDER_${_lib})
    string(LENGTH "${_folder}" _length)
    string(FIND "${PATH}" "${_folder}/" _at)
    if(_at EQUAL 0 AND _length GREATER _best_length)
      set(_best ${_lib})
      set(_best_length ${_length})
    endif()
  endforeach()
  set(${OUT} "${_best}" PARENT_SCOPE)
endfunction()

# survey_included_libraries(OUT FILES...): the libraries the files include,
# also through the headers of their own folder, tests/support and bench/.
function(survey_included_libraries OUT)
  set(_queue ${ARGN})
  set(_seen "")
  set(_found "")
  while(_queue)
    list(POP_FRONT _queue _file)
    if(_file IN_LIST _seen)
      continue()
    endif()
    list(APPEND _seen ${_file})
    get_filename_component(_dir ${_file} DIRECTORY)
    file(STRINGS ${_file} _lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(_line ${_lines})
      if(NOT _line MATCHES "\"([^\"]+)\"")
        continue()
      endif()
      set(_include ${CMAKE_MATCH_1})
      if(EXISTS ${_dir}/${_include})
        list(APPEND _queue ${_dir}/${_include})
      elseif(_include MATCHES "^(tests|bench|fuzz)/" AND EXISTS ${PROJECT_SOURCE_DIR}/${_include})
        # A test rig with a library of its own is linked; a header is read.
        survey_library_of(${_include} _lib)
        if(_lib)
          if(NOT _lib IN_LIST _found)
            list(APPEND _found ${_lib})
          endif()
        else()
          list(APPEND _queue ${PROJECT_SOURCE_DIR}/${_include})
        endif()
      else()
        survey_library_of(${_include} _lib)
        if(_lib AND NOT _lib IN_LIST _found)
          list(APPEND _found ${_lib})
        endif()
      endif()
    endforeach()
  endwhile()
  set(${OUT} ${_found} PARENT_SCOPE)
endfunction()

# survey_link_included(TARGET FILES...): TARGET links the libraries the files
# include, and nothing more.
function(survey_link_included TARGET)
  survey_included_libraries(_libs ${ARGN})
  if(_libs)
    target_link_libraries(${TARGET} PRIVATE ${_libs})
  endif()
endfunction()

# survey_write_link_graph(): writes LinkGraph.cmake into the build folder,
# each library's folder, whether it has sources, and the libraries it links
# directly; the layering test reads it. Called once every target exists.
function(survey_write_link_graph)
  get_property(_libraries GLOBAL PROPERTY SURVEY_LIBRARIES)
  set(_text "# Written by CMake at configure time: the program's libraries and their links.\n")
  string(APPEND _text "set(_libraries ${_libraries})\n")
  foreach(_lib ${_libraries})
    get_property(_folder GLOBAL PROPERTY SURVEY_FOLDER_${_lib})
    get_target_property(_type ${_lib} TYPE)
    if(_type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(_links ${_lib} INTERFACE_LINK_LIBRARIES)
      set(_has_sources FALSE)
    else()
      get_target_property(_links ${_lib} LINK_LIBRARIES)
      set(_has_sources TRUE)
    endif()
    set(_direct "")
    foreach(_link ${_links})
      if(_link IN_LIST _libraries)
        list(APPEND _direct ${_link})
      endif()
    endforeach()
    string(APPEND _text "set(_folder_${_lib} ${_folder})\nset(_sources_${_lib} ${_has_sources})\n")
    string(APPEND _text "set(_links_${_lib} ${_direct})\n")
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/LinkGraph.cmake.new "${_text}")
  file(COPY_FILE ${CMAKE_BINARY_DIR}/LinkGraph.cmake.new ${CMAKE_BINARY_DIR}/LinkGraph.cmake ONLY_IF_DIFFERENT)
endfunction()

# The test programs are unity builds: their sources share most headers
# (GoogleTest, the platform, the library under test), and compiling a batch of
# them as one unit parses those once instead of once per source, which cuts
# the processor time of the tests' compiles by about two thirds. The libraries
# are compiled in groups of their own (cmake/UnityGroups.cmake). 0 compiles each
# test source alone (quicker for editing one test over and over).
set(SURVEY_TEST_UNITY_BATCH 16 CACHE STRING "Test sources compiled as one unit (0: each alone)")

# survey_tests(NAME DIR LIBS...): one GoogleTest executable from the tests in
# DIR, linked with the libraries its sources include (and LIBS).
function(survey_tests NAME DIR)
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS ${DIR}/*.cpp)
  if(NOT _sources)
    return()
  endif()
  # The shared main pins the numeric locale as the program does.
  add_executable(${NAME} ${_sources} ${PROJECT_SOURCE_DIR}/tests/support/TestMain.cpp)
  if(SURVEY_TEST_UNITY_BATCH GREATER 0)
    # Batches follow the sorted list of sources, so a new source may land
    # beside any other: every file-local name must be unique in the program.
    # Same-named definitions stop the compiler; same-named functions of other
    # parameters and same-named macros would not, so a check before the
    # compile fails the build on them (cmake/CheckUnityNames.cmake).
    set_target_properties(${NAME} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
      UNITY_BUILD_BATCH_SIZE ${SURVEY_TEST_UNITY_BATCH})
    # GCC takes an included source for a header and warns that a test's fixture
    # in the anonymous namespace could be seen twice; each source is in one unit.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${NAME} PRIVATE -Wno-subobject-linkage)
    endif()
    set(_stamp ${CMAKE_CURRENT_BINARY_DIR}/${NAME}.unity-names)
    list(JOIN _sources "*" _joined)
    add_custom_command(OUTPUT ${_stamp}
      COMMAND ${CMAKE_COMMAND} -DTARGET=${NAME} "-DSOURCES=${_joined}" -DSTAMP=${_stamp}
              -P ${PROJECT_SOURCE_DIR}/cmake/CheckUnityNames.cmake
      DEPENDS ${_sources} ${PROJECT_SOURCE_DIR}/cmake/CheckUnityNames.cmake
      COMMENT "Checking the file-local names of ${NAME}" VERBATIM)
    add_custom_target(${NAME}_unity_names DEPENDS ${_stamp})
    add_dependencies(${NAME} ${NAME}_unity_names)
  endif()
  target_compile_options(${NAME} PRIVATE ${SURVEY_WARNINGS})
  survey_link_included(${NAME} ${_sources} ${PROJECT_SOURCE_DIR}/tests/support/TestMain.cpp)
  target_link_libraries(${NAME} PRIVATE ${ARGN} GTest::gtest GTest::gmock)
  target_compile_definitions(${NAME} PRIVATE
    SURVEY_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
  # One CTest entry per executable: starting a process per case would cost more
  # than the cases themselves.
  add_test(NAME ${NAME} COMMAND ${NAME} --gtest_brief=1)
  # Each executable writes its scratch files in a folder of its own inside the
  # build: two checkouts testing at the same time never share a file name.
  set(_scratch "${CMAKE_BINARY_DIR}/test-scratch/${NAME}/")
  file(MAKE_DIRECTORY "${_scratch}")
  set_tests_properties(${NAME} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;TEST_TMPDIR=${_scratch}" TIMEOUT 900)
endfunction()
