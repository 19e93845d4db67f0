#include "platform/apple/objc_bridge.h"

namespace gorvath_kelvo::platform::apple {

const Classes& classes() {
  static const Classes table;
  return table;
}

const Messages& messages() {
  static const Messages table;
  return table;
}

}  // namespace gorvath_kelvo::platform::apple
