#pragma once

namespace host {
class SimulatedHost;
}

namespace sim {

// Whether the plugin's reminders, as its settings stand, would be drawn in
// the canvas font with a Chinese, Japanese or Korean character in them:
// a reminder list holds one (host::HoldsCjk), and the display method is one
// the host draws in the canvas font (Default, Notification, Chat). The
// overlay's font (NewDefault) cannot draw those characters with or without
// the CJK font, and a method that names none shows nothing. The page
// fetches the CJK font only then.
bool RemindersNeedCjkFont(host::SimulatedHost& host);

}  // namespace sim
