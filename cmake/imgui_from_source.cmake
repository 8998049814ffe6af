# tallowmere_add_imgui_from_source(<target> <source dir> [WITH_DEMO])
#
# Builds Dear ImGui's core as a static library <target> from an unpacked
# source tree (e.g. the one scripts/fetch-imgui-source.sh prints). Used for
# the Windows cross build, where the distribution's libimgui cannot be
# linked, and works the same natively.
#
# The plugin carries its own private copy of ImGui but draws into a context
# the host created with the host's copy, so the two copies must agree on every
# struct layout. Hence:
#   * no IMGUI_* configuration macros are set here: anything that changes
#     imconfig-level options can change ImGuiIO/ImGuiContext layouts;
#   * the version is reported, and anything but 1.75 (what the host runs)
#     is flagged, since a player-facing build against another version would
#     corrupt the host's context.
#
# Sets <target>_IMGUI_VERSION and TALLOWMERE_IMGUI_VERSION in the caller's
# scope (the latter as the system-library path in DearImGui.cmake does) and
# the IMGUI_VERSION property on <target>.
include_guard(GLOBAL)

set(TALLOWMERE_IMGUI_HOST_VERSION "1.75" CACHE STRING
    "Dear ImGui version the game host is built with; the plugin must match it")

function(tallowmere_add_imgui_from_source target src_dir)
    cmake_parse_arguments(PARSE_ARGV 2 arg "WITH_DEMO" "" "")
    if(arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "tallowmere_add_imgui_from_source: unexpected arguments: ${arg_UNPARSED_ARGUMENTS}")
    endif()

    get_filename_component(src_dir "${src_dir}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    foreach(required imgui.h imgui.cpp imgui_draw.cpp imgui_widgets.cpp)
        if(NOT EXISTS "${src_dir}/${required}")
            message(FATAL_ERROR "Dear ImGui source dir '${src_dir}' has no ${required} "
                                "(run scripts/fetch-imgui-source.sh and pass the directory it prints)")
        endif()
    endforeach()

    file(STRINGS "${src_dir}/imgui.h" version_line
         REGEX "^#define[ \t]+IMGUI_VERSION[ \t]+\"[^\"]*\"")
    if(NOT version_line MATCHES "\"([^\"]*)\"")
        message(FATAL_ERROR "cannot read IMGUI_VERSION from ${src_dir}/imgui.h")
    endif()
    set(version "${CMAKE_MATCH_1}")
    # The real tree, not the .cache/imgui-src/current link the preset names.
    file(REAL_PATH "${src_dir}" real_src_dir)
    message(STATUS "Dear ImGui ${version}, compiled from ${real_src_dir}")
    if(NOT version STREQUAL TALLOWMERE_IMGUI_HOST_VERSION)
        message(WARNING
            "Dear ImGui ${version} is not the host's ${TALLOWMERE_IMGUI_HOST_VERSION}: "
            "the plugin shares the host's ImGuiContext, so a build for players must "
            "use ${TALLOWMERE_IMGUI_HOST_VERSION} sources. Fine for local testing only.")
    endif()

    set(sources imgui.cpp imgui_draw.cpp imgui_widgets.cpp)
    # imgui_tables.cpp only exists from 1.80 on.
    if(EXISTS "${src_dir}/imgui_tables.cpp")
        list(APPEND sources imgui_tables.cpp)
    endif()
    # The demo is ~8k lines the plugin never shows; only on request.
    if(arg_WITH_DEMO)
        list(APPEND sources imgui_demo.cpp)
    endif()
    list(TRANSFORM sources PREPEND "${src_dir}/")

    # imgui's bundled, imgui-patched stb headers. Debian's "+ds" repack keeps
    # them (it only strips examples/libs and misc/fonts, and its own build
    # swaps in libstb instead), but a trimmed tree may lack them. Linking a
    # system libstb is no option for the Windows build, so fall back to
    # libimgui-dev's copies, copied into the build tree so the rest of
    # /usr/include/imgui (an imgui.h of a different version) never lands on the
    # include path. Plain EXISTS rather than find_file: the cross toolchain
    # re-roots find_* searches into the mingw sysroot.
    set(stb_headers imstb_rectpack.h imstb_textedit.h imstb_truetype.h)
    set(stb_dir "${CMAKE_CURRENT_BINARY_DIR}/${target}-imstb")
    set(stb_fallback_used FALSE)
    foreach(header IN LISTS stb_headers)
        if(EXISTS "${src_dir}/${header}")
            continue()
        endif()
        set(found "")
        foreach(dir IN ITEMS ${TALLOWMERE_IMSTB_DIR} /usr/include/imgui)
            if(EXISTS "${dir}/${header}")
                set(found "${dir}/${header}")
                break()
            endif()
        endforeach()
        if(NOT found)
            message(FATAL_ERROR "${header} is neither in ${src_dir} nor in /usr/include/imgui "
                                "(apt-get install libimgui-dev, or set TALLOWMERE_IMSTB_DIR)")
        endif()
        configure_file("${found}" "${stb_dir}/${header}" COPYONLY)
        message(STATUS "Dear ImGui: ${header} taken from ${found}")
        set(stb_fallback_used TRUE)
    endforeach()

    add_library(${target} STATIC ${sources})
    # SYSTEM: ImGui's own warnings are not ours to fix and must not break
    # -Werror builds of the code that includes it.
    target_include_directories(${target} SYSTEM PUBLIC "$<BUILD_INTERFACE:${src_dir}>")
    if(stb_fallback_used)
        # After src_dir: imgui_internal.h includes imstb_textedit.h, so users
        # of the internal header need this too.
        target_include_directories(${target} SYSTEM PUBLIC "$<BUILD_INTERFACE:${stb_dir}>")
    endif()
    set_target_properties(${target} PROPERTIES
        # Ends up inside a shared object on Linux.
        POSITION_INDEPENDENT_CODE ON
        # Keeps this copy out of the plugin's dynamic symbol table on ELF, so
        # the host's ImGui symbols can never be interposed by ours or vice
        # versa. (PE ignores visibility; there the DLL's export list decides.)
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON
        IMGUI_VERSION "${version}"
        IMGUI_SOURCE_DIR "${src_dir}")
    if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        target_compile_options(${target} PRIVATE -w)
    endif()

    set(${target}_IMGUI_VERSION "${version}" PARENT_SCOPE)
    set(TALLOWMERE_IMGUI_VERSION "${version}" PARENT_SCOPE)
endfunction()
