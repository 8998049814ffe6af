# Which SDK the plugin is built against.
#
# By default the stand-in in sdk/, whose wrappers the simulated host serves:
# what every test here runs. With BAKKESMOD_SDK_DIR, the host's own SDK, as the
# host installs it (%APPDATA%/bakkesmod/bakkesmod/bakkesmodsdk) or as its
# repository holds it: its include/ and lib/pluginsdk.lib, with hostsdk/ for
# the plugin's names. That is the library players install; only MSVC can link
# it, and there is no simulated host or test to build with it.
#
# Sets TALLOWMERE_SDK_INCLUDE_DIRS, TALLOWMERE_SDK_SYSTEM_INCLUDE_DIRS,
# TALLOWMERE_SDK_SOURCES (compiled into the module) and TALLOWMERE_SDK_LIBRARIES.
include_guard(GLOBAL)

set(BAKKESMOD_SDK_DIR "" CACHE PATH
    "The host's own SDK (include/, lib/pluginsdk.lib); empty builds against the stand-in in sdk/")

if(NOT BAKKESMOD_SDK_DIR)
  set(TALLOWMERE_SDK_INCLUDE_DIRS "${PROJECT_SOURCE_DIR}/sdk")
  set(TALLOWMERE_SDK_SYSTEM_INCLUDE_DIRS "")
  set(TALLOWMERE_SDK_SOURCES "${PROJECT_SOURCE_DIR}/sdk/bakkesmod_plugin.cpp")
  set(TALLOWMERE_SDK_LIBRARIES "")
  message(STATUS "Host SDK: the stand-in in ${PROJECT_SOURCE_DIR}/sdk")
  return()
endif()

file(TO_CMAKE_PATH "${BAKKESMOD_SDK_DIR}" _tallowmere_sdk)
foreach(required include/bakkesmod/plugin/bakkesmodplugin.h lib/pluginsdk.lib)
  if(NOT EXISTS "${_tallowmere_sdk}/${required}")
    message(FATAL_ERROR "BAKKESMOD_SDK_DIR=${_tallowmere_sdk} has no ${required}: point it at "
            "the host's SDK (the host installs it in %APPDATA%/bakkesmod/bakkesmod/bakkesmodsdk; "
            "https://github.com/bakkesmodorg/BakkesModSDK holds the same)")
  endif()
endforeach()
if(TALLOWMERE_BUILD_HOST OR TALLOWMERE_BUILD_TESTS OR TALLOWMERE_BUILD_BENCH OR TALLOWMERE_FUZZ)
  message(FATAL_ERROR "The simulated host, the tests, the benchmarks and the fuzzers run the "
          "plugin against the stand-in SDK: with BAKKESMOD_SDK_DIR set, turn "
          "TALLOWMERE_BUILD_HOST and TALLOWMERE_BUILD_TESTS off (the msvc preset does)")
endif()

set(TALLOWMERE_SDK_INCLUDE_DIRS "${PROJECT_SOURCE_DIR}/hostsdk")
set(TALLOWMERE_SDK_SYSTEM_INCLUDE_DIRS "${_tallowmere_sdk}/include")
# The base class and every wrapper come from the host's pluginsdk library.
set(TALLOWMERE_SDK_SOURCES "")
set(TALLOWMERE_SDK_LIBRARIES "${_tallowmere_sdk}/lib/pluginsdk.lib")
message(STATUS "Host SDK: ${_tallowmere_sdk} (include/, lib/pluginsdk.lib)")

# The host's Dear ImGui, unless a tree is named: the SDK's imgui_bm.zip,
# unpacked into the build folder.
if(NOT IMGUI_SOURCE_DIR)
  set(_tallowmere_imgui_zip "${_tallowmere_sdk}/imgui_bm.zip")
  if(NOT EXISTS "${_tallowmere_imgui_zip}")
    message(FATAL_ERROR "${_tallowmere_sdk} has no imgui_bm.zip, the host's Dear ImGui: take the "
            "SDK from its repository, or pass -DIMGUI_SOURCE_DIR=<the host's Dear ImGui tree>")
  endif()
  set(_tallowmere_imgui_bm "${CMAKE_BINARY_DIR}/imgui_bm")
  if(NOT EXISTS "${_tallowmere_imgui_bm}/imgui/imgui.h")
    file(ARCHIVE_EXTRACT INPUT "${_tallowmere_imgui_zip}" DESTINATION "${_tallowmere_imgui_bm}")
  endif()
  set(IMGUI_SOURCE_DIR "${_tallowmere_imgui_bm}/imgui" CACHE PATH "" FORCE)
  message(STATUS "Dear ImGui: the host's, unpacked from ${_tallowmere_imgui_zip}")
endif()
