#pragma once

#include <array>
#include <string>

// The plugin's console variables: the only way a player configures it.
// Names are lower case, without a plugin prefix, as players type them.
namespace cvars {

extern const std::string show_goal_messages;
extern const std::string show_game_finished_messages;
extern const std::string combine_messages;
extern const std::string pick_message_method;
extern const std::string display_message_method;
extern const std::string display_method_configurable;
extern const std::string message_scale;
extern const std::string message_position_x;
extern const std::string message_position_y;
extern const std::string message_anchor_x;
extern const std::string message_anchor_y;
extern const std::string goal_messages;
extern const std::string game_finished_messages;

// Everything registerCvar is given, in its argument order. The two flags are
// the host's; the plugin passes them through without meaning of its own.
struct Definition {
  const std::string& name;
  const char* defaultValue;
  const char* description;
  bool flagA;
  bool hasMin;
  float min;
  bool hasMax;
  float max;
  bool flagB;
};

// In registration order.
extern const std::array<Definition, 13> kDefinitions;

}  // namespace cvars
