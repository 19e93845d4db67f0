/* Asks GNUstep's Objective-C runtime about classes and methods, for scripts/check-objc.py.
 *
 * Compiled with gcc's Objective-C front end and linked with gnustep-gui and gnustep-base, so
 * that every class of both libraries is registered with gcc's runtime when the program
 * starts. It uses the runtime's C interface only. Reads questions on standard input, one a
 * line, and answers each on standard output with one tab-separated line:
 *
 *   class NAME                 ->  class NAME present | absent
 *   method KIND CLASS SELECTOR ->  method KIND CLASS SELECTOR ENCODING | absent | no-class
 *   protocol NAME SELECTOR     ->  protocol NAME SELECTOR ENCODING | absent | no-protocol
 *
 * KIND is "+" for a class method (looked up on the metaclass) or "-" for an instance method;
 * both lookups follow the superclass chain, as a message does. ENCODING is the method's type
 * encoding as the runtime keeps it (result, receiver, selector, arguments, with frame
 * offsets).
 *
 * The methods are read from each class's own method list rather than looked up as a message
 * would (class_getInstanceMethod), which in gcc's runtime installs the class's dispatch table
 * and so runs its +initialize: AppKit's would read user defaults and set up colours and
 * fonts.
 *
 * A protocol is answered with the instance method it declares, required or optional, as
 * GNUstep's AppKit headers declare it: the protocols asked about are named below, which is
 * what registers them with the runtime. */
#import <AppKit/NSApplication.h>
#import <AppKit/NSMenu.h>
#include <objc/runtime.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The method of that name in the class or its nearest superclass that has one, or NULL. */
static Method find_method(Class cls, const char *selector) {
  for (; cls != Nil; cls = class_getSuperclass(cls)) {
    unsigned int count = 0;
    Method *methods = class_copyMethodList(cls, &count);
    Method found = NULL;
    for (unsigned int i = 0; i < count && found == NULL; ++i) {
      if (strcmp(sel_getName(method_getName(methods[i])), selector) == 0) found = methods[i];
    }
    free(methods);
    if (found != NULL) return found;
  }
  return NULL;
}

/* The protocols the program's classes adopt (a protocol not here answers no-protocol, which
   the check refuses). */
static Protocol *const known_protocols[] = {@protocol(NSObject), @protocol(NSMenuDelegate),
                                            @protocol(NSApplicationDelegate)};

/* The instance method `protocol` declares for the selector, required or optional, or NULL. */
static const char *declared(Protocol *protocol, const char *selector) {
  SEL name = sel_registerName(selector);
  struct objc_method_description found = protocol_getMethodDescription(protocol, name, YES, YES);
  if (found.types == NULL) found = protocol_getMethodDescription(protocol, name, NO, YES);
  return found.types;
}

int main(void) {
  char line[1024];
  while (fgets(line, sizeof line, stdin) != NULL) {
    line[strcspn(line, "\r\n")] = '\0';
    char kind[8], class_name[256], selector[512];
    if (sscanf(line, "class %255s", class_name) == 1) {
      printf("class\t%s\t%s\n", class_name, objc_getClass(class_name) != Nil ? "present" : "absent");
    } else if (sscanf(line, "method %7s %255s %511s", kind, class_name, selector) == 3 &&
               (strcmp(kind, "+") == 0 || strcmp(kind, "-") == 0)) {
      Class cls = objc_getClass(class_name);
      const char *answer = "no-class";
      if (cls != Nil) {
        Class searched = kind[0] == '+' ? object_getClass((id)cls) : cls;
        Method method = find_method(searched, selector);
        answer = method != NULL ? method_getTypeEncoding(method) : "absent";
      }
      printf("method\t%s\t%s\t%s\t%s\n", kind, class_name, selector, answer);
    } else if (sscanf(line, "protocol %255s %511s", class_name, selector) == 2) {
      Protocol *protocol = NULL;
      for (size_t i = 0; i < sizeof known_protocols / sizeof known_protocols[0]; ++i) {
        if (strcmp(protocol_getName(known_protocols[i]), class_name) == 0) protocol = known_protocols[i];
      }
      const char *answer = "no-protocol";
      if (protocol != NULL) {
        const char *types = declared(protocol, selector);
        answer = types != NULL ? types : "absent";
      }
      printf("protocol\t%s\t%s\t%s\n", class_name, selector, answer);
    } else {
      fprintf(stderr, "objc-probe: cannot read the question \"%s\"\n", line);
      return 2;
    }
  }
  return fflush(stdout) == 0 ? 0 : 1;
}
