// The message table against the running system: for every entry of objc_bridge.h, each class
// it names exists, answers the selector the way the entry says (a class method for +Class, an
// instance method for -Class), and the runtime's type encoding of that method agrees with the
// entry's C++ prototype, argument by argument.

#include <set>
#include <string>
#include <string_view>

#include "macos/checks.h"
#include "platform/apple/macos.h"
#include "platform/apple/objc_bridge.h"
#include "platform/apple/objc_encoding.h"

namespace gorvath_kelvo::platform::macos_tests {

namespace {

/// The prototype's encoding as a method's would read without frame offsets: result,
/// receiver, selector, arguments. The receiver is `@` for a class method too: the runtime
/// encodes a class as an object there.
std::string signature(const apple::MethodTypes& types) {
  std::string text(types.result);
  text += "@:";
  for (const std::string_view argument : types.arguments) text += argument;
  return text;
}

void check_receiver(Report& report, const apple::MessageEntry& entry, std::string_view receiver) {
  const bool class_method = receiver.front() == '+';
  const std::string class_name(receiver.substr(1));
  const std::string method = std::string(1, receiver.front()) + "[" + class_name + " " + entry.name() + "]";
  const std::string ours = signature(entry.types());
  const Class cls = objc_getClass(class_name.c_str());
  if (cls == nullptr) {
    report.row(method + ": the class exists", "objc_getClass: no class " + class_name, false);
    return;
  }
  const Method found =
      class_method ? class_getClassMethod(cls, entry.selector()) : class_getInstanceMethod(cls, entry.selector());
  if (found == nullptr) {
    // Say whether the other kind of receiver would have answered: the table then names the
    // wrong one.
    const Method other =
        class_method ? class_getInstanceMethod(cls, entry.selector()) : class_getClassMethod(cls, entry.selector());
    report.row(method + " is answered",
               other != nullptr ? std::string("only as ") + (class_method ? "an instance" : "a class") + " method"
                                : "no such method",
               false);
    return;
  }
  const char* encoding = method_getTypeEncoding(found);
  const std::string_view answer = encoding != nullptr ? encoding : "";
  report.row(method + " has the types of the prototype " + ours, encoding != nullptr ? answer : "no encoding",
             apple::encoding_agrees(answer, entry.types()));
}

}  // namespace

void message_table(Report& report) {
  const auto entries = apple::messages().all();
  const std::set<const apple::MessageEntry*> distinct(entries.begin(), entries.end());
  report.expect(distinct.size() == entries.size(), "the table's list holds each message once",
                text(entries.size()) + " listed, " + text(distinct.size()) + " distinct");
  for (const apple::MessageEntry* entry : entries) {
    std::string_view receivers = entry->receivers();
    while (!receivers.empty()) {
      const std::size_t space = receivers.find(' ');
      check_receiver(report, *entry, receivers.substr(0, space));
      receivers = space == std::string_view::npos ? std::string_view() : receivers.substr(space + 1);
    }
  }
}

}  // namespace gorvath_kelvo::platform::macos_tests
