# cmake -DSOURCE_DIR=... -DSCRATCH=... -P CheckUnityGroups.cmake
#
# The libraries' unity groups (cmake/UnityGroups.cmake): two sources whose
# file-scope names would meet in one unit are put in different groups, the
# others share one, and a source with a file-scope `using namespace` comes
# last in its unit. Each case writes small sources and groups them.
cmake_minimum_required(VERSION 3.25)
if(NOT DEFINED UNITY_GROUPS)
  set(UNITY_GROUPS ${SOURCE_DIR}/cmake/UnityGroups.cmake)
endif()
include(${UNITY_GROUPS})

set(_failures "")

# expect_groups(CASE EXPECTED A_TEXT B_TEXT): EXPECTED is "together",
# "apart" or "b-first" (together, the second source included first).
function(expect_groups CASE EXPECTED A_TEXT B_TEXT)
  set(_dir ${SCRATCH}/${CASE})
  file(REMOVE_RECURSE ${_dir})
  file(MAKE_DIRECTORY ${_dir})
  file(WRITE ${_dir}/a.cpp "${A_TEXT}\n")
  file(WRITE ${_dir}/b.cpp "${B_TEXT}\n")
  survey_unity_groups(_groups 16 ${_dir}/a.cpp ${_dir}/b.cpp)
  list(LENGTH _groups _count)
  if(_count EQUAL 1)
    if(_groups STREQUAL "${_dir}/a.cpp*${_dir}/b.cpp")
      set(_got together)
    else()
      set(_got b-first)
    endif()
  else()
    set(_got apart)
  endif()
  if(NOT _got STREQUAL EXPECTED)
    set(_failures "${_failures}  ${CASE}: ${_got}, expected ${EXPECTED}\n" PARENT_SCOPE)
  endif()
endfunction()

# Same-named helpers of other parameters would overload silently.
expect_groups(overloads apart
  "static int Helper(int V) { return V; }"
  "namespace {\ndouble Helper(double V) { return V; }\n}")
expect_groups(types apart "struct TCall {\n  int D;\n};" "namespace {\n\nstruct TCall {\n  long D;\n};\n}")
expect_groups(enums apart "enum class TKind { A };" "enum TKind : int { B };")
expect_groups(constants apart "constexpr double Pi = 3.14159;" "static const double Pi = 3.1416;")
expect_groups(macros apart "#define STEP 1" "#  define STEP 2")
expect_groups(aliases apart "using TIndex = int;" "typedef long TIndex;")
# A file-local class would hide the class whose members the other defines.
expect_groups(local_class_and_members apart
  "struct TRegistry {\n  int Count;\n};"
  "void TRegistry::Clear() {\n}\nint TRegistry::Size() const {\n  return 0;\n}")
expect_groups(two_using_namespace apart "using namespace gdi;" "using namespace gdiplus;")
# Declarations, calls and members of one class meet harmlessly.
expect_groups(declarations together
  "class TCanvas;\nint Shared(int V);\nstruct TPoint;"
  "class TCanvas;\nint Shared(int V);  // defined elsewhere\nstruct TPoint;")
expect_groups(members_of_one_class together
  "void TGrid::Paint() {\n}\nTGrid::TGrid() {\n}"
  "void TGrid::Sort() {\n}\nTGrid::~TGrid() {\n}")
expect_groups(distinct_helpers together
  "static int One() { return 1; }\nconstexpr int OneStep = 1;"
  "static int Two() { return 2; }\nconstexpr int TwoStep = 2;")
expect_groups(macro_calls together "SURVEY_CLASS(TGrid)\nREGISTER(TGrid);" "SURVEY_CLASS(TGrid)")
# A using-directive reaches only the sources after it.
expect_groups(using_namespace_last b-first "using namespace gdi;\nstatic int A1() { return 1; }"
  "static int B1() { return 2; }")

# A group holds at most the batch size.
set(_dir ${SCRATCH}/batch)
file(REMOVE_RECURSE ${_dir})
file(MAKE_DIRECTORY ${_dir})
set(_sources "")
foreach(_i RANGE 1 5)
  file(WRITE ${_dir}/s${_i}.cpp "static int Helper${_i}() { return ${_i}; }\n")
  list(APPEND _sources ${_dir}/s${_i}.cpp)
endforeach()
survey_unity_groups(_groups 2 ${_sources})
if(NOT _groups STREQUAL "${_dir}/s1.cpp*${_dir}/s2.cpp;${_dir}/s3.cpp*${_dir}/s4.cpp;${_dir}/s5.cpp")
  string(APPEND _failures "  batch: ${_groups}\n")
endif()

if(_failures)
  message(FATAL_ERROR "Unity groups:\n${_failures}")
endif()
message(STATUS "Unity groups: every case as expected")
