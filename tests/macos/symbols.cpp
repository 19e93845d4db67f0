// Every function and variable the declarations give a library, looked up by name in that
// library on the running system (dlopen of its install name, dlsym), with the image that
// defines it (dladdr): a name the declarations misspell, or give to the wrong framework, is
// found here even where the link would take it through another library.

#include <map>
#include <string>

#include "macos/checks.h"
#include "platform/apple/macos.h"

namespace gorvath_kelvo::platform::macos_tests {

namespace {

struct Symbol {
  const char* library;
  const char* install_name;
  const char* name;
  bool function;
};

// In the order of their libraries.
constexpr Symbol kSymbols[] = {
#include "macos/symbols.inc"
};

}  // namespace

/// The last part of a path: the image's own name.
std::string base_name(const char* path) {
  const std::string text = path;
  return text.substr(text.find_last_of('/') + 1);
}

void declared_symbols(Report& report) {
  // Each library's symbols, one row for all that are found (with the images that define
  // them) and one for each that is not.
  std::map<std::string, void*> handles;
  std::string library;
  int functions = 0;
  int variables = 0;
  int missing = 0;
  std::map<std::string, int> defined_in;
  const auto close_library = [&] {
    if (library.empty()) return;
    std::string images;
    for (const auto& [image, count] : defined_in) {
      images += (images.empty() ? "" : ", ") + image + " " + text(count);
    }
    report.row(
        "the " + text(functions) + " function(s) and " + text(variables) + " variable(s) declared for " + library,
        missing == 0 ? "all found; defined in " + images : text(missing) + " not found", missing == 0);
    functions = variables = missing = 0;
    defined_in.clear();
  };
  for (const Symbol& symbol : kSymbols) {
    if (library != symbol.library) {
      close_library();
      library = symbol.library;
    }
    ++(symbol.function ? functions : variables);
    auto [handle, opened] = handles.try_emplace(symbol.install_name, nullptr);
    if (opened) {
      handle->second = dlopen(symbol.install_name, RTLD_LAZY);
      const char* why = handle->second == nullptr ? dlerror() : nullptr;
      report.expect(handle->second != nullptr, std::string("dlopen ") + symbol.install_name,
                    why != nullptr ? why : "opened");
    }
    const void* address = handle->second != nullptr ? dlsym(handle->second, symbol.name) : nullptr;
    if (address == nullptr) {
      ++missing;
      const char* why = handle->second != nullptr ? dlerror() : nullptr;
      report.row(std::string(symbol.function ? "function " : "variable ") + symbol.name + " in " + symbol.library,
                 why != nullptr ? why : "not found", false);
      continue;
    }
    Dl_info image{};
    ++defined_in[dladdr(address, &image) != 0 && image.dli_fname != nullptr ? base_name(image.dli_fname) : "?"];
  }
  close_library();
}

}  // namespace gorvath_kelvo::platform::macos_tests
