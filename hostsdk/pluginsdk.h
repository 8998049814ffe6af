#pragma once

// Everything a plugin needs of its host, taken from the host's own SDK (its
// include/ folder on the include path) for the library players install. The
// twin of sdk/pluginsdk.h: the plugin includes only this file, whichever SDK
// it is built against.

#include <cstdint>
#include <memory>
#include <string>

// Before the SDK, which uses both without including them: GameWrapper.h
// declares GetDataFolder and the path overload of LoadToastTexture only once
// <filesystem> is in, and GuiManagerWrapper.h names ImFont, ImFontConfig and
// ImWchar without declaring them.
#include <imgui.h>

#include <filesystem>

#include "bakkesmod/plugin/bakkesmodplugin.h"
#include "bakkesmod/plugin/pluginwindow.h"
#include "bakkesmod/wrappers/GuiManagerWrapper.h"
#include "bakkesmod/wrappers/canvaswrapper.h"
#include "sdk_names.h"
