/*
 * Supplies the variable names and the table that onLoad walks to register the console variables.
 * Each row refers to its name string instead of copying it, and onLoad compares that name to
 * choose the cell and the callback, so a row's position sets only the registration order. The
 * defaults are repeated as the cells' starting values in onLoad and as the two lists in the
 * Tallowmere constructor, so a changed default has to be changed there too.
 */
#include "console_variables.h"

namespace cvars {

const std::string show_goal_messages = "show_goal_messages";
const std::string show_game_finished_messages = "show_game_finished_messages";
const std::string combine_messages = "combine_messages";
// PickMessage matches Random and Indexed exactly; any other value leaves the index at 0 and so
// picks the pool's first message.
const std::string pick_message_method = "pick_message_method";
const std::string display_message_method = "display_message_method";
// Written by the plugin itself: ApplyDisplayMethod sets it to 1 for Default and NewDefault and to
// 0 for any other method. onLoad gives it neither a cell nor a callback.
const std::string display_method_configurable = "display_method_configurable";
const std::string message_scale = "message_scale";
const std::string message_position_x = "message_position_x";
const std::string message_position_y = "message_position_y";
const std::string message_anchor_x = "message_anchor_x";
const std::string message_anchor_y = "message_anchor_y";
const std::string goal_messages = "goal_messages";
const std::string game_finished_messages = "game_finished_messages";

// clang-format off
const std::array<Definition, 13> kDefinitions = {{
  {show_goal_messages, "1", "Show messages when a goal is scored", true, true, 0.0f, true, 1.0f, true},
  {show_game_finished_messages, "1", "Show messages when a game is finished", true, true, 0.0f, true, 1.0f, true},
  {combine_messages, "0", "Use both lists of messages for both message events", true, true, 0.0f, true, 1.0f, true},
  {pick_message_method, "Random", "Method for how messages should be picked from the lists", false, false, 0.0f, false, 0.0f, true},
  {display_message_method, "Default", "Method for how messages will be displayed on the screen", false, false, 0.0f, false, 0.0f, true},
  {display_method_configurable, "1", "Whether or not selected display method is configurable", false, false, 0.0f, false, 0.0f, false},
  {message_scale, "5", "Text scale of the message", true, true, 0.0f, true, 10.0f, true},
  {message_position_x, "0.5", "X (horizontal) position of the message", true, true, 0.0f, true, 1.0f, true},
  {message_position_y, "0.37", "Y (vertical) position of the message", true, true, 0.0f, true, 1.0f, true},
  {message_anchor_x, "0.5", "X (horizontal) anchor point of the message", true, true, 0.0f, true, 1.0f, true},
  {message_anchor_y, "0.5", "Y (vertical) anchor point of the message", true, true, 0.0f, true, 1.0f, true},
  {goal_messages, "Drink some water!,Check your posture!", "Comma separated messages to be displayed when a goal is scored", true, false, 0.0f, false, 0.0f, true},
  {game_finished_messages, "Do some push-ups!,Do some sit-ups!", "Comma separated messages to be displayed when a game is finished", true, false, 0.0f, false, 0.0f, true},
}};
// clang-format on

}  // namespace cvars
