// Turning a message into something the player sees, by the selected method,
// and switching the drawing machinery when the method changes.

#include "plugin/console_variables.h"
#include "plugin/tallowmere.h"

namespace {

constexpr float kPreviewSeconds = 1.0f;
const char* const kExampleText = "Example text!";
const char* const kNotificationsCvar = "cl_notifications_enabled_beta";

bool IsOnScreenMethod(const std::string& method) {
  return method == "Default" || method == "NewDefault";
}

}  // namespace

void Tallowmere::DisplayMessage(const std::string& text, float seconds) {
  if (!ready) return;

  const std::string& method = *displayMessageMethod;
  const bool onScreen = IsOnScreenMethod(method);
  std::uint32_t serial = 0;
  {
    // Every accepted message counts, whatever its method; the render thread
    // may be copying the text this very moment.
    const std::lock_guard<std::mutex> lock(messageLock);
    serial = ++messageSerial;
    if (onScreen) currentMessage = text;
  }

  if (onScreen) {
    // Only the newest message may clear the screen: an older timer finds a
    // newer serial and leaves the text alone.
    gameWrapperRef->SetTimeout(
        [self = weak_from_this(), serial](GameWrapper*) {
          if (auto plugin = self.lock()) plugin->ClearMessageUnlessNewer(serial);
        },
        seconds);
  } else if (method == "Notification") {
    // Toasts only show while the player's notifications are on; switch them on
    // for this one toast and leave the setting as it was found.
    const bool wasEnabled = cvarManagerRef->getCvar(kNotificationsCvar).getBoolValue();
    if (!wasEnabled) cvarManagerRef->executeCommand(std::string(kNotificationsCvar) + " 1", false);
    gameWrapperRef->Toast("Tallowmere", text, "bell", seconds, 0, 290.0f, 60.0f);
    if (!wasEnabled) cvarManagerRef->executeCommand(std::string(kNotificationsCvar) + " 0", false);
  } else if (method == "Chat") {
    gameWrapperRef->LogToChatbox(text, "Tallowmere");
  }
}

void Tallowmere::ClearMessageUnlessNewer(std::uint32_t serial) {
  const std::lock_guard<std::mutex> lock(messageLock);
  if (messageSerial == serial) currentMessage.clear();
}

// Safe to run again at any time: it always starts by taking down whatever the
// previous method had installed.
void Tallowmere::ApplyDisplayMethod() {
  gameWrapperRef->UnregisterDrawables();
  cvarManagerRef->executeCommand("closemenu " + WindowName(), false);

  const std::string& method = *displayMessageMethod;
  if (method == "Default") {
    // Runs on every frame. The host draws one frame at a time and nothing a
    // frame does can release the plugin, so seeing that it still exists is
    // enough; taking a share would cost two atomic operations per frame.
    gameWrapperRef->RegisterDrawable(
        [self = weak_from_this(), plugin = this](CanvasWrapper canvas) {
          if (!self.expired()) plugin->RenderCanvas(canvas);
        });
    SetDisplayMethodConfigurable(1);
  } else if (method == "NewDefault") {
    cvarManagerRef->executeCommand("openmenu " + WindowName(), false);
    SetDisplayMethodConfigurable(1);
  } else {
    SetDisplayMethodConfigurable(0);
  }
}

// Tells the settings interface whether the layout settings mean anything for
// the selected method.
void Tallowmere::SetDisplayMethodConfigurable(int value) {
  cvarManagerRef->getCvar(cvars::display_method_configurable).setValue(value);
}

void Tallowmere::PreviewMessage(bool onScreenOnly) {
  if (onScreenOnly && !IsOnScreenMethod(*displayMessageMethod)) return;
  DisplayMessage(kExampleText, kPreviewSeconds);
}

void Tallowmere::OnDisplayMethodChanged() {
  PreviewMessage(false);
  ApplyDisplayMethod();
}

void Tallowmere::OnLayoutChanged() { PreviewMessage(true); }
