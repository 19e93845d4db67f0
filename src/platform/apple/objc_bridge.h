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

#include <concepts>
#include <cstddef>
#include <type_traits>

#include "platform/apple/macos.h"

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

template <class Prototype>
class Message;

/// A method's selector together with the method's C prototype `Result(Arguments...)` (the
/// receiver and the selector left out). Sending it calls objc_msgSend cast to exactly
/// `Result(id, SEL, Arguments...)`, so the arguments are converted to the method's types
/// (BOOL, NSInteger, CGFloat...) at the call.
template <class Result, class... Arguments>
class Message<Result(Arguments...)> {
 public:
  /// sel_registerName of the name.
  explicit Message(SelectorName<sizeof...(Arguments)> name) : selector_(sel_registerName(name.text)) {}
  SEL selector() const { return selector_; }

 private:
  SEL selector_;
};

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

/// The receiver of a message: an object, or a class for a class method.
template <class Receiver>
concept MessageReceiver = std::same_as<Receiver, id> || std::same_as<Receiver, Class>;

/// `[receiver message:arguments...]`. A null receiver gives a zero result without calling
/// anything (the runtime's rule for nil).
template <MessageReceiver Receiver, class Result, class... Arguments>
Result send(Receiver receiver, const Message<Result(Arguments...)>& message,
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
/// when AppKit or Foundation is not loaded, which linking AppKit rules out.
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
};

/// The classes, looked up on first use (thread-safe) and kept for the life of the process.
const Classes& classes();

/// Every message the backend sends, named after its selector (colons become underscores),
/// with the documented Objective-C declaration beside it. Object parameters and results
/// (NSString *, NSImage *, instancetype...) are `id`; the availability is given where it is
/// later than macOS 10.9.
struct Messages {
  // NSObject
  Message<id()> alloc{"alloc"};                               ///< + (instancetype)alloc  (+1)
  Message<id()> init{"init"};                                 ///< - (instancetype)init  (consumes the alloc reference)
  Message<id()> new_{"new"};                                  ///< + (instancetype)new  (+1)
  Message<id()> retain{"retain"};                             ///< - (instancetype)retain
  Message<void()> release{"release"};                         ///< - (oneway void)release
  Message<void()> dealloc{"dealloc"};                         ///< - (void)dealloc  (to super only)
  Message<Class()> class_{"class"};                           ///< + (Class)class
  Message<BOOL(Class)> isKindOfClass_{"isKindOfClass:"};      ///< - (BOOL)isKindOfClass:(Class)aClass

  // NSApplication
  Message<id()> sharedApplication{"sharedApplication"};       ///< + (NSApplication *)sharedApplication
  Message<void()> run{"run"};                                 ///< - (void)run
  Message<void(id)> terminate_{"terminate:"};                 ///< - (void)terminate:(id)sender

  // NSStatusBar, NSStatusItem
  Message<id()> systemStatusBar{"systemStatusBar"};                   ///< + (NSStatusBar *)systemStatusBar
  Message<id(CGFloat)> statusItemWithLength_{"statusItemWithLength:"};  ///< - (NSStatusItem *)statusItemWithLength:(CGFloat)length
  Message<id()> button{"button"};                                     ///< - (NSStatusBarButton *)button  (10.10)
  Message<void(id)> setMenu_{"setMenu:"};                             ///< - (void)setMenu:(NSMenu *)menu

  // NSMenu
  Message<void(BOOL)> setAutoenablesItems_{"setAutoenablesItems:"};  ///< - (void)setAutoenablesItems:(BOOL)flag
  Message<void(id)> setDelegate_{"setDelegate:"};                    ///< - (void)setDelegate:(id<NSMenuDelegate>)delegate  (weak)
  Message<void()> removeAllItems{"removeAllItems"};                  ///< - (void)removeAllItems  (10.6)
  Message<void(id)> addItem_{"addItem:"};                            ///< - (void)addItem:(NSMenuItem *)newItem

  // NSMenuItem
  Message<id()> separatorItem{"separatorItem"};  ///< + (NSMenuItem *)separatorItem
  /// - (instancetype)initWithTitle:(NSString *)string action:(SEL)selector keyEquivalent:(NSString *)charCode
  Message<id(id, SEL, id)> initWithTitle_action_keyEquivalent_{"initWithTitle:action:keyEquivalent:"};
  Message<void(BOOL)> setEnabled_{"setEnabled:"};                       ///< - (void)setEnabled:(BOOL)enabled
  Message<void(id)> setTarget_{"setTarget:"};                           ///< - (void)setTarget:(id)target  (weak)
  Message<void(NSInteger)> setTag_{"setTag:"};                          ///< - (void)setTag:(NSInteger)tag
  Message<NSInteger()> tag{"tag"};                                      ///< - (NSInteger)tag
  Message<void(NSControlStateValue)> setState_{"setState:"};            ///< - (void)setState:(NSControlStateValue)state
  Message<void(id)> setView_{"setView:"};                               ///< - (void)setView:(NSView *)view

  // NSMenuItem and NSButton
  Message<void(id)> setImage_{"setImage:"};  ///< - (void)setImage:(NSImage *)image
  Message<void(id)> setTitle_{"setTitle:"};  ///< - (void)setTitle:(NSString *)title

  // NSView
  Message<id(NSRect)> initWithFrame_{"initWithFrame:"};                     ///< - (instancetype)initWithFrame:(NSRect)frameRect
  Message<NSRect()> frame{"frame"};                                         ///< - (NSRect)frame  (x86-64: through memory)
  Message<void(NSRect)> setFrame_{"setFrame:"};                             ///< - (void)setFrame:(NSRect)frame
  Message<void(NSPoint)> setFrameOrigin_{"setFrameOrigin:"};                ///< - (void)setFrameOrigin:(NSPoint)newOrigin
  Message<void(id)> addSubview_{"addSubview:"};                             ///< - (void)addSubview:(NSView *)view
  Message<void(id)> setToolTip_{"setToolTip:"};                             ///< - (void)setToolTip:(NSString *)toolTip
  Message<void(id)> setAccessibilityLabel_{"setAccessibilityLabel:"};       ///< - (void)setAccessibilityLabel:(NSString *)label  (10.10)
  Message<void(BOOL)> setAccessibilityElement_{"setAccessibilityElement:"}; ///< - (void)setAccessibilityElement:(BOOL)element  (10.10)

  // NSControl, NSTextField
  Message<void(id)> setFont_{"setFont:"};                     ///< - (void)setFont:(NSFont *)font
  Message<void()> sizeToFit{"sizeToFit"};                     ///< - (void)sizeToFit
  Message<id(id)> labelWithString_{"labelWithString:"};       ///< + (instancetype)labelWithString:(NSString *)stringValue  (10.12)
  Message<void(id)> setTextColor_{"setTextColor:"};           ///< - (void)setTextColor:(NSColor *)textColor

  // NSFont, NSColor
  /// + (NSFont *)systemFontOfSize:(CGFloat)fontSize weight:(NSFontWeight)weight  (10.11)
  Message<id(CGFloat, NSFontWeight)> systemFontOfSize_weight_{"systemFontOfSize:weight:"};
  Message<id()> labelColor{"labelColor"};                     ///< + (NSColor *)labelColor  (10.10)
  Message<id()> secondaryLabelColor{"secondaryLabelColor"};   ///< + (NSColor *)secondaryLabelColor  (10.10)
  Message<id()> controlAccentColor{"controlAccentColor"};     ///< + (NSColor *)controlAccentColor  (10.14)

  // NSImage, NSImageView
  Message<id(id)> initWithData_{"initWithData:"};             ///< - (instancetype)initWithData:(NSData *)data
  Message<void(NSSize)> setSize_{"setSize:"};                 ///< - (void)setSize:(NSSize)size
  Message<void(BOOL)> setTemplate_{"setTemplate:"};           ///< - (void)setTemplate:(BOOL)isTemplate
  /// + (NSImage *)imageWithSystemSymbolName:(NSString *)name accessibilityDescription:(NSString *)description  (11.0)
  Message<id(id, id)> imageWithSystemSymbolName_accessibilityDescription_{
      "imageWithSystemSymbolName:accessibilityDescription:"};
  Message<id(id)> imageViewWithImage_{"imageViewWithImage:"};             ///< + (instancetype)imageViewWithImage:(NSImage *)image  (10.12)
  Message<void(id)> setContentTintColor_{"setContentTintColor:"};         ///< - (void)setContentTintColor:(NSColor *)color  (10.14)

  // NSString, NSArray, NSDictionary, NSNumber
  Message<id(const char*)> stringWithUTF8String_{"stringWithUTF8String:"};  ///< + (instancetype)stringWithUTF8String:(const char *)bytes
  Message<const char*()> UTF8String{"UTF8String"};                          ///< - (const char *)UTF8String  (autoreleased storage)
  Message<NSUInteger()> count{"count"};                                     ///< - (NSUInteger)count
  /// - (void)getObjects:(ObjectType _Nonnull [])objects range:(NSRange)range  (not retained)
  Message<void(id*, NSRange)> getObjects_range_{"getObjects:range:"};
  Message<id(id)> objectForKey_{"objectForKey:"};                           ///< - (id)objectForKey:(id)aKey
  Message<unsigned int()> unsignedIntValue{"unsignedIntValue"};             ///< - (unsigned int)unsignedIntValue

  // NSScreen
  Message<id()> screens{"screens"};                                     ///< + (NSArray<NSScreen *> *)screens
  Message<id()> deviceDescription{"deviceDescription"};                 ///< - (NSDictionary *)deviceDescription
  Message<id()> localizedName{"localizedName"};                         ///< - (NSString *)localizedName  (10.15)
  Message<BOOL()> screensHaveSeparateSpaces{"screensHaveSeparateSpaces"};  ///< + (BOOL)screensHaveSeparateSpaces  (10.9)

  // NSRunningApplication
  /// + (NSArray<NSRunningApplication *> *)runningApplicationsWithBundleIdentifier:(NSString *)bundleIdentifier
  Message<id(id)> runningApplicationsWithBundleIdentifier_{"runningApplicationsWithBundleIdentifier:"};
  Message<pid_t()> processIdentifier{"processIdentifier"};  ///< - (pid_t)processIdentifier
  Message<BOOL()> isTerminated{"isTerminated"};             ///< - (BOOL)isTerminated

  // NSNotificationCenter, NSOperationQueue, NSWorkspace, NSURL
  Message<id()> defaultCenter{"defaultCenter"};  ///< + (NSNotificationCenter *)defaultCenter
  /// - (id<NSObject>)addObserverForName:(NSNotificationName)name object:(id)obj
  ///   queue:(NSOperationQueue *)queue usingBlock:(void (^)(NSNotification *notification))block
  /// The token is autoreleased; the center copies the block and keeps it until removeObserver:.
  Message<id(NSNotificationName, id, id, NotificationBlock)> addObserverForName_object_queue_usingBlock_{
      "addObserverForName:object:queue:usingBlock:"};
  Message<void(id)> removeObserver_{"removeObserver:"};        ///< - (void)removeObserver:(id)observer
  Message<id()> mainQueue{"mainQueue"};                        ///< + (NSOperationQueue *)mainQueue
  Message<id()> sharedWorkspace{"sharedWorkspace"};            ///< + (NSWorkspace *)sharedWorkspace
  Message<id()> notificationCenter{"notificationCenter"};      ///< - (NSNotificationCenter *)notificationCenter
  Message<BOOL(id)> openURL_{"openURL:"};                      ///< - (BOOL)openURL:(NSURL *)url
  Message<id(id)> URLWithString_{"URLWithString:"};            ///< + (instancetype)URLWithString:(NSString *)URLString

  // NSTimer, NSRunLoop
  /// + (NSTimer *)timerWithTimeInterval:(NSTimeInterval)interval repeats:(BOOL)repeats
  ///   block:(void (^)(NSTimer *timer))block  (10.12; the timer copies the block)
  Message<id(NSTimeInterval, BOOL, TimerBlock)> timerWithTimeInterval_repeats_block_{
      "timerWithTimeInterval:repeats:block:"};
  Message<void(NSTimeInterval)> setTolerance_{"setTolerance:"};    ///< - (void)setTolerance:(NSTimeInterval)tolerance  (10.9)
  Message<void()> invalidate{"invalidate"};                        ///< - (void)invalidate
  Message<id()> mainRunLoop{"mainRunLoop"};                        ///< + (NSRunLoop *)mainRunLoop
  Message<void(id, NSRunLoopMode)> addTimer_forMode_{"addTimer:forMode:"};  ///< - (void)addTimer:(NSTimer *)timer forMode:(NSRunLoopMode)mode
};

/// The messages, their selectors registered on first use (thread-safe) and kept for the life
/// of the process.
const Messages& messages();

}  // namespace gorvath_kelvo::platform::apple
