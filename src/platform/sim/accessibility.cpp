#include "platform/accessibility.h"

#include <chrono>
#include <optional>

#include "platform/sim/core_foundation.h"
#include "platform/sim/world/log.h"

namespace gorvath_kelvo::platform {

namespace {

constexpr AXError kAXErrorIllegalArgument = -25201;
constexpr AXError kAXErrorInvalidUIElement = -25202;
constexpr AXError kAXErrorCannotComplete = -25204;
constexpr AXError kAXErrorAttributeUnsupported = -25205;
constexpr AXError kAXErrorNoValue = -25212;

using sim::world;

// The answer of one attribute of one simulated element, made under the world's lock.
AXError attribute(const sim::World::State& state, const sim::AxElement& element, std::string_view name, CFRef& value) {
  const bool dock_alive = state.dock.running && state.dock.pid == element.process;
  if (!dock_alive) return kAXErrorInvalidUIElement;
  const auto& ax = state.dock.ax;
  switch (element.kind) {
    case sim::AxElement::Kind::Application:
      if (name == "AXRole") {
        value = sim::make_string("AXApplication");
        return 0;
      }
      if (name != "AXChildren") return kAXErrorAttributeUnsupported;
      if (ax.error) return *ax.error;
      if (ax.children_value) {
        value = sim::make_preference(*ax.children_value);
        return 0;
      }
      {
        std::vector<CFRef> children;
        if (ax.children) {
          for (std::size_t i = 0; i < ax.children->size(); ++i) {
            children.push_back(sim::make_ax_element({sim::AxElement::Kind::FixedChild, element.process, i}));
          }
        } else if (sim::World::tile_list_frame(state)) {
          children.push_back(sim::make_ax_element({sim::AxElement::Kind::TileList, element.process, 0}));
        }
        value = sim::make_array(std::move(children));
      }
      return 0;
    case sim::AxElement::Kind::TileList:
      if (name == "AXRole") {
        value = sim::make_string("AXList");
        return 0;
      }
      if (name == "AXFrame") {
        auto frame = sim::World::tile_list_frame(state);
        if (!frame) return kAXErrorNoValue;
        value = sim::make_ax_rect(*frame);
        return 0;
      }
      return kAXErrorAttributeUnsupported;
    case sim::AxElement::Kind::FixedChild: {
      if (!ax.children || element.index >= ax.children->size()) return kAXErrorInvalidUIElement;
      const auto& child = (*ax.children)[element.index];
      if (name == "AXRole") {
        if (!child.role) return kAXErrorNoValue;
        value = sim::make_string(*child.role);
        return 0;
      }
      if (name == "AXFrame") {
        if (!child.frame) return kAXErrorNoValue;
        value = sim::make_ax_rect(*child.frame);
        return 0;
      }
      return kAXErrorAttributeUnsupported;
    }
  }
  return kAXErrorAttributeUnsupported;
}

}  // namespace

bool ax_is_process_trusted() {
  return world().with_state([](const sim::World::State& state) { return state.accessibility; });
}

bool ax_is_process_trusted_with_prompt_option(bool prompt) {
  if (prompt) log(world(), "accessibility_prompt");
  return ax_is_process_trusted();
}

CFRef ax_ui_element_create_application(ProcessId process) {
  return sim::make_ax_element({sim::AxElement::Kind::Application, process, 0});
}

AXError ax_ui_element_copy_attribute_value(const CFObject* element, std::string_view attribute_name, CFRef& value) {
  value.reset();
  const auto* ax = std::get_if<sim::AxElement>(&element->value);
  if (ax == nullptr) return kAXErrorIllegalArgument;
  // A slow Dock keeps the message waiting, up to the element's messaging timeout.
  auto& w = world();
  const auto pace = w.with_state([&](const sim::World::State& state) -> std::optional<std::chrono::milliseconds> {
    const bool dock_alive = state.dock.running && state.dock.pid == ax->process;
    if (!dock_alive) return std::nullopt;
    if (state.dock.ax.never_answers) return std::chrono::milliseconds::max();
    if (state.dock.ax.answer_ms) return std::chrono::milliseconds(*state.dock.ax.answer_ms);
    return std::nullopt;
  });
  if (pace) {
    const float timeout = ax->messaging_timeout > 0 ? ax->messaging_timeout : sim::kAxDefaultMessagingTimeout;
    const auto limit = std::chrono::ceil<std::chrono::milliseconds>(std::chrono::duration<double>(timeout));
    if (*pace > limit) {
      w.sleep_for(limit);
      return kAXErrorCannotComplete;
    }
    w.sleep_for(*pace);
  }
  return w.with_state([&](const sim::World::State& state) { return attribute(state, *ax, attribute_name, value); });
}

AXError ax_ui_element_set_messaging_timeout(const CFObject* element, float seconds) {
  auto* ax = std::get_if<sim::AxElement>(&const_cast<CFObject*>(element)->value);
  if (ax == nullptr || !(seconds >= 0)) return kAXErrorIllegalArgument;
  ax->messaging_timeout = seconds;
  return 0;
}

CFTypeId ax_value_type_id() { return sim::kAxValueType; }

std::optional<Rect> ax_value_get_rect(const CFObject* value) {
  if (const auto* rect = std::get_if<Rect>(&value->value)) return *rect;
  return std::nullopt;
}

}  // namespace gorvath_kelvo::platform
