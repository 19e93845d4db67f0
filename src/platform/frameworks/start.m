// The double's start, and the protocols Apple's frameworks declare that the program looks
// up at run time. Compiled by gcc for the GNU runtime, whose module loading registers both:
// the runtime is ready by the time +load runs, so the double builds its classes from there.

#include <objc/objc.h>

void gk_frameworks_start(void);

@protocol NSMenuDelegate
@optional
- (void)menuNeedsUpdate:(id)menu;
- (void)menuWillOpen:(id)menu;
- (void)menuDidClose:(id)menu;
@end

@protocol NSApplicationDelegate
@optional
- (void)applicationDidFinishLaunching:(id)notification;
- (void)applicationWillTerminate:(id)notification;
@end

__attribute__((objc_root_class))
@interface GKFrameworksStart <NSMenuDelegate, NSApplicationDelegate> {
  Class isa;
}
@end

@implementation GKFrameworksStart
+ (void)load {
  gk_frameworks_start();
}
@end
