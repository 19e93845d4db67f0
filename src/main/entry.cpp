#include "main/main.h"
#include "platform/posix.h"

int main(int argc, char** argv) {
  gorvath_kelvo::platform::process_started(argc, argv);
  return gorvath_kelvo::run_process();
}
