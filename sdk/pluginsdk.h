#pragma once

// Everything a plugin needs of its host. The plugin includes only this file;
// hostsdk/pluginsdk.h is its twin for the host's own SDK.
#include "actor_wrappers.h"
#include "bakkesmod_plugin.h"
#include "canvas_wrapper.h"
#include "cvar_manager_wrapper.h"
#include "cvar_wrapper.h"
#include "export_record.h"
#include "game_wrapper.h"
#include "gui_manager_wrapper.h"
#include "plugin_window.h"
#include "sdk_names.h"
#include "value_types.h"
