# Which SDK the plugin is built against in CMake: always the stand-in in sdk/,
# whose wrappers the simulated host serves, for every build here (Linux, the
# sanitizers, the fuzzers, mingw-w64 under Wine).
#
# The host's own SDK is for the library players install, which only MSVC can
# link against its pluginsdk.lib: Tallowmere.sln builds that (docs/windows-build.md), and scripts/check-host-sdk.sh checks the
# sources against that SDK on Linux.
#
# Sets TALLOWMERE_SDK_INCLUDE_DIRS, TALLOWMERE_SDK_SYSTEM_INCLUDE_DIRS,
# TALLOWMERE_SDK_SOURCES (compiled into the module) and TALLOWMERE_SDK_LIBRARIES.
include_guard(GLOBAL)

if(BAKKESMOD_SDK_DIR)
  message(FATAL_ERROR "CMake builds against the stand-in SDK in sdk/ only. The library players "
          "install is built by Tallowmere.sln with MSBuild (/p:BakkesModPath=<the folder holding "
          "bakkesmodsdk>); scripts/check-host-sdk.sh <SDK> checks the sources against the host's SDK.")
endif()

set(TALLOWMERE_SDK_INCLUDE_DIRS "${PROJECT_SOURCE_DIR}/sdk")
set(TALLOWMERE_SDK_SYSTEM_INCLUDE_DIRS "")
set(TALLOWMERE_SDK_SOURCES "${PROJECT_SOURCE_DIR}/sdk/bakkesmod_plugin.cpp")
set(TALLOWMERE_SDK_LIBRARIES "")
