# Dear ImGui as tallowmere::imgui. Natively, Debian's libimgui-dev (1.86,
# built against Debian's stb); with IMGUI_SOURCE_DIR, compiled from source,
# which is how the Windows module gets the version the real host runs.
set(IMGUI_SOURCE_DIR "" CACHE PATH "Dear ImGui sources to compile instead of the system library")

if(IMGUI_SOURCE_DIR)
  include(imgui_from_source)
  tallowmere_add_imgui_from_source(tallowmere_imgui "${IMGUI_SOURCE_DIR}")
  add_library(tallowmere::imgui ALIAS tallowmere_imgui)
elseif(WIN32)
  message(FATAL_ERROR "A Windows build compiles Dear ImGui from source: pass "
          "-DIMGUI_SOURCE_DIR=<tree> (scripts/fetch-imgui-source.sh fetches Debian's, the "
          "windows preset uses .cache/imgui-src/current; a build for players needs 1.75)")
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
endif()
