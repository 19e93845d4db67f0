#include "platform/sim/readers/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace gorvath_kelvo::platform::sim {

Result<std::string> read_regular_file(const std::string& path, std::size_t limit) {
  // Opened without waiting, so that a FIFO without a writer is refused rather than waited on.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (descriptor < 0) return fail(std::string("cannot be read: ") + std::strerror(errno));
  struct Closer {
    int descriptor;
    ~Closer() { ::close(descriptor); }
  } closer{descriptor};
  struct stat facts {};
  if (::fstat(descriptor, &facts) != 0) return fail(std::string("cannot be read: ") + std::strerror(errno));
  if (S_ISDIR(facts.st_mode)) return fail("is a directory");
  if (!S_ISREG(facts.st_mode)) return fail("not a regular file");
  const std::string too_large = "larger than " + std::to_string(limit >> 20) + " MiB";
  if (facts.st_size > static_cast<off_t>(limit)) return fail(too_large);
  // Read to its end, however it changes meanwhile, but never beyond the limit.
  std::string text;
  text.reserve(static_cast<std::size_t>(facts.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return fail(std::string("cannot be read: ") + std::strerror(errno));
    if (got == 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
    if (text.size() > limit) return fail(too_large);
  }
  return text;
}

}  // namespace gorvath_kelvo::platform::sim
