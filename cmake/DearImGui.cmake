# Dear ImGui as tallowmere::imgui. Natively, Debian's libimgui-dev (1.86,
# built against Debian's stb); with IMGUI_SOURCE_DIR, compiled from source,
# which is how the Windows module gets the version the real host runs.
set(IMGUI_SOURCE_DIR "" CACHE PATH "Dear ImGui sources to compile instead of the system library")

if(IMGUI_SOURCE_DIR)
  include(imgui_from_source)
  tallowmere_add_imgui_from_source(tallowmere_imgui "${IMGUI_SOURCE_DIR}")
  add_library(tallowmere::imgui ALIAS tallowmere_imgui)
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
