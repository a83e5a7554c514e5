# The libraries are compiled in unity groups: a group's sources are included
# by one generated source and compiled as one unit, so that the headers they
# share (the standard library, the platform's Graphics.h and Controls.h, Qt
# inside platform/) are parsed, and their inline functions and templates
# compiled, once per group instead of once per source. This roughly halves the
# processor time of a cold build.
#
# Unlike the test programs (fixed batches, names unique in the whole program),
# a library's groups are formed at configure time from what each source keeps
# at file scope: a source joins the first group that defines none of its
# file-scope names (functions, types, constants, aliases, macros), so two
# helpers of the same name in different sources never meet. The generated
# sources include each source by its path from the source root, so a clean
# clone elsewhere produces the same units and ccache hits across clones.
# Before each group's compile, cmake/CheckUnityNames.cmake checks its sources
# again: a name added since configuring that now clashes fails the build with
# a hint to configure again (which forms the groups anew).
#
# SURVEY_LIBRARY_UNITY_BATCH caps the sources of a group; 0 compiles each
# source alone (quicker when editing one source of a library over and over).
set(SURVEY_LIBRARY_UNITY_BATCH 16 CACHE STRING
    "Library sources compiled as one unit at most (0: each alone)")

# _survey_file_scope_names(FILE DEFINED USED): the names FILE defines at file
# scope (definitions start in the first column, as the code is written), and
# the classes whose members it defines (a file-local class of that name in
# the same unit would hide the one the members belong to). Near misses only
# make groups a little smaller; a name missed that clashes stops the compiler
# or the check before the compile.
function(_survey_file_scope_names FILE DEFINED USED)
  file(STRINGS "${FILE}" _lines REGEX
    "^(using namespace |#[ \t]*define[ \t]|(static |inline |constexpr |const |thread_local )*(struct|class|union|enum)[ \t]|using [A-Za-z_][A-Za-z0-9_]* *=|typedef |(static|inline|constexpr|const|thread_local) |([^(=]*[ *&])?[A-Za-z_][A-Za-z0-9_]*::~?[A-Za-z_][A-Za-z0-9_]*\\(|:*[A-Za-z_].*[ *&][A-Za-z_][A-Za-z0-9_]*\\()")
  set(_names "")
  set(_classes "")
  foreach(_line IN LISTS _lines)
    set(_name "")
    set(_class "")
    if(_line MATCHES "^using namespace ")
      # Reaches every source after it in the unit: such a source comes last,
      # one to a group (a name no source defines stands for it).
      set(_name "using namespace")
    elseif(_line MATCHES "^#[ \t]*define[ \t]+([A-Za-z_][A-Za-z0-9_]*)")
      set(_name "${CMAKE_MATCH_1}")
    elseif(_line MATCHES "^using ([A-Za-z_][A-Za-z0-9_]*) *=")
      set(_name "${CMAKE_MATCH_1}")
    elseif(_line MATCHES "^typedef .*[ *&]([A-Za-z_][A-Za-z0-9_]*) *;")
      set(_name "${CMAKE_MATCH_1}")
    elseif(_line MATCHES "^(static |inline |constexpr |const |thread_local )*(struct|class|union|enum)[ \t]+(class[ \t]+|struct[ \t]+)?([A-Za-z_][A-Za-z0-9_]*)")
      set(_name "${CMAKE_MATCH_4}")
      if(NOT _line MATCHES "{" AND _line MATCHES ";[ \t]*(//.*)?$")  # a declaration only
        set(_name "")
      endif()
    elseif(_line MATCHES "^(return|else|namespace|using|template|typedef|static_assert|friend)[ (<{]")
    elseif(_line MATCHES "^(static |inline |constexpr |const |thread_local )+[^=(;{]*[ *&]([A-Za-z_][A-Za-z0-9_]*) *(=|\\[|\\{|;)")
      # A variable or constant.
      set(_name "${CMAKE_MATCH_2}")
    elseif(_line MATCHES ";[ \t]*(//.*)?$")
      # A declaration of a function defined elsewhere.
    elseif(_line MATCHES "^([^(=]*[ *&])?([A-Za-z_][A-Za-z0-9_]*)::~?[A-Za-z_][A-Za-z0-9_]*\\(")
      set(_class "${CMAKE_MATCH_2}")
    elseif(_line MATCHES "^([^(=]*[ *&])?([A-Za-z_][A-Za-z0-9_]*)\\(")
      if(CMAKE_MATCH_1)  # else a macro call such as SURVEY_CLASS(...)
        set(_name "${CMAKE_MATCH_2}")
      endif()
    endif()
    if(NOT _name STREQUAL "" AND NOT _name IN_LIST _names)
      list(APPEND _names "${_name}")
    endif()
    if(NOT _class STREQUAL "" AND NOT _class IN_LIST _classes)
      list(APPEND _classes "${_class}")
    endif()
  endforeach()
  set(${DEFINED} "${_names}" PARENT_SCOPE)
  set(${USED} "${_classes}" PARENT_SCOPE)
endfunction()

# survey_unity_groups(OUT BATCH SOURCES...): the sources in groups of BATCH at
# most, each group one element of OUT, its sources joined by "*" in the order
# the unit includes them.
function(survey_unity_groups OUT BATCH)
  set(_sources ${ARGN})
  # First fit, in the sorted order of the sources: a source joins the first
  # group where none of the names it defines is defined or used, and none of
  # the names it uses is defined.
  set(_count 0)
  foreach(_source IN LISTS _sources)
    _survey_file_scope_names("${_source}" _names _classes)
    set(_last_${_source} FALSE)
    if("using namespace" IN_LIST _names)
      set(_last_${_source} TRUE)
    endif()
    set(_keys "")
    foreach(_name IN LISTS _names)
      string(MAKE_C_IDENTIFIER "${_name}" _key)
      list(APPEND _keys ${_key})
    endforeach()
    set(_used_keys "")
    foreach(_name IN LISTS _classes)
      string(MAKE_C_IDENTIFIER "${_name}" _key)
      list(APPEND _used_keys ${_key})
    endforeach()
    set(_chosen -1)
    set(_group 0)
    while(_group LESS _count)
      list(LENGTH _files_${_group} _size)
      if(_size LESS BATCH)
        set(_free TRUE)
        foreach(_key IN LISTS _keys)
          if(DEFINED _taken_${_group}_${_key} OR DEFINED _used_${_group}_${_key})
            set(_free FALSE)
            break()
          endif()
        endforeach()
        foreach(_key IN LISTS _used_keys)
          if(DEFINED _taken_${_group}_${_key})
            set(_free FALSE)
            break()
          endif()
        endforeach()
        if(_free)
          set(_chosen ${_group})
          break()
        endif()
      endif()
      math(EXPR _group "${_group} + 1")
    endwhile()
    if(_chosen EQUAL -1)
      set(_chosen ${_count})
      set(_files_${_chosen} "")
      math(EXPR _count "${_count} + 1")
    endif()
    list(APPEND _files_${_chosen} "${_source}")
    foreach(_key IN LISTS _keys)
      set(_taken_${_chosen}_${_key} TRUE)
    endforeach()
    foreach(_key IN LISTS _used_keys)
      set(_used_${_chosen}_${_key} TRUE)
    endforeach()
  endforeach()

  set(_groups "")
  set(_group 0)
  while(_group LESS _count)
    set(_first "")
    set(_last "")
    foreach(_source IN LISTS _files_${_group})
      if(_last_${_source})
        list(APPEND _last ${_source})
      else()
        list(APPEND _first ${_source})
      endif()
    endforeach()
    list(JOIN _first "*" _first)
    list(JOIN _last "*" _last)
    if(_first AND _last)
      list(APPEND _groups "${_first}*${_last}")
    else()
      list(APPEND _groups "${_first}${_last}")
    endif()
    math(EXPR _group "${_group} + 1")
  endwhile()
  set(${OUT} "${_groups}" PARENT_SCOPE)
endfunction()

# survey_target_sources_grouped(TARGET SOURCES...): adds the sources to TARGET,
# compiled in unity groups (or each alone when SURVEY_LIBRARY_UNITY_BATCH is 0).
function(survey_target_sources_grouped TARGET)
  set(_sources ${ARGN})
  if(NOT SURVEY_LIBRARY_UNITY_BATCH GREATER 1)
    target_sources(${TARGET} PRIVATE ${_sources})
    return()
  endif()
  # A source whose headers cannot meet another's in one unit (two unscoped
  # enumerations of the same names, say) is marked SKIP_UNITY_BUILD_INCLUSION
  # in its folder's CMakeLists.txt and compiled alone.
  set(_grouped "")
  foreach(_source IN LISTS _sources)
    get_source_file_property(_skip ${_source} SKIP_UNITY_BUILD_INCLUSION)
    if(_skip)
      target_sources(${TARGET} PRIVATE ${_source})
    else()
      list(APPEND _grouped ${_source})
    endif()
  endforeach()
  survey_unity_groups(_groups ${SURVEY_LIBRARY_UNITY_BATCH} ${_grouped})

  set(_dir ${CMAKE_CURRENT_BINARY_DIR}/${TARGET}_unity)
  file(MAKE_DIRECTORY ${_dir})
  set(_stamps "")
  set(_group 0)
  foreach(_joined IN LISTS _groups)
    string(REPLACE "*" ";" _files "${_joined}")
    list(LENGTH _files _size)
    if(_size EQUAL 1)
      target_sources(${TARGET} PRIVATE ${_files})
    else()
      set(_text "// Generated by CMake (cmake/UnityGroups.cmake): one unit of ${TARGET}.\n")
      foreach(_source IN LISTS _files)
        file(RELATIVE_PATH _relative ${PROJECT_SOURCE_DIR} ${_source})
        string(APPEND _text "#include \"${_relative}\"\n")
      endforeach()
      set(_unit ${_dir}/unity_${_group}.cpp)
      # Written only when it changes, so that configuring again rebuilds nothing.
      file(WRITE ${_unit}.new "${_text}")
      file(COPY_FILE ${_unit}.new ${_unit} ONLY_IF_DIFFERENT)
      file(REMOVE ${_unit}.new)
      # The sources stay in the target (for editors), compiled through the unit.
      target_sources(${TARGET} PRIVATE ${_unit} ${_files})
      set_source_files_properties(${_files} PROPERTIES HEADER_FILE_ONLY ON)
      set(_stamp ${_dir}/unity_${_group}.names)
      add_custom_command(OUTPUT ${_stamp}
        COMMAND ${CMAKE_COMMAND} -DTARGET=${TARGET} "-DSOURCES=${_joined}" -DSTAMP=${_stamp} -DGROUPED=ON
                -P ${PROJECT_SOURCE_DIR}/cmake/CheckUnityNames.cmake
        DEPENDS ${_files} ${PROJECT_SOURCE_DIR}/cmake/CheckUnityNames.cmake
        COMMENT "Checking the file-local names of ${TARGET}'s unit ${_group}" VERBATIM)
      list(APPEND _stamps ${_stamp})
    endif()
    math(EXPR _group "${_group} + 1")
  endforeach()
  if(_stamps)
    add_custom_target(${TARGET}_unity_names DEPENDS ${_stamps})
    add_dependencies(${TARGET} ${TARGET}_unity_names)
    # GCC takes an included source for a header and warns that a type in the
    # anonymous namespace could be seen twice; each source is in one unit.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${TARGET} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()
