#pragma once

// Messages to AppKit and Foundation from plain C++: objc_msgSend cast to each method's own C
// prototype, and one table of every class and selector the backend sends to.
//
// Blocks: NSTimer and NSNotificationCenter take blocks, written as clang block literals
// (`^(id) { ... }`, clang's -fblocks, on by default for Apple targets). The compiler lays out
// the block, its descriptor and the copy and dispose helpers that copy and destroy captured
// C++ objects, so a literal that captures a std::shared_ptr is exactly as safe as in
// Objective-C++. A literal is a stack block; the receiving method copies it to the heap
// (Block_copy) before the literal's scope ends, which both methods do as they keep the block.
// GCC has no blocks, so Apple backend sources are compiled with clang only.

#include <array>
#include <concepts>
#include <cstddef>
#include <type_traits>
#include <utility>

#include "platform/apple/macos.h"
#include "platform/apple/objc_encoding.h"

#if !defined(__clang__)
#error "The Apple backend is compiled with clang: its NSTimer and notification blocks need clang's blocks"
#elif !__has_extension(blocks)
#error "The Apple backend is compiled with -fblocks: its NSTimer and notification blocks are block literals"
#endif

namespace gorvath_kelvo::platform::apple {

/// A selector's name, checked at compile time to have one colon for each of the method's
/// `Arguments`.
template <std::size_t Arguments>
struct SelectorName {
  consteval SelectorName(const char* name) : text(name) {
    std::size_t colons = 0;
    for (const char* c = name; *c != '\0'; ++c) colons += *c == ':' ? 1 : 0;
    if (colons != Arguments) throw "the selector's colons do not match the method's arguments";
  }
  const char* text;
};

/// The classes that answer a message and how: "-NSMenu" for an instance method of NSMenu (sent
/// to an NSMenu or an instance of a subclass), "+NSStatusBar" for a class method; a message
/// that several classes answer names each, one space apart ("-NSMenuItem -NSButton"), all of
/// one kind: `Kind`, + or -, which the message's type says. The form is checked at compile
/// time; scripts/check-objc.py reads it to ask GNUstep's runtime whether each class answers
/// the selector, and with which types.
template <char Kind>
struct Receivers {
  consteval Receivers(const char* receivers) : text(receivers) {
    const char* c = receivers;
    do {
      if (*c != '+' && *c != '-') throw "a receiver starts with + (class method) or - (instance method)";
      if (*c != Kind) throw "a class method is a ClassMessage, an instance method a Message";
      ++c;
      const auto letter = [](char x) { return (x >= 'A' && x <= 'Z') || (x >= 'a' && x <= 'z') || x == '_'; };
      if (!letter(*c)) throw "a receiver's + or - is followed by its class's name";
      while (letter(*c) || (*c >= '0' && *c <= '9')) ++c;
      if (*c == ' ')
        ++c;
      else if (*c != '\0')
        throw "receivers are class names after + or -, one space apart";
    } while (*c != '\0');
    if (c[-1] == ' ') throw "receivers are class names after + or -, one space apart";
  }
  const char* text;
};

/// The first macOS that has a method, as Apple's page gives it. In a build for a Mac it must
/// be no newer than the deployment target, checked as the table compiles: no message is
/// sent behind an availability check, so a newer method cannot be in the table.
struct Since {
  consteval Since(int major, int minor) : version(major * 10000 + minor * 100) {
#ifdef __ENVIRONMENT_MAC_OS_X_VERSION_MIN_REQUIRED__
    if (version > __ENVIRONMENT_MAC_OS_X_VERSION_MIN_REQUIRED__) throw "the method is newer than the oldest macOS";
#endif
  }
  int version;
};

/// What every message of the table has, whatever its prototype: its selector, its name and
/// receivers as the table writes them, and the encodings of its prototype's types, for the
/// checks that go through the whole table (the first run on a Mac compares them with the
/// running system's methods).
class MessageEntry {
 public:
  SEL selector() const { return selector_; }
  const char* name() const { return name_; }
  const char* receivers() const { return receivers_; }
  const MethodTypes& types() const { return *types_; }

 protected:
  MessageEntry(const char* name, const char* receivers, const MethodTypes& types)
      : selector_(sel_registerName(name)), name_(name), receivers_(receivers), types_(&types) {}

 private:
  SEL selector_;
  const char* name_;
  const char* receivers_;
  const MethodTypes* types_;
};

/// The receiver of a message: an object, or a class for a class method.
template <class Receiver>
concept MessageReceiver = std::same_as<Receiver, id> || std::same_as<Receiver, Class>;

template <MessageReceiver Receiver, class Prototype>
class MessageTo;

/// A method's selector together with the method's C prototype `Result(Arguments...)` (the
/// receiver and the selector left out), the kind of receiver it goes to (an object, `id`, or
/// a class, `Class`) and the classes that answer it. Sending it calls objc_msgSend cast to
/// exactly `Result(id, SEL, Arguments...)`, so the arguments are converted to the method's
/// types (BOOL, NSInteger, CGFloat...) at the call, and only to a receiver of its kind.
template <MessageReceiver Receiver, class Result, class... Arguments>
class MessageTo<Receiver, Result(Arguments...)> : public MessageEntry {
 public:
  /// sel_registerName of the name. `since`: the method's first macOS, where it is later than
  /// the oldest that Apple's pages list (10.0).
  explicit MessageTo(SelectorName<sizeof...(Arguments)> name,
                     Receivers<std::same_as<Receiver, Class> ? '+' : '-'> receivers, Since since = {10, 0})
      : MessageEntry(name.text, receivers.text, method_types<Result(Arguments...)>) {
    static_cast<void>(since);
  }
};

/// An instance method: sent to an object.
template <class Prototype>
using Message = MessageTo<id, Prototype>;
/// A class method: sent to a class.
template <class Prototype>
using ClassMessage = MessageTo<Class, Prototype>;

/// Whether the x86-64 ABI returns a `Result` through memory whose address the caller passes,
/// in which case the message goes through objc_msgSend_stret: structures larger than 16
/// bytes, such as NSRect. arm64 has no such variant: objc_msgSend handles every result.
template <class Result>
consteval bool result_in_memory() {
#if GK_MACOS_X86_64
  if constexpr (std::is_class_v<Result>) return sizeof(Result) > 16;
#endif
  return false;
}
template <class Result>
inline constexpr bool returned_in_memory = result_in_memory<Result>();

/// `[receiver message:arguments...]`: an instance method to an object, a class method to a
/// class. A null receiver gives a zero result without calling anything (the runtime's rule
/// for nil).
template <MessageReceiver Receiver, class Result, class... Arguments>
Result send(std::type_identity_t<Receiver> receiver, const MessageTo<Receiver, Result(Arguments...)>& message,
            std::type_identity_t<Arguments>... arguments) {
  static_assert(!std::is_same_v<std::remove_cv_t<Result>, long double>, "long double results need objc_msgSend_fpret");
  static_assert(!std::is_class_v<Result> || (std::is_trivially_copyable_v<Result> && std::is_standard_layout_v<Result>),
                "a structure result must be a plain C structure");
  const id object = reinterpret_cast<id>(receiver);
  // The runtime answers a message to nil with zeroed registers, but leaves a structure
  // returned through memory (an NSRect on x86-64) as it was: garbage. Nothing is sent here.
  if (object == nullptr) {
    if constexpr (std::is_void_v<Result>) {
      return;
    } else {
      return Result{};
    }
  }
#if GK_MACOS_X86_64
  if constexpr (returned_in_memory<Result>) {
    using Function = Result (*)(id, SEL, Arguments...);
    return reinterpret_cast<Function>(&objc_msgSend_stret)(object, message.selector(), arguments...);
  }
#endif
  using Function = Result (*)(id, SEL, Arguments...);
  return reinterpret_cast<Function>(&objc_msgSend)(object, message.selector(), arguments...);
}

/// `[super message:arguments...]` sent by `receiver`, whose method search starts at
/// `superclass` (the superclass of the class whose method is sending it).
template <class Result, class... Arguments>
Result send_super(id receiver, Class superclass, const Message<Result(Arguments...)>& message,
                  std::type_identity_t<Arguments>... arguments) {
  static_assert(!returned_in_memory<Result>, "structure results through memory need objc_msgSendSuper_stret");
  objc_super super{receiver, superclass};
  using Function = Result (*)(objc_super*, SEL, Arguments...);
  return reinterpret_cast<Function>(&objc_msgSendSuper)(&super, message.selector(), arguments...);
}

/// The block of NSTimer's timerWithTimeInterval:repeats:block: (`void (^)(NSTimer *timer)`).
using TimerBlock = void (^)(id timer);
/// The block of addObserverForName:object:queue:usingBlock:
/// (`void (^)(NSNotification *notification)`).
using NotificationBlock = void (^)(id notification);

/// Every class the backend sends a class method to, by name (objc_getClass). Each is null
/// when its framework is not loaded, which linking AppKit and ServiceManagement rules out.
struct Classes {
  Class NSApplication = objc_getClass("NSApplication");
  Class NSColor = objc_getClass("NSColor");
  Class NSFont = objc_getClass("NSFont");
  Class NSImage = objc_getClass("NSImage");
  Class NSImageView = objc_getClass("NSImageView");
  Class NSMenu = objc_getClass("NSMenu");
  Class NSMenuItem = objc_getClass("NSMenuItem");
  Class NSNotificationCenter = objc_getClass("NSNotificationCenter");
  Class NSNumber = objc_getClass("NSNumber");
  Class NSObject = objc_getClass("NSObject");
  Class NSOperationQueue = objc_getClass("NSOperationQueue");
  Class NSProcessInfo = objc_getClass("NSProcessInfo");
  Class NSRunLoop = objc_getClass("NSRunLoop");
  Class NSRunningApplication = objc_getClass("NSRunningApplication");
  Class NSScreen = objc_getClass("NSScreen");
  Class NSStatusBar = objc_getClass("NSStatusBar");
  Class NSString = objc_getClass("NSString");
  Class NSTextField = objc_getClass("NSTextField");
  Class NSTimer = objc_getClass("NSTimer");
  Class NSURL = objc_getClass("NSURL");
  Class NSView = objc_getClass("NSView");
  Class NSWorkspace = objc_getClass("NSWorkspace");
  Class SMAppService = objc_getClass("SMAppService");
};

/// The classes, looked up on first use (thread-safe) and kept for the life of the process.
const Classes& classes();

/// Every message the backend sends, named after its selector (colons become underscores; a
/// name that is a C++ keyword takes one more at its end), with the classes that answer it and
/// the documented Objective-C declaration beside it. Object parameters and results (NSString *,
/// NSImage *, instancetype...) are `id`; the first macOS that has the method (`Since`) is given
/// where Apple's page gives one later than 10.0.
struct Messages {
  // NSObject
  ClassMessage<id()> alloc{"alloc", "+NSObject"};      ///< + (instancetype)alloc  (+1)
  Message<id()> init{"init", "-NSObject"};             ///< - (instancetype)init  (consumes the alloc reference)
  ClassMessage<id()> new_{"new", "+NSObject"};         ///< + (instancetype)new  (+1)
  Message<id()> retain{"retain", "-NSObject"};         ///< - (instancetype)retain
  Message<void()> release{"release", "-NSObject"};     ///< - (oneway void)release
  Message<void()> dealloc{"dealloc", "-NSObject"};     ///< - (void)dealloc  (to super only)
  ClassMessage<Class()> class_{"class", "+NSObject"};  ///< + (Class)class
  Message<BOOL(Class)> isKindOfClass_{"isKindOfClass:", "-NSObject"};  ///< - (BOOL)isKindOfClass:(Class)aClass

  // NSApplication
  ClassMessage<id()> sharedApplication{"sharedApplication",
                                       "+NSApplication"};        ///< + (NSApplication *)sharedApplication
  Message<void()> run{"run", "-NSApplication"};                  ///< - (void)run
  Message<void(id)> terminate_{"terminate:", "-NSApplication"};  ///< - (void)terminate:(id)sender
  // setDelegate: (below, with NSMenu's) - (void)setDelegate:(id<NSApplicationDelegate>)delegate  (weak)

  // NSProcessInfo
  ClassMessage<id()> processInfo{"processInfo", "+NSProcessInfo"};  ///< + (NSProcessInfo *)processInfo
  /// - (id<NSObject>)beginActivityWithOptions:(NSActivityOptions)options reason:(NSString *)reason  (10.9)
  Message<id(NSActivityOptions, id)> beginActivityWithOptions_reason_{
      "beginActivityWithOptions:reason:", "-NSProcessInfo", Since{10, 9}};
  Message<void(id)> endActivity_{"endActivity:", "-NSProcessInfo",
                                 Since{10, 9}};  ///< - (void)endActivity:(id<NSObject>)activity  (10.9)

  // NSStatusBar, NSStatusItem
  ClassMessage<id()> systemStatusBar{"systemStatusBar", "+NSStatusBar"};  ///< + (NSStatusBar *)systemStatusBar
  Message<id(CGFloat)> statusItemWithLength_{
      "statusItemWithLength:", "-NSStatusBar"};  ///< - (NSStatusItem *)statusItemWithLength:(CGFloat)length
  Message<id()> button{"button", "-NSStatusItem", Since{10, 10}};  ///< - (NSStatusBarButton *)button  (10.10)
  Message<void(id)> setMenu_{"setMenu:", "-NSStatusItem"};         ///< - (void)setMenu:(NSMenu *)menu

  // NSMenu
  Message<void(BOOL)> setAutoenablesItems_{"setAutoenablesItems:",
                                           "-NSMenu"};  ///< - (void)setAutoenablesItems:(BOOL)flag
  Message<void(id)> setDelegate_{
      "setDelegate:",
      "-NSMenu -NSApplication"};  ///< - (void)setDelegate:(id<NSMenuDelegate>)delegate  (weak); NSApplication's takes id<NSApplicationDelegate>
  Message<void()> removeAllItems{"removeAllItems", "-NSMenu", Since{10, 6}};  ///< - (void)removeAllItems  (10.6)
  Message<void(id)> addItem_{"addItem:", "-NSMenu"};                          ///< - (void)addItem:(NSMenuItem *)newItem

  // NSMenuItem
  ClassMessage<id()> separatorItem{"separatorItem", "+NSMenuItem"};  ///< + (NSMenuItem *)separatorItem
  /// - (instancetype)initWithTitle:(NSString *)string action:(SEL)selector keyEquivalent:(NSString *)charCode
  Message<id(id, SEL, id)> initWithTitle_action_keyEquivalent_{"initWithTitle:action:keyEquivalent:", "-NSMenuItem"};
  Message<void(BOOL)> setEnabled_{"setEnabled:", "-NSMenuItem"};  ///< - (void)setEnabled:(BOOL)enabled
  Message<void(id)> setTarget_{"setTarget:", "-NSMenuItem"};      ///< - (void)setTarget:(id)target  (weak)
  Message<void(NSInteger)> setTag_{"setTag:", "-NSMenuItem"};     ///< - (void)setTag:(NSInteger)tag
  Message<NSInteger()> tag{"tag", "-NSMenuItem"};                 ///< - (NSInteger)tag
  Message<void(NSControlStateValue)> setState_{"setState:",
                                               "-NSMenuItem"};  ///< - (void)setState:(NSControlStateValue)state
  Message<void(id)> setView_{"setView:", "-NSMenuItem"};        ///< - (void)setView:(NSView *)view

  // NSMenuItem and NSButton
  Message<void(id)> setImage_{"setImage:", "-NSMenuItem -NSButton"};  ///< - (void)setImage:(NSImage *)image
  Message<void(id)> setTitle_{"setTitle:", "-NSMenuItem -NSButton"};  ///< - (void)setTitle:(NSString *)title

  // NSView
  Message<id(NSRect)> initWithFrame_{"initWithFrame:", "-NSView"};  ///< - (instancetype)initWithFrame:(NSRect)frameRect
  Message<NSRect()> frame{"frame", "-NSView"};                      ///< - (NSRect)frame  (x86-64: through memory)
  Message<void(NSRect)> setFrame_{"setFrame:", "-NSView"};          ///< - (void)setFrame:(NSRect)frame
  Message<void(NSPoint)> setFrameOrigin_{"setFrameOrigin:", "-NSView"};  ///< - (void)setFrameOrigin:(NSPoint)newOrigin
  Message<void(id)> addSubview_{"addSubview:", "-NSView"};               ///< - (void)addSubview:(NSView *)view
  Message<void(id)> setToolTip_{"setToolTip:", "-NSView"};               ///< - (void)setToolTip:(NSString *)toolTip
  Message<void(id)> setAccessibilityLabel_{
      "setAccessibilityLabel:", "-NSView",
      Since{10, 10}};  ///< - (void)setAccessibilityLabel:(NSString *)label  (10.10)
  Message<void(BOOL)> setAccessibilityElement_{
      "setAccessibilityElement:", "-NSView",
      Since{10, 10}};  ///< - (void)setAccessibilityElement:(BOOL)element  (10.10)

  // NSControl, NSTextField
  Message<void(id)> setFont_{"setFont:", "-NSControl"};  ///< - (void)setFont:(NSFont *)font
  Message<void()> sizeToFit{"sizeToFit", "-NSControl"};  ///< - (void)sizeToFit
  ClassMessage<id(id)> labelWithString_{
      "labelWithString:", "+NSTextField",
      Since{10, 12}};  ///< + (instancetype)labelWithString:(NSString *)stringValue  (10.12)
  Message<void(id)> setTextColor_{"setTextColor:", "-NSTextField"};  ///< - (void)setTextColor:(NSColor *)textColor

  // NSFont, NSColor
  /// + (NSFont *)systemFontOfSize:(CGFloat)fontSize weight:(NSFontWeight)weight  (10.11)
  ClassMessage<id(CGFloat, NSFontWeight)> systemFontOfSize_weight_{"systemFontOfSize:weight:", "+NSFont",
                                                                   Since{10, 11}};
  ClassMessage<id()> labelColor{"labelColor", "+NSColor", Since{10, 10}};  ///< + (NSColor *)labelColor  (10.10)
  ClassMessage<id()> secondaryLabelColor{"secondaryLabelColor", "+NSColor",
                                         Since{10, 10}};  ///< + (NSColor *)secondaryLabelColor  (10.10)
  ClassMessage<id()> controlAccentColor{"controlAccentColor", "+NSColor",
                                        Since{10, 14}};  ///< + (NSColor *)controlAccentColor  (10.14)

  // NSImage, NSImageView
  Message<id(id)> initWithData_{"initWithData:", "-NSImage"};    ///< - (instancetype)initWithData:(NSData *)data
  Message<void(NSSize)> setSize_{"setSize:", "-NSImage"};        ///< - (void)setSize:(NSSize)size
  Message<void(BOOL)> setTemplate_{"setTemplate:", "-NSImage"};  ///< - (void)setTemplate:(BOOL)isTemplate
  /// + (NSImage *)imageWithSystemSymbolName:(NSString *)name accessibilityDescription:(NSString *)description  (11.0)
  ClassMessage<id(id, id)> imageWithSystemSymbolName_accessibilityDescription_{
      "imageWithSystemSymbolName:accessibilityDescription:", "+NSImage", Since{11, 0}};
  ClassMessage<id(id)> imageViewWithImage_{
      "imageViewWithImage:", "+NSImageView",
      Since{10, 12}};  ///< + (instancetype)imageViewWithImage:(NSImage *)image  (10.12)
  Message<void(id)> setContentTintColor_{"setContentTintColor:", "-NSImageView",
                                         Since{10, 14}};  ///< - (void)setContentTintColor:(NSColor *)color  (10.14)

  // NSString, NSArray, NSDictionary, NSNumber
  ClassMessage<id(const char*)> stringWithUTF8String_{
      "stringWithUTF8String:", "+NSString"};  ///< + (instancetype)stringWithUTF8String:(const char *)bytes
  Message<const char*()> UTF8String{"UTF8String", "-NSString"};  ///< - (const char *)UTF8String  (autoreleased storage)
  Message<NSUInteger()> count{"count", "-NSArray"};              ///< - (NSUInteger)count
  /// - (void)getObjects:(ObjectType _Nonnull [])objects range:(NSRange)range  (not retained)
  Message<void(id*, NSRange)> getObjects_range_{"getObjects:range:", "-NSArray"};
  Message<id(id)> objectForKey_{"objectForKey:", "-NSDictionary"};            ///< - (id)objectForKey:(id)aKey
  Message<unsigned int()> unsignedIntValue{"unsignedIntValue", "-NSNumber"};  ///< - (unsigned int)unsignedIntValue

  // NSScreen
  ClassMessage<id()> screens{"screens", "+NSScreen"};                        ///< + (NSArray<NSScreen *> *)screens
  Message<id()> deviceDescription{"deviceDescription", "-NSScreen"};         ///< - (NSDictionary *)deviceDescription
  Message<id()> localizedName{"localizedName", "-NSScreen", Since{10, 15}};  ///< - (NSString *)localizedName  (10.15)
  ClassMessage<BOOL()> screensHaveSeparateSpaces{"screensHaveSeparateSpaces", "+NSScreen",
                                                 Since{10, 9}};  ///< + (BOOL)screensHaveSeparateSpaces  (10.9)

  // NSRunningApplication
  /// + (NSArray<NSRunningApplication *> *)runningApplicationsWithBundleIdentifier:(NSString *)bundleIdentifier
  ClassMessage<id(id)> runningApplicationsWithBundleIdentifier_{"runningApplicationsWithBundleIdentifier:",
                                                                "+NSRunningApplication"};
  Message<pid_t()> processIdentifier{"processIdentifier", "-NSRunningApplication"};  ///< - (pid_t)processIdentifier
  Message<BOOL()> isTerminated{"isTerminated", "-NSRunningApplication"};             ///< - (BOOL)isTerminated

  // NSNotificationCenter, NSOperationQueue, NSWorkspace, NSURL
  ClassMessage<id()> defaultCenter{"defaultCenter",
                                   "+NSNotificationCenter"};  ///< + (NSNotificationCenter *)defaultCenter
  /// - (id<NSObject>)addObserverForName:(NSNotificationName)name object:(id)obj
  ///   queue:(NSOperationQueue *)queue usingBlock:(void (^)(NSNotification *notification))block
  /// The token is autoreleased; the center copies the block and keeps it until removeObserver:.
  Message<id(NSNotificationName, id, id, NotificationBlock)> addObserverForName_object_queue_usingBlock_{
      "addObserverForName:object:queue:usingBlock:", "-NSNotificationCenter"};
  Message<void(id)> removeObserver_{"removeObserver:",
                                    "-NSNotificationCenter"};             ///< - (void)removeObserver:(id)observer
  ClassMessage<id()> mainQueue{"mainQueue", "+NSOperationQueue"};         ///< + (NSOperationQueue *)mainQueue
  ClassMessage<id()> sharedWorkspace{"sharedWorkspace", "+NSWorkspace"};  ///< + (NSWorkspace *)sharedWorkspace
  Message<id()> notificationCenter{"notificationCenter",
                                   "-NSWorkspace"};        ///< - (NSNotificationCenter *)notificationCenter
  Message<BOOL(id)> openURL_{"openURL:", "-NSWorkspace"};  ///< - (BOOL)openURL:(NSURL *)url
  ClassMessage<id(id)> URLWithString_{"URLWithString:",
                                      "+NSURL"};  ///< + (instancetype)URLWithString:(NSString *)URLString

  // NSTimer, NSRunLoop
  /// + (NSTimer *)timerWithTimeInterval:(NSTimeInterval)interval repeats:(BOOL)repeats
  ///   block:(void (^)(NSTimer *timer))block  (10.12; the timer copies the block)
  ClassMessage<id(NSTimeInterval, BOOL, TimerBlock)> timerWithTimeInterval_repeats_block_{
      "timerWithTimeInterval:repeats:block:", "+NSTimer", Since{10, 12}};
  Message<void(NSTimeInterval)> setTolerance_{
      "setTolerance:", "-NSTimer", Since{10, 9}};        ///< - (void)setTolerance:(NSTimeInterval)tolerance  (10.9)
  Message<void()> invalidate{"invalidate", "-NSTimer"};  ///< - (void)invalidate
  ClassMessage<id()> mainRunLoop{"mainRunLoop", "+NSRunLoop"};  ///< + (NSRunLoop *)mainRunLoop
  Message<void(id, NSRunLoopMode)> addTimer_forMode_{
      "addTimer:forMode:", "-NSRunLoop"};  ///< - (void)addTimer:(NSTimer *)timer forMode:(NSRunLoopMode)mode

  // SMAppService (ServiceManagement), NSError
  ClassMessage<id()> mainAppService{
      "mainAppService", "+SMAppService",
      Since{13, 0}};  ///< @property (class, readonly) SMAppService *mainAppService  (13.0)
  Message<SMAppServiceStatus()> status{"status", "-SMAppService",
                                       Since{13, 0}};  ///< @property (readonly) SMAppServiceStatus status  (13.0)
  /// - (BOOL)registerAndReturnError:(NSError **)error  (13.0; the error is autoreleased)
  Message<BOOL(id*)> registerAndReturnError_{"registerAndReturnError:", "-SMAppService", Since{13, 0}};
  /// - (BOOL)unregisterAndReturnError:(NSError **)error  (13.0; the error is autoreleased)
  Message<BOOL(id*)> unregisterAndReturnError_{"unregisterAndReturnError:", "-SMAppService", Since{13, 0}};
  /// + (void)openSystemSettingsLoginItems  (13.0)
  ClassMessage<void()> openSystemSettingsLoginItems{"openSystemSettingsLoginItems", "+SMAppService", Since{13, 0}};
  Message<id()> localizedDescription{"localizedDescription",
                                     "-NSError"};  ///< @property (readonly, copy) NSString *localizedDescription

  /// Every message above, each once, in the order written.
  // One list, packed as written.
  // clang-format off
  auto all() const {
    return std::to_array<const MessageEntry*>({
        &alloc, &init, &new_, &retain, &release, &dealloc, &class_, &isKindOfClass_, &sharedApplication, &run,
        &terminate_, &processInfo, &beginActivityWithOptions_reason_, &endActivity_, &systemStatusBar,
        &statusItemWithLength_, &button, &setMenu_, &setAutoenablesItems_, &setDelegate_, &removeAllItems, &addItem_,
        &separatorItem, &initWithTitle_action_keyEquivalent_, &setEnabled_, &setTarget_, &setTag_, &tag, &setState_,
        &setView_, &setImage_, &setTitle_, &initWithFrame_, &frame, &setFrame_, &setFrameOrigin_, &addSubview_,
        &setToolTip_, &setAccessibilityLabel_, &setAccessibilityElement_, &setFont_, &sizeToFit, &labelWithString_,
        &setTextColor_, &systemFontOfSize_weight_, &labelColor, &secondaryLabelColor, &controlAccentColor,
        &initWithData_, &setSize_, &setTemplate_, &imageWithSystemSymbolName_accessibilityDescription_,
        &imageViewWithImage_, &setContentTintColor_, &stringWithUTF8String_, &UTF8String, &count, &getObjects_range_,
        &objectForKey_, &unsignedIntValue, &screens, &deviceDescription, &localizedName, &screensHaveSeparateSpaces,
        &runningApplicationsWithBundleIdentifier_, &processIdentifier, &isTerminated, &defaultCenter,
        &addObserverForName_object_queue_usingBlock_, &removeObserver_, &mainQueue, &sharedWorkspace,
        &notificationCenter, &openURL_, &URLWithString_, &timerWithTimeInterval_repeats_block_, &setTolerance_,
        &invalidate, &mainRunLoop, &addTimer_forMode_, &mainAppService, &status, &registerAndReturnError_,
        &unregisterAndReturnError_, &openSystemSettingsLoginItems, &localizedDescription});
  }
  // clang-format on
};

// all() lists every member: the table holds messages only, each of one entry's size.
static_assert(sizeof(Messages) == std::tuple_size_v<decltype(std::declval<Messages>().all())> * sizeof(MessageEntry));

/// The messages, their selectors registered on first use (thread-safe) and kept for the life
/// of the process.
const Messages& messages();

}  // namespace gorvath_kelvo::platform::apple
