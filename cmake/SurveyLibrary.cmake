# survey_library(NAME DIR DEPS...)
# One static library per folder, from every .cpp in it (and in its topic subfolders).
# A folder that has no sources yet is an interface library, so that the layers
# above can already link it.
set(SURVEY_WARNINGS -Wall -Wextra)
# GCC 12 warns wrongly about overlapping copies inside std::string when short
# literals are assigned at -O2 (a known fault of that compiler's analysis).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND SURVEY_WARNINGS -Wno-restrict)
endif()

function(survey_library NAME DIR)
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS ${DIR}/*.cpp)
  if(_sources)
    add_library(${NAME} STATIC ${_sources})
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

# survey_tests(NAME DIR LIBS...): one GoogleTest executable from the tests in DIR.
function(survey_tests NAME DIR)
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS ${DIR}/*.cpp)
  if(NOT _sources)
    return()
  endif()
  # The shared main pins the numeric locale as the program does.
  add_executable(${NAME} ${_sources} ${PROJECT_SOURCE_DIR}/tests/support/TestMain.cpp)
  target_compile_options(${NAME} PRIVATE ${SURVEY_WARNINGS})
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
