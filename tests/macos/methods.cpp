// The methods the program adds to its own class (the menu's controller, which is also the
// application's delegate) against what the system declares for them: a method a protocol
// declares must have the protocol's encoding and the class must adopt that protocol; dealloc
// must have NSObject's; any other is a menu item's action, - (void)action:(id)sender.

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "macos/checks.h"
#include "menu/dock_menu.h"
#include "platform/apple/macos.h"
#include "platform/apple/objc_encoding.h"
#include "platform/apple/support.h"

namespace gorvath_kelvo::platform::macos_tests {

namespace {

/// The protocols whose methods the program's class may answer: those the system calls it
/// by.
constexpr const char* kDelegateProtocols[] = {"NSApplicationDelegate", "NSMenuDelegate"};

/// The encoding a protocol gives the instance method, required or optional; null when it
/// declares none.
const char* declared_encoding(Protocol* protocol, SEL selector) {
  for (const BOOL required : {BOOL(true), BOOL(false)}) {
    const objc_method_description description = protocol_getMethodDescription(protocol, selector, required, true);
    if (description.types != nullptr) return description.types;
  }
  return nullptr;
}

}  // namespace

void added_methods(Report& report) {
  const Class cls = apple::as<Class>(menu::dock_menu_class());
  if (!report.expect(cls != nullptr, "the menu's controller class is made", cls ? class_getName(cls) : "null")) return;

  unsigned int adopted_count = 0;
  Protocol** adopted = class_copyProtocolList(cls, &adopted_count);
  std::string adopted_names;
  for (unsigned int i = 0; i < adopted_count; ++i) {
    adopted_names += std::string(adopted_names.empty() ? "" : ", ") + protocol_getName(adopted[i]);
  }
  report.row("the protocols the class adopts", adopted_names.empty() ? "none" : adopted_names, true);

  unsigned int method_count = 0;
  Method* methods = class_copyMethodList(cls, &method_count);
  const Method ns_object_dealloc = class_getInstanceMethod(objc_getClass("NSObject"), sel_registerName("dealloc"));
  for (unsigned int i = 0; i < method_count; ++i) {
    const SEL selector = method_getName(methods[i]);
    const std::string name = sel_getName(selector);
    const char* encoding = method_getTypeEncoding(methods[i]);
    const std::string_view ours = encoding != nullptr ? encoding : "";

    // A protocol the class adopts that declares it.
    const char* declared = nullptr;
    std::string declared_by;
    for (unsigned int p = 0; p < adopted_count && declared == nullptr; ++p) {
      declared = declared_encoding(adopted[p], selector);
      if (declared != nullptr) declared_by = protocol_getName(adopted[p]);
    }
    if (declared != nullptr) {
      report.row("-" + name + " has the encoding " + declared_by + " declares, " + declared, ours,
                 apple::encodings_agree(ours, declared));
      continue;
    }
    // A protocol the system calls the class by, which it does not adopt.
    std::string unadopted;
    for (const char* protocol_name : kDelegateProtocols) {
      Protocol* protocol = objc_getProtocol(protocol_name);
      if (protocol != nullptr && declared_encoding(protocol, selector) != nullptr) unadopted = protocol_name;
    }
    if (!unadopted.empty()) {
      report.row("-" + name + " is declared by a protocol the class adopts",
                 "declared by " + unadopted + ", not adopted", false);
      continue;
    }
    if (name == "dealloc") {
      const char* root = ns_object_dealloc != nullptr ? method_getTypeEncoding(ns_object_dealloc) : nullptr;
      report.row(std::string("-dealloc has NSObject's encoding, ") + (root != nullptr ? root : "(none)"), ours,
                 root != nullptr && apple::encodings_agree(ours, root));
      continue;
    }
    report.row("-" + name + " has the encoding of a menu item's action, v@:@", ours,
               name.ends_with(':') && apple::encodings_agree(ours, "v@:@"));
  }
  std::free(methods);
  std::free(adopted);
  report.expect(method_count > 0, "the class has methods of its own", text(method_count) + " method(s)");
}

}  // namespace gorvath_kelvo::platform::macos_tests
