# Dear ImGui as tallowmere::imgui, and its OpenGL2 back-end (which the
# simulated host draws pictures with) as tallowmere::imgui_opengl2.
#
# Natively, Debian's libimgui-dev (1.86, built against Debian's stb). With a
# source tree, compiled from it: IMGUI_SOURCE_DIR names one, or the first
# present of TALLOWMERE_IMGUI_SOURCE_CANDIDATES is taken (the windows and
# imgui175 presets list the official 1.75 release in ../shared first). The
# build says which version it compiled and from where.
#
# The library players install is compiled with the host's own Dear ImGui (the
# SDK's imgui_bm) by Tallowmere.sln, not here.
set(IMGUI_SOURCE_DIR "" CACHE PATH "Dear ImGui sources to compile instead of the system library")
set(TALLOWMERE_IMGUI_SOURCE_CANDIDATES "" CACHE STRING
    "Dear ImGui source trees to try in order when IMGUI_SOURCE_DIR is empty")
set(_tallowmere_imgui_tree "${IMGUI_SOURCE_DIR}")
if(NOT _tallowmere_imgui_tree)
  foreach(candidate IN LISTS TALLOWMERE_IMGUI_SOURCE_CANDIDATES)
    if(EXISTS "${candidate}/imgui.h")
      set(_tallowmere_imgui_tree "${candidate}")
      break()
    endif()
    message(STATUS "Dear ImGui: no tree at ${candidate}")
  endforeach()
endif()

# Which tree this build compiled (empty: the system library), for another
# build that must be on the same one (tests/windows/CMakeLists.txt).
set(TALLOWMERE_IMGUI_TREE "${_tallowmere_imgui_tree}" CACHE INTERNAL "")

if(_tallowmere_imgui_tree)
  include(imgui_from_source)
  tallowmere_add_imgui_from_source(tallowmere_imgui "${_tallowmere_imgui_tree}")
  add_library(tallowmere::imgui ALIAS tallowmere_imgui)

  # The OpenGL2 back-end of the same tree: backends/ from 1.80 on, examples/
  # before. The host includes it as <backends/imgui_impl_opengl2.h>, so an
  # older tree's header is offered under that name from the build folder.
  foreach(folder backends examples)
    if(EXISTS "${_tallowmere_imgui_tree}/${folder}/imgui_impl_opengl2.cpp")
      set(_tallowmere_gl2 "${_tallowmere_imgui_tree}/${folder}")
      break()
    endif()
  endforeach()
  if(_tallowmere_gl2 AND NOT WIN32)
    set(_tallowmere_gl2_include "${CMAKE_BINARY_DIR}/imgui-backend-include")
    configure_file("${_tallowmere_gl2}/imgui_impl_opengl2.h"
                   "${_tallowmere_gl2_include}/backends/imgui_impl_opengl2.h" COPYONLY)
    add_library(tallowmere_imgui_opengl2 STATIC EXCLUDE_FROM_ALL
                "${_tallowmere_gl2}/imgui_impl_opengl2.cpp")
    target_include_directories(tallowmere_imgui_opengl2 SYSTEM PUBLIC "${_tallowmere_gl2_include}")
    target_link_libraries(tallowmere_imgui_opengl2 PUBLIC tallowmere_imgui)
    set_target_properties(tallowmere_imgui_opengl2 PROPERTIES POSITION_INDEPENDENT_CODE ON)
    if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
      target_compile_options(tallowmere_imgui_opengl2 PRIVATE -w)
    endif()
    add_library(tallowmere::imgui_opengl2 ALIAS tallowmere_imgui_opengl2)
  endif()
elseif(EMSCRIPTEN)
  message(FATAL_ERROR "The preview page compiles Dear ImGui 1.75 from source, and none of "
          "'${TALLOWMERE_IMGUI_SOURCE_CANDIDATES}' holds it (scripts/fetch-imgui-175.sh fetches "
          "the official release into .cache/imgui-1.75)")
elseif(WIN32)
  message(FATAL_ERROR "A Windows build compiles Dear ImGui from source: pass "
          "-DIMGUI_SOURCE_DIR=<tree> (scripts/fetch-imgui-source.sh fetches Debian's; the "
          "windows preset takes ../shared/third_party/imgui-1.75 or .cache/imgui-src/current)")
else()
  find_path(IMGUI_INCLUDE_DIR imgui.h PATH_SUFFIXES imgui REQUIRED)
  find_library(IMGUI_LIBRARY NAMES libimgui.a imgui REQUIRED)
  find_library(STB_LIBRARY NAMES stb REQUIRED)
  file(STRINGS "${IMGUI_INCLUDE_DIR}/imgui.h" _imgui_version_line
       REGEX "^#define IMGUI_VERSION +\"")
  string(REGEX MATCH "\"([^\"]+)\"" _ "${_imgui_version_line}")
  set(TALLOWMERE_IMGUI_VERSION "${CMAKE_MATCH_1}")
  message(STATUS "Dear ImGui ${TALLOWMERE_IMGUI_VERSION} from ${IMGUI_LIBRARY}")
  add_library(tallowmere::imgui INTERFACE IMPORTED)
  target_include_directories(tallowmere::imgui SYSTEM INTERFACE "${IMGUI_INCLUDE_DIR}")
  target_link_libraries(tallowmere::imgui INTERFACE "${IMGUI_LIBRARY}" "${STB_LIBRARY}" m)
  # Debian's library carries its back-ends.
  add_library(tallowmere::imgui_opengl2 INTERFACE IMPORTED)
  target_link_libraries(tallowmere::imgui_opengl2 INTERFACE tallowmere::imgui)
endif()
