#include "menu/menu_state.h"

#include <utility>

#include "menu/texts.h"
#include "text/render.h"

namespace gorvath_kelvo::menu {

MenuStatus MenuState::status() const {
  if (pin) return pin->active() ? MenuStatus::Pinned : MenuStatus::Moving;
  return waiting ? MenuStatus::Waiting : MenuStatus::Off;
}

void MenuState::refresh() {
  if (!pin || !pin->finished()) return;
  Outcome outcome;
  {
    Pin ended = std::move(*pin);
    pin.reset();
    ended.cancel_watch();
    outcome = ended.join();
  }
  switch (outcome.kind) {
    case Outcome::Kind::Success: message.reset(); break;
    case Outcome::Kind::Failure: message = text::fill(kTryAgain, {outcome.text}); break;
    case Outcome::Kind::Abnormal: message = std::string(kControlStopped); break;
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
  }
  waiting.reset();
  message.reset();
}

}  // namespace gorvath_kelvo::menu
