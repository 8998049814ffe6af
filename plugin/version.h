#pragma once

// The plugin's version, written here and nowhere else: CMake, the Visual
// Studio project (which compiles this header), both zips and the release
// job's tag check all read this line.
#define TALLOWMERE_VERSION "1.1.2.2"
