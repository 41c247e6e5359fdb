# Collects the sources of a folder tree, so that a new class is one new file pair and
# nothing else.
function(quib_collect_sources out_var)
  set(files)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(APPEND files ${found})
  endforeach()
  set(${out_var} ${files} PARENT_SCOPE)
endfunction()

# Compile options for code whose float results are fixed to the bit (the one-knob engine and
# the tests that check it): no fused multiply-add, no fast-math.
set(QUIB_EXACT_FLOAT_OPTIONS -ffp-contract=off -fno-fast-math)

# Unity builds: a target's sources compile in groups, each group as one source, so the headers
# and templates that every source includes are compiled once per group instead of once per
# source. A source joins a group by a hash of its path, not by its place in the list: a new
# file meets only the sources of its own group and moves no other file. Doubling a target's
# group count only splits groups, so no two sources meet that did not meet before.
# Names at file scope (an anonymous namespace's too) must differ within a group. When a new
# or changed source collides with another one ("redefinition of ..."), rename the name where
# that is a one-line change, or leave the source out of its group. Two helpers with one name
# but other parameters collide silently (a call may pick the other file's helper): give each
# file's helpers names of their own. To leave a source out:
#   set_source_files_properties(path/FooTests.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# next to the target's other exclusions. Sources with compile options of their own always
# build alone. -DQUIB_UNITY_BUILD=OFF builds every source alone.
option(QUIB_UNITY_BUILD "Compile each target's sources in groups (CMake's unity build)" ON)
function(quib_unity_build target groups)
  if(NOT QUIB_UNITY_BUILD)
    return()
  endif()
  math(EXPR low_bits "${groups} & (${groups} - 1)")
  if(groups LESS 1 OR NOT low_bits EQUAL 0)
    message(FATAL_ERROR "quib_unity_build(${target}): the group count must be a power of two, not ${groups}")
  endif()
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} OUTPUT_VARIABLE absolute)
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${absolute})
    string(MD5 hash "${relative}")
    string(SUBSTRING "${hash}" 0 6 prefix)
    math(EXPR group "0x${prefix} % ${groups}")
    set_source_files_properties(${source} PROPERTIES UNITY_GROUP "group${group}")
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # A class (a test fixture, say) names a type from its source's anonymous namespace, which GCC
  # finds suspect once that source is included into another.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction()
