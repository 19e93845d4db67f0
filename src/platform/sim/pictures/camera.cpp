#include "platform/sim/pictures/camera.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/sim/appkit/application.h"
#include "platform/sim/appkit/images.h"
#include "text/render.h"

namespace gorvath_kelvo::platform::sim {

namespace {

pictures::MenuRow picture_row(const MenuItemFacts& item) {
  pictures::MenuRow row;
  row.separator = item.separator;
  row.title = item.title;
  row.enabled = item.enabled;
  row.checked = item.checked;
  if (!item.view) return row;
  // The view as the program laid it out: the first label and the first image view.
  pictures::HeaderView view;
  const ViewFacts& root = *item.view;
  view.height = root.frame.height;
  view.trailing = 0;
  Point at;
  if (const ViewFacts* label = first_view(root, ViewFacts::Kind::Label, &at)) {
    view.text = label->text;
    view.label_x = at.x;
    view.trailing = root.frame.width - (at.x + label->frame.width);
    view.font_size = label->font_size.value_or(13);
    view.semibold = label->font_weight == FontWeight::Semibold || label->font_weight == FontWeight::Bold;
  }
  if (const ViewFacts* image_view = first_view(root, ViewFacts::Kind::ImageView, &at)) {
    view.symbol = image_view->symbol;
    view.tint = image_view->tint;
    view.symbol_frame = {at.x, at.y, image_view->frame.width, image_view->frame.height};
  }
  row.view = std::move(view);
  return row;
}

std::optional<pictures::StatusFace> status_face() {
  Button button = status_item_button();
  if (!button) return std::nullopt;
  auto [image, title] = button_shows(button.get());
  pictures::StatusFace face;
  face.title = std::move(title);
  if (const ImageObject* shown = image.get()) {
    face.pixel_width = shown->facts.pixel_width;
    face.pixel_height = shown->facts.pixel_height;
    face.rgba = shown->rgba;
    face.width = shown->facts.width;
    face.height = shown->facts.height;
    face.is_template = shown->facts.is_template;
  }
  return face;
}

pictures::DesktopMap desktop_map(World& world) {
  pictures::DesktopMap map = world.with_state([](const World::State& state) {
    pictures::DesktopMap out;
    for (const DisplayConfig& display : state.displays)
      out.displays.push_back({display.id, display.bounds, display.name});
    if (state.dock.running) {
      out.dock_display = state.dock_display;
      out.dock_frame = World::tile_list_frame(state);
    }
    switch (World::dock_edge(state.dock.orientation)) {
      case World::DockEdge::Left: out.edge = pictures::DesktopMap::Edge::Left; break;
      case World::DockEdge::Right: out.edge = pictures::DesktopMap::Edge::Right; break;
      case World::DockEdge::Bottom: out.edge = pictures::DesktopMap::Edge::Bottom; break;
    }
    out.pointer = state.pointer;
    return out;
  });
  map.pinned = world.enabled_taps() > 0;
  return map;
}

// The drawing module, loaded when the first picture is drawn: a program that draws none
// never loads Cairo, Pango and their fonts. Loaded once for the process and never
// unloaded: worlds come and go in tests.
Result<const pictures::ModuleEntry*> drawing_module() {
  static const Result<const pictures::ModuleEntry*> loaded = []() -> Result<const pictures::ModuleEntry*> {
    void* module = ::dlopen(GK_PICTURES_MODULE, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) return fail(std::string("the drawing module cannot be loaded: ") + ::dlerror());
    const auto* entry = static_cast<const pictures::ModuleEntry*>(::dlsym(module, pictures::kModuleEntry));
    if (entry == nullptr) return fail(std::string("the drawing module has no entry: ") + GK_PICTURES_MODULE);
    return entry;
  }();
  return loaded;
}

}  // namespace

Status World::take_pictures(const std::string& directory) {
  auto pictures = Pictures::open(directory);
  if (!pictures) return fail(pictures.error());
  menu_watcher_ = std::move(*pictures);
  return {};
}

Result<std::unique_ptr<Pictures>> Pictures::open(const std::string& directory) {
  if (directory.empty()) return fail("no directory named");
  // The module itself is loaded with the first picture; a module that is not there at all
  // is found out now, with the directory.
  if (::access(GK_PICTURES_MODULE, R_OK) != 0) {
    return fail(std::string("the drawing module cannot be loaded: " GK_PICTURES_MODULE ": ") + std::strerror(errno));
  }
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  if (error) return fail(error.message());
  if (::access(directory.c_str(), W_OK | X_OK) != 0) return fail(std::strerror(errno));
  return std::unique_ptr<Pictures>(new Pictures(directory));
}

void Pictures::menu_opened(World& world, const std::vector<MenuItemFacts>& items) {
  pictures::Scene scene;
  for (const MenuItemFacts& item : items) scene.menu.push_back(picture_row(item));
  scene.status = status_face();
  scene.map = desktop_map(world);
  std::lock_guard lock(mutex_);
  char name[32];
  std::snprintf(name, sizeof name, "menu-%03d.png", next_++);
  const std::string path = (std::filesystem::path(directory_) / name).string();
  const Status written = [&]() -> Status {
    const auto module = drawing_module();
    if (!module) return fail(module.error());
    return (*module)->write_picture(scene, path);
  }();
  if (!written) {
    std::fprintf(stderr, "gorvath-kelvo: picture %s: %s\n", text::quoted(path).c_str(), written.error().c_str());
  }
}

}  // namespace gorvath_kelvo::platform::sim
