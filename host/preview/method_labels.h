#pragma once

#include <string>

namespace host {
class SimulatedHost;
}

namespace sim {

// What the plugin's settings page calls a display method: the label of
// display_message_method's option whose value is `method` ("Large text on
// the screen" for NewDefault), so a front end names methods in the words
// the player chose them by. The value itself where the page has no such
// option (no page, or a value the plugin does not know).
std::string MethodLabel(host::SimulatedHost& host, const std::string& method);

}  // namespace sim
