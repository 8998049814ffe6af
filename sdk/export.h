#pragma once

// What the plugin module shows to its host. The module is built with hidden
// symbols; only the entry points and the plugin base class cross the boundary.
#if defined(_WIN32)
#if defined(TALLOWMERE_BUILDING_PLUGIN)
#define PLUGIN_API __declspec(dllexport)
#else
#define PLUGIN_API
#endif
#else
#define PLUGIN_API __attribute__((visibility("default")))
#endif
