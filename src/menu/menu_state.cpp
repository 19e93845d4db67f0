#include "menu/menu_state.h"

#include <utility>

namespace gorvath_kelvo::menu {

MenuStatus MenuState::status() const {
  if (pin) return pin->active->load(std::memory_order_acquire) ? MenuStatus::Pinned : MenuStatus::Moving;
  return waiting ? MenuStatus::Waiting : MenuStatus::Off;
}

void MenuState::refresh() {
  if (!pin || !pin->finished()) return;
  Pin ended = std::move(*pin);
  pin.reset();
  ended.cancel_watch();
  const Outcome outcome = ended.join();
  ended.dispose();
  switch (outcome.kind) {
    case Outcome::Kind::Success:
      message.reset();
      break;
    case Outcome::Kind::Failure:
      message = outcome.text + ". Select a display to try again.";
      break;
    case Outcome::Kind::Abnormal:
      message = "Dock control stopped. Select a display to try again.";
      break;
  }
}

void MenuState::release() {
  if (pin) {
    Pin ending = std::move(*pin);
    pin.reset();
    ending.cancel_watch();
    ending.request_stop();
    ending.shut_down_release_socket();
    // Whatever the worker says now, a release never produces a message.
    static_cast<void>(ending.join());
    ending.dispose();
  }
  waiting.reset();
  message.reset();
}

}  // namespace gorvath_kelvo::menu
