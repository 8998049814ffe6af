# Cross build for 64-bit Windows with Debian's mingw-w64 GCC; the windows
# preset uses it (cmake --workflow --preset windows), or by hand:
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake
#         -DIMGUI_SOURCE_DIR=$(scripts/fetch-imgui-source.sh)
#
# Thread model: the "-posix" compilers. With GCC 12 the win32 thread model
# has no std::thread, std::mutex, std::condition_variable or std::future at
# all (that support arrived in GCC 13). std::shared_ptr and std::atomic work
# with either model (same lock-free _S_atomic policy), but the posix one
# gives the full <thread>/<mutex> surface. Its cost is a dependency on
# winpthread, which is linked statically below so nothing but Windows system
# DLLs has to sit next to the plugin.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TALLOWMERE_MINGW_TRIPLE x86_64-w64-mingw32)

find_program(CMAKE_C_COMPILER NAMES ${TALLOWMERE_MINGW_TRIPLE}-gcc-posix REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${TALLOWMERE_MINGW_TRIPLE}-g++-posix REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${TALLOWMERE_MINGW_TRIPLE}-windres)
find_program(CMAKE_AR NAMES ${TALLOWMERE_MINGW_TRIPLE}-ar)
find_program(CMAKE_RANLIB NAMES ${TALLOWMERE_MINGW_TRIPLE}-ranlib)
find_program(CMAKE_OBJDUMP NAMES ${TALLOWMERE_MINGW_TRIPLE}-objdump)

# Libraries, headers and packages come from the mingw sysroot only, never
# from the Linux host; programs (code generators, test helpers) run on the
# build machine and come from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${TALLOWMERE_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static C and C++ runtimes: the game loads the DLL from its own folder and
# will not find libstdc++-6.dll, libgcc_s_seh-1.dll or libwinpthread-1.dll.
# -static-libgcc/-static-libstdc++ alone are not enough with the posix
# compilers: the driver appends -lpthread, which resolves to the winpthread
# import library unless the link is -static. -static is safe for DLLs too:
# system libraries (kernel32, msvcrt, user32, ...) only exist as import
# libraries, so they stay DLL imports.
set(_tallowmere_static_runtime "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${_tallowmere_static_runtime}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${_tallowmere_static_runtime}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${_tallowmere_static_runtime}")
unset(_tallowmere_static_runtime)

# Lets ctest (and add_custom_command using the target file) run the .exe
# tests under Wine without a display.
get_filename_component(_tallowmere_repo_root "${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR "${_tallowmere_repo_root}/scripts/wine-run.sh")
unset(_tallowmere_repo_root)
