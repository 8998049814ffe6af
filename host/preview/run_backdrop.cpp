// The picture of the game behind everything the host draws: set by
// --backdrop or a scenario's backdrop step, scaled to the screen when a
// picture or a measure first needs it at that size, and said so.

#include <memory>
#include <string>

#include "backdrop.h"
#include "host/simulated_host.h"
#include "runner.h"

namespace sim {

void Runner::UseBackdrop(std::shared_ptr<Backdrop> backdrop, bool chosen) {
  backdrop_ = std::move(backdrop);
  backdropChosen_ = chosen;
  backdropShownAt_ = Vector2{0, 0};
}

const host::Image* Runner::BackdropImage() {
  if (!backdrop_) return nullptr;
  const Vector2 screen = DrawnScreenSize(host_);
  const std::shared_ptr<const host::Image> image = backdrop_->For(screen);
  if (backdropShownAt_.X != screen.X || backdropShownAt_.Y != screen.Y) {
    backdropShownAt_ = screen;
    const std::string name =
        backdrop_->IsTestCard() ? backdrop_->Name() : "'" + backdrop_->Name() + "'";
    // Straight to the observers: Note would look at the screen, and the
    // screen is looked at with this picture.
    for (RunObserver* observer : observers_) {
      observer->OnNote(host_.Time().Now(),
                       "backdrop: " + name + ", " + backdrop_->HowShown(screen));
    }
  }
  return image.get();
}

#if defined(__EMSCRIPTEN__)
bool Runner::Show(std::string& error) {
  composer_.SetBackdrop(backdrop_ ? backdrop_->For(host_.Screen()) : nullptr);
  if (!composer_.Show(host_, ui_, lastFrameTime_, error)) return false;
  const std::string notShown = composer_.BackdropNotShown();
  if (notShown.empty()) {
    BackdropImage();
    return true;
  }
  // Said once for the screen's size, and never claimed shown at it: the
  // game goes on over the flat blue.
  const Vector2 screen = host_.Screen();
  if (backdropShownAt_.X != screen.X || backdropShownAt_.Y != screen.Y) {
    backdropShownAt_ = screen;
    const std::string name =
        backdrop_->IsTestCard() ? backdrop_->Name() : "'" + backdrop_->Name() + "'";
    for (RunObserver* observer : observers_) {
      observer->OnNote(host_.Time().Now(), "backdrop: " + name + " is not drawn on the " +
                                               std::to_string(screen.X) + "x" +
                                               std::to_string(screen.Y) + " screen (" + notShown +
                                               "); the game is drawn over the flat blue");
    }
  }
  return true;
}
#endif

}  // namespace sim
