// CoreFoundation's functions: the values' (over foundation.cpp's objects), run loops and
// their sources, file-descriptor objects, and preferences, the last three over the
// simulated desktop's own.

#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "platform/display.h"
#include "platform/frameworks/objects.h"
#include "platform/frameworks/values.h"
#include "platform/preferences.h"
#include "platform/run_loop.h"
#include "platform/sim/core_foundation.h"

namespace gorvath_kelvo::frameworks {

namespace {

// Wraps the simulation's run loop without owning it. CFRunLoopGetCurrent makes one per
// RunLoopObject and caches it in loops.objects, so every call on the same thread's loop returns
// the same id.
struct Loop : Payload {
  static constexpr const char* kKind = "CFRunLoop";
  explicit Loop(platform::RunLoopObject* loop) : loop(loop) {}
  platform::RunLoopObject* loop;
};

// A named array with static storage, so that it can serve as Held's template argument.
inline constexpr char kSourceKind[] = "CFRunLoopSource";
using Source = Held<platform::RunLoopSource, kSourceKind>;

// Holds the simulated descriptor, the program's callout and its own copy of the program's context.
struct Descriptor : Payload {
  static constexpr const char* kKind = "CFFileDescriptor";
  ~Descriptor() override {
    // The handle is reset first, so the simulated descriptor that could still call
    // descriptor_callout with the context's info is gone before release drops that info.
    handle.reset();
    if (context.release != nullptr) context.release(context.info);
  }
  platform::FileDescriptor handle;
  CFFileDescriptorCallBack callout = nullptr;
  CFFileDescriptorContext context{};
};

// These stay null until start_core_foundation runs, so no run loop, source or descriptor object
// can be made before then.
struct Classes {
  Class run_loop = nullptr;
  Class source = nullptr;
  Class descriptor = nullptr;
} classes;

// The run loops handed out (one object per thread's loop, alive as long as the process) and
// the modes each source was added in.
struct Loops {
  // Guards both maps. Callers from any thread reach them through CFRunLoopGetCurrent,
  // CFRunLoopAddSource and CFRunLoopRemoveSource.
  std::mutex mutex;
  std::map<platform::RunLoopObject*, id> objects;
  // Keyed by the mode's text, so each (loop, source) pair counts a mode once however many string
  // objects name it.
  std::map<std::pair<id, id>, std::set<std::string>> modes;  // (loop, source) -> modes
} loops;

// info is the CFFileDescriptor object registered in CFFileDescriptorCreate. The program's callout
// gets that object as its CFFileDescriptorRef, and gets the info from its own context, not the
// object.
void descriptor_callout(platform::FileDescriptorObject*, unsigned long types, void* info) {
  const auto object = static_cast<id>(info);
  auto& descriptor = payload_as<Descriptor>(object, "CFFileDescriptor's callout");
  descriptor.callout(reinterpret_cast<CFFileDescriptorRef>(object), types, descriptor.context.info);
}

// Serves as the retain callback of both kCFTypeDictionaryKeyCallBacks and
// kCFTypeDictionaryValueCallBacks. The allocator argument is ignored.
const void* retain_value(CFAllocatorRef, const void* value) {
  return retain(static_cast<id>(const_cast<void*>(value)), "kCFTypeDictionaryKeyCallBacks");
}
void release_value(CFAllocatorRef, const void* value) {
  release(static_cast<id>(const_cast<void*>(value)), "kCFTypeDictionaryKeyCallBacks");
}

}  // namespace

// Must run before any function below makes a run loop, source or descriptor object. The braced
// pairs are passed to define_class as they stand.
void start_core_foundation() {
  const Class root = root_class();
  classes.run_loop = define_class("__CFRunLoop", root, {43, "CFRunLoop"});
  classes.source = define_class("__CFRunLoopSource", root, {46, "CFRunLoopSource"});
  classes.descriptor = define_class("__CFFileDescriptor", root, {37, "CFFileDescriptor"});
}

}  // namespace gorvath_kelvo::frameworks

using namespace gorvath_kelvo;
using namespace gorvath_kelvo::frameworks;

extern "C" {

// Every allocator parameter below is ignored, so this default stays null.
extern const CFAllocatorRef kCFAllocatorDefault = nullptr;
// These four are null until start_constants fills them in.
const void* kCFBooleanTrue = nullptr;
const void* kCFBooleanFalse = nullptr;
const void* kCFRunLoopDefaultMode = nullptr;
const void* kCFRunLoopCommonModes = nullptr;
// Only retain and release are set. CFDictionaryCreate compares callback addresses against these
// two objects, so a copy with the same contents is refused.
extern const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks = {0,       &retain_value, &release_value,
                                                                       nullptr, nullptr,       nullptr};
extern const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks = {0, &retain_value, &release_value, nullptr,
                                                                           nullptr};

// A null argument is reported as a broken rule here, before retain is reached.
CFTypeRef CFRetain(CFTypeRef cf) {
  if (cf == nullptr) rule_broken("CFRetain: NULL");
  return retain(static_cast<id>(const_cast<void*>(cf)), "CFRetain");
}

void CFRelease(CFTypeRef cf) {
  if (cf == nullptr) rule_broken("CFRelease: NULL");
  release(static_cast<id>(const_cast<void*>(cf)), "CFRelease");
}

// cf_type_of checks the object and reports under this function's name.
CFTypeID CFGetTypeID(CFTypeRef cf) { return cf_type_of(cf, "CFGetTypeID").id; }
CFTypeID CFStringGetTypeID(void) { return platform::sim::kStringType; }
CFTypeID CFArrayGetTypeID(void) { return platform::sim::kArrayType; }

CFTypeRef CFCopyTypeIDDescription(CFTypeID type_id) {
  return make_string(platform::cf_copy_type_id_description(type_id));
}

// Only UTF-8 is modelled, and lengths run from 0 to 2^30 bytes. isExternalRepresentation is only
// checked to be 0 or 1. Bytes that are not valid UTF-8 give null instead of a broken rule.
CFTypeRef CFStringCreateWithBytes(CFAllocatorRef, const std::uint8_t* bytes, CFIndex numBytes,
                                  CFStringEncoding encoding, Boolean isExternalRepresentation) {
  if (encoding != kCFStringEncodingUTF8) rule_broken("CFStringCreateWithBytes: an encoding the double does not model");
  if (numBytes < 0 || numBytes > (CFIndex{1} << 30)) {
    rule_broken("CFStringCreateWithBytes: implausible length " + std::to_string(numBytes));
  }
  if (isExternalRepresentation > 1) rule_broken("CFStringCreateWithBytes: a Boolean that is neither 0 nor 1");
  const std::string text(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(numBytes));
  if (!valid_utf8(text)) return nullptr;
  return make_string(text);
}

// The length is counted in UTF-16 code units: "a😀" is 1 + 2 = 3.
CFIndex CFStringGetLength(CFTypeRef string) { return utf16_units(text_of(string, "CFStringGetLength")); }

CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding) {
  if (encoding != kCFStringEncodingUTF8)
    rule_broken("CFStringGetMaximumSizeForEncoding: an encoding the double does not model");
  // A UTF-16 unit needs at most 3 UTF-8 bytes, and a surrogate pair's 2 units need 4, under 6. A
  // length of 3 gives 9.
  return length * 3;
}

// The range is in UTF-16 units and the output is in UTF-8 bytes. The function returns the units
// converted, and through usedBufLen the bytes those units take. With a null buffer nothing is
// written, and used counts the bytes the range would need.
CFIndex CFStringGetBytes(CFTypeRef string, CFRange range, CFStringEncoding encoding, std::uint8_t lossByte,
                         Boolean isExternalRepresentation, std::uint8_t* buffer, CFIndex maxBufLen,
                         CFIndex* usedBufLen) {
  static_cast<void>(lossByte);  // every character has a UTF-8 form
  if (encoding != kCFStringEncodingUTF8) rule_broken("CFStringGetBytes: an encoding the double does not model");
  if (isExternalRepresentation > 1) rule_broken("CFStringGetBytes: a Boolean that is neither 0 nor 1");
  if (isExternalRepresentation == 1) rule_broken("CFStringGetBytes: an external representation is not modelled");
  const std::string& text = text_of(string, "CFStringGetBytes");
  const CFIndex length = utf16_units(text);
  // Written as length - location so that location + length cannot overflow.
  if (range.location < 0 || range.length < 0 || range.location > length || range.length > length - range.location) {
    rule_broken("CFStringGetBytes: range {" + std::to_string(range.location) + ", " + std::to_string(range.length) +
                "} out of bounds of a string of " + std::to_string(length));
  }
  if (maxBufLen < 0) rule_broken("CFStringGetBytes: negative maxBufLen");
  // Walk the characters, counting UTF-16 code units, and copy those of the range that fit.
  CFIndex unit = 0;
  CFIndex converted = 0;
  CFIndex used = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte gives the sequence's length: 0x61 gives 1, 0xC3 gives 2, 0xE2 gives 3 and 0xF0
    // gives 4.
    const std::size_t bytes = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 4;
    // Only a four-byte sequence lies outside the Basic Multilingual Plane and takes a surrogate
    // pair. For "a😀b" with range {1, 2}: 'a' is skipped, the emoji at unit 1 ends at 3 and its 4
    // bytes are copied, and 'b' at unit 3 ends the loop. The result is 2 units and 4 bytes.
    const CFIndex units = bytes == 4 ? 2 : 1;
    if (unit >= range.location + range.length) break;
    if (unit >= range.location) {
      if (unit + units > range.location + range.length)
        rule_broken("CFStringGetBytes: a range that splits a surrogate pair is not modelled");
      // A character that does not fit whole ends the copy. With maxBufLen 3 and the emoji above,
      // converted and used both stay 0.
      if (buffer != nullptr && used + static_cast<CFIndex>(bytes) > maxBufLen) break;
      if (buffer != nullptr) std::memcpy(buffer + used, text.data() + i, bytes);
      used += static_cast<CFIndex>(bytes);
      converted += units;
    } else if (unit + units > range.location) {
      rule_broken("CFStringGetBytes: a range that splits a surrogate pair is not modelled");
    }
    unit += units;
    i += bytes;
  }
  if (usedBufLen != nullptr) *usedBufLen = used;
  return converted;
}

CFIndex CFArrayGetCount(CFTypeRef array) {
  return static_cast<CFIndex>(payload_as<Elements>(array, "CFArrayGetCount").items.size());
}

// The stored element is returned without a retain.
const void* CFArrayGetValueAtIndex(CFTypeRef array, CFIndex index) {
  const auto& items = payload_as<Elements>(array, "CFArrayGetValueAtIndex").items;
  if (index < 0 || static_cast<std::size_t>(index) >= items.size()) {
    rule_broken("CFArrayGetValueAtIndex: index (" + std::to_string(index) + ") out of bounds (" +
                std::to_string(items.size()) + ")");
  }
  return items[static_cast<std::size_t>(index)];
}

CFTypeRef CFDictionaryCreate(CFAllocatorRef, const void** keys, const void** values, CFIndex numValues,
                             const CFDictionaryKeyCallBacks* keyCallBacks,
                             const CFDictionaryValueCallBacks* valueCallBacks) {
  if (keyCallBacks != &kCFTypeDictionaryKeyCallBacks || valueCallBacks != &kCFTypeDictionaryValueCallBacks) {
    rule_broken(
        "CFDictionaryCreate: callbacks other than kCFTypeDictionaryKeyCallBacks and "
        "kCFTypeDictionaryValueCallBacks are not modelled");
  }
  // With numValues 0 the loop does not run, so keys and values are never read.
  if (numValues < 0 || numValues > 1 << 20)
    rule_broken("CFDictionaryCreate: implausible count " + std::to_string(numValues));
  auto entries = std::make_unique<Entries>();
  for (CFIndex i = 0; i < numValues; ++i) {
    // Each key and each value gets one retain, under CFDictionaryCreate's name.
    entries->items.emplace_back(retain(static_cast<id>(const_cast<void*>(keys[i])), "CFDictionaryCreate"),
                                retain(static_cast<id>(const_cast<void*>(values[i])), "CFDictionaryCreate"));
  }
  return make_object(value_classes().dictionary, 0, std::move(entries));
}

CFTypeRef CFDataCreate(CFAllocatorRef, const std::uint8_t* bytes, CFIndex length) {
  // The bytes are copied, so the caller's buffer may go once this returns.
  if (length < 0 || length > (CFIndex{1} << 30))
    rule_broken("CFDataCreate: implausible length " + std::to_string(length));
  return make_object(
      value_classes().data, 0,
      std::make_unique<Bytes>(std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length))));
}

CFUUIDBytes CFUUIDGetUUIDBytes(CFTypeRef uuid) {
  const auto& value = payload_as<SimValue>(uuid, "CFUUIDGetUUIDBytes").value;
  // SimValue holds any simulated value, so its type is checked before the 16 bytes are read.
  if (value.get()->type != platform::sim::kUuidType) rule_broken("CFUUIDGetUUIDBytes: not a CFUUID");
  const auto bytes = platform::cf_uuid_get_uuid_bytes(value.get());
  CFUUIDBytes result{};
  std::memcpy(result.bytes, bytes.data(), sizeof result.bytes);
  return result;
}

CFTypeRef CFPreferencesCopyAppValue(CFTypeRef key, CFTypeRef applicationID) {
  // Both key and applicationID must be strings. The simulation's result is wrapped by adopt.
  return adopt(platform::cf_preferences_copy_app_value(text_of(key, "CFPreferencesCopyAppValue"),
                                                       text_of(applicationID, "CFPreferencesCopyAppValue")));
}

// Run loops: the thread's loop is the simulation's; a source fires in the modes it was added
// in, and the loop runs in its default mode, which the common modes include.
void* CFRunLoopGetCurrent(void) {
  platform::RunLoopObject* loop = platform::run_loop_get_current();
  const std::lock_guard lock(loops.mutex);
  // The first lookup of a loop inserts a null entry, which the next line fills once. Holding the
  // lock keeps two threads from each making an object for one entry.
  auto& object = loops.objects[loop];
  if (object == nullptr) object = make_shared_object(classes.run_loop, std::make_unique<Loop>(loop));
  return object;
}

// The (loop, source) pairs and their modes, by the mode's name: a source added in a mode the
// simulated loop never runs in is kept, retained, and never fires.
void CFRunLoopAddSource(void* rl, void* source, CFTypeRef mode) {
  // Both objects and the mode are checked before the lock is taken. simulated_mode is empty for
  // any name other than the two constants.
  auto& loop = payload_as<Loop>(rl, "CFRunLoopAddSource");
  auto& held = payload_as<Source>(source, "CFRunLoopAddSource");
  const auto simulated = simulated_mode(mode, "CFRunLoopAddSource");
  {
    const std::lock_guard lock(loops.mutex);
    auto& modes = loops.modes[{static_cast<id>(rl), static_cast<id>(source)}];
    // A second add in the same mode returns here. Then each mode takes exactly one retain and one
    // hold, and CFRunLoopRemoveSource gives back exactly one of each.
    if (!modes.insert(text_of(mode, "CFRunLoopAddSource")).second) return;
    retain(static_cast<id>(source), "CFRunLoopAddSource");
    hold_for_the_system(static_cast<id>(source), +1);
  }
  // Runs outside the lock, and only for the default and common modes.
  if (simulated) platform::run_loop_add_source(loop.loop, held.handle.get(), *simulated);
}

void CFRunLoopRemoveSource(void* rl, void* source, CFTypeRef mode) {
  auto& loop = payload_as<Loop>(rl, "CFRunLoopRemoveSource");
  auto& held = payload_as<Source>(source, "CFRunLoopRemoveSource");
  const auto simulated = simulated_mode(mode, "CFRunLoopRemoveSource");
  {
    const std::lock_guard lock(loops.mutex);
    auto found = loops.modes.find({static_cast<id>(rl), static_cast<id>(source)});
    // Removing from a mode the source was never added in does nothing, so no unmatched release
    // follows.
    if (found == loops.modes.end() || found->second.erase(text_of(mode, "CFRunLoopRemoveSource")) == 0) return;
    // The pair's entry goes once its last mode goes, so the map keeps only sources that are still
    // added somewhere.
    if (found->second.empty()) loops.modes.erase(found);
  }
  // The source leaves the simulated loop before its hold and retain are dropped, so the object
  // outlives its registration.
  if (simulated) platform::run_loop_remove_source(loop.loop, held.handle.get(), *simulated);
  hold_for_the_system(static_cast<id>(source), -1);
  release(static_cast<id>(source), "CFRunLoopRemoveSource");
}

void CFRunLoopRun(void) { platform::run_loop_run(); }

void CFRunLoopStop(void* rl) { platform::run_loop_stop(payload_as<Loop>(rl, "CFRunLoopStop").loop); }

void* CFFileDescriptorCreate(CFAllocatorRef, int fd, Boolean closeOnInvalidate, CFFileDescriptorCallBack callout,
                             const CFFileDescriptorContext* context) {
  // The context is required and must be version 0. closeOnInvalidate must be 0 or 1 and is handed
  // on as a bool.
  if (context == nullptr || context->version != 0)
    rule_broken("CFFileDescriptorCreate: a context of version 0 is required");
  if (closeOnInvalidate > 1) rule_broken("CFFileDescriptorCreate: a Boolean that is neither 0 nor 1");
  auto payload = std::make_unique<Descriptor>();
  payload->callout = callout;
  payload->context = *context;
  // The info that retain returns replaces the caller's. This is the value the callout receives and
  // ~Descriptor releases.
  if (context->retain != nullptr) payload->context.info = context->retain(context->info);
  Descriptor* descriptor = payload.get();
  // The object is made before the handle because the simulation needs the object as the callout's
  // info.
  const id object = make_object(classes.descriptor, 0, std::move(payload));
  descriptor->handle = platform::file_descriptor_create(fd, closeOnInvalidate != 0, &descriptor_callout, object);
  if (!descriptor->handle) {
    // The last release destroys the Descriptor, which calls the context's release for the info
    // retained above.
    release(object, "CFFileDescriptorCreate");
    return nullptr;
  }
  return object;
}

void* CFFileDescriptorCreateRunLoopSource(CFAllocatorRef, void* f, CFIndex order) {
  auto& descriptor = payload_as<Descriptor>(f, "CFFileDescriptorCreateRunLoopSource");
  // order is passed through unchanged. make_run_loop_source gives null when the simulation makes
  // no source.
  return make_run_loop_source(platform::file_descriptor_create_run_loop_source(descriptor.handle.get(), order));
}

void CFFileDescriptorEnableCallBacks(void* f, CFOptionFlags callBackTypes) {
  platform::file_descriptor_enable_callbacks(payload_as<Descriptor>(f, "CFFileDescriptorEnableCallBacks").handle.get(),
                                             callBackTypes);
}

void CFFileDescriptorInvalidate(void* f) {
  platform::file_descriptor_invalidate(payload_as<Descriptor>(f, "CFFileDescriptorInvalidate").handle.get());
}

}  // extern "C"

namespace gorvath_kelvo::frameworks {

std::optional<platform::RunLoopMode> simulated_mode(const void* mode, std::string_view function) {
  if (mode == nullptr) rule_broken(std::string(function) + ": null mode");
  // Compares the text, not the pointer: any string reading "kCFRunLoopDefaultMode" selects the
  // default mode.
  const std::string& name = text_of(mode, function);
  if (name == "kCFRunLoopDefaultMode") return platform::RunLoopMode::Default;
  if (name == "kCFRunLoopCommonModes") return platform::RunLoopMode::Common;
  return std::nullopt;
}

id make_run_loop_source(platform::RunLoopSource source) {
  // Gives null for an empty source, so creators can return the simulation's failure directly.
  if (!source) return nullptr;
  return make_object(classes.source, 0, std::make_unique<Source>(std::move(source)));
}

// Must run before any mode constant is passed: CFRunLoopAddSource reports a null mode as a broken
// rule.
void start_constants() {
  kCFBooleanTrue = boolean_constant(true);
  kCFBooleanFalse = boolean_constant(false);
  kCFRunLoopDefaultMode = make_shared_object(value_classes().string, std::make_unique<Text>("kCFRunLoopDefaultMode"));
  kCFRunLoopCommonModes = make_shared_object(value_classes().string, std::make_unique<Text>("kCFRunLoopCommonModes"));
}

}  // namespace gorvath_kelvo::frameworks
