#include <pthread.h>

#include <memory>
#include <utility>

#include "platform/posix/shared.h"

namespace gorvath_kelvo::platform {

struct ThreadObject {
  pthread_t thread{};
  bool joined = false;
};

namespace {

// What a new thread runs; the thread owns it, so that a detached thread outlives its handle.
struct ThreadStart {
  std::string name;
  std::function<void()> body;
};

extern "C" void* thread_main(void* argument) {
  std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(argument));
  posix::name_this_thread(start->name);
  start->body();
  return nullptr;
}

}  // namespace

void posix::name_this_thread(const std::string& name) {
#if defined(__APPLE__)
  // macOS names only the calling thread, up to 63 bytes.
  pthread_setname_np(name.substr(0, 63).c_str());
#elif defined(__linux__)
  // Linux keeps at most 15 bytes of a thread's name.
  pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
#else
#error "written for Linux and macOS only"
#endif
}

void thread_release(ThreadObject* thread) {
  if (!thread->joined) pthread_detach(thread->thread);
  delete thread;
}

void thread_join(Thread& thread) {
  if (!thread) return;
  pthread_join(thread.get()->thread, nullptr);
  thread.get()->joined = true;
  thread.reset();
}

std::expected<Thread, int> posix::thread_create(std::string name, std::size_t stack_size, std::function<void()> body) {
  pthread_attr_t attributes;
  if (int error = pthread_attr_init(&attributes); error != 0) return std::unexpected(error);
  if (int error = pthread_attr_setstacksize(&attributes, stack_size); error != 0) {
    pthread_attr_destroy(&attributes);
    return std::unexpected(error);
  }
  auto start = std::make_unique<ThreadStart>(ThreadStart{std::move(name), std::move(body)});
  auto thread = std::make_unique<ThreadObject>();
  const int error = pthread_create(&thread->thread, &attributes, thread_main, start.get());
  pthread_attr_destroy(&attributes);
  if (error != 0) return std::unexpected(error);
  start.release();  // the new thread owns it now
  return Thread(thread.release());
}

}  // namespace gorvath_kelvo::platform
