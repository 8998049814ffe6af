# Compiling less for the simulated host, its program, the tests and the fuzz
# harness: every configuration of the test command compiles them again (ci,
# asan, tsan, fuzz, windows), and most of each file's time went into
# parsing the same headers (GoogleTest, Dear ImGui, the standard library)
# and instantiating the same templates.
#
#   tallowmere_compile_less(<target> [GTEST] [NO_UNITY])
#
# gives <target> precompiled headers (the standard library and Dear ImGui,
# and GoogleTest with GTEST) and a unity build: its sources compiled a few at
# a time as one file. A source with compile options of its own is left out
# of both, and one that includes <windows.h> out of the unity build (its
# macros, min and max among them, would reach the sources after it). NO_UNITY
# keeps one compile per source.
#
# The plugin's own sources (tallowmere_core, the module) get neither: the
# Visual Studio project compiles them one by one without our headers, so a
# missing #include there must fail here too.
include_guard(GLOBAL)

option(TALLOWMERE_PRECOMPILED_HEADERS
       "Precompiled headers for the simulated host, the tests and the fuzz harness" ON)
option(TALLOWMERE_UNITY_BUILD
       "Unity builds of the simulated host, the tests and the fuzz harness" ON)

set(_tallowmere_pch_headers
  <algorithm> <cstdint> <cstdio> <cstdlib> <cstring> <filesystem> <fstream> <functional>
  <map> <memory> <optional> <set> <sstream> <string> <string_view> <utility> <variant>
  <vector> <imgui.h>)

function(tallowmere_compile_less target)
  cmake_parse_arguments(arg "GTEST;NO_UNITY" "" "" ${ARGN})
  # Sources with options of their own (other sanitizer flags, say) cannot
  # share a precompiled header or a unity file with the rest.
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    get_source_file_property(own_options "${source}" COMPILE_OPTIONS)
    if(own_options)
      set_source_files_properties("${source}" PROPERTIES
        SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
    get_filename_component(path "${source}" ABSOLUTE)
    if(EXISTS "${path}" AND NOT IS_DIRECTORY "${path}")
      file(STRINGS "${path}" windows_header REGEX "#[ \t]*include[ \t]*<windows\.h>")
      if(windows_header)
        set_source_files_properties("${source}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endif()
  endforeach()
  if(TALLOWMERE_PRECOMPILED_HEADERS)
    set(headers ${_tallowmere_pch_headers})
    if(arg_GTEST)
      list(APPEND headers <gtest/gtest.h>)
    endif()
    target_precompile_headers(${target} PRIVATE ${headers})
  endif()
  if(TALLOWMERE_UNITY_BUILD AND NOT arg_NO_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    # GCC takes each source a unity file includes for a header, and warns
    # that a test fixture in the source's anonymous namespace is the base of
    # a test class outside it. Compiled alone, as it is written, the source
    # is its own main file and the warning does not apply.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()
