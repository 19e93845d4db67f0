// Notification centers and the main operation queue.

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/appkit.h"
#include "platform/sim/runtime.h"
#include "platform/sim/world/references.h"
#include "platform/sim/world/registry.h"
#include "platform/sim/world/world.h"

namespace gorvath_kelvo::platform {

struct NotificationCenterObject {
  sim::Center kind = sim::Center::Default;
};

struct OperationQueueObject {};

struct ObserverObject {
  std::atomic<long> references{1};
  std::string name;
  bool main_queue = true;
  // Guarded by the centers' mutex; empty once the observer is removed.
  std::shared_ptr<NotificationBlock> block;
};

namespace {

// The system's two centers and the main queue live as long as the process.
struct Centers {
  NotificationCenterObject default_center{sim::Center::Default};
  NotificationCenterObject workspace_center{sim::Center::Workspace};
  OperationQueueObject main_queue;
  std::mutex mutex;
  std::vector<ObserverObject*> observers[2];
};

Centers& centers() { return sim::immortal<Centers>(); }

std::vector<ObserverObject*>& observers_of(Centers& c, sim::Center center) {
  return c.observers[center == sim::Center::Default ? 0 : 1];
}

ObserverObject* retain_observer(ObserverObject* observer) {
  sim::add_reference(observer);
  return observer;
}

// Runs the observer's block unless it was removed meanwhile.
void run_observer(ObserverObject* observer) {
  std::shared_ptr<NotificationBlock> block;
  {
    std::lock_guard lock(centers().mutex);
    block = observer->block;
  }
  if (block && *block) (*block)();
}

}  // namespace

void observer_release(ObserverObject* observer) {
  if (sim::drop_reference(observer)) delete observer;
}

NotificationCenterObject* notification_center_default_center() { return &centers().default_center; }

NotificationCenterObject* workspace_notification_center(WorkspaceObject*) { return &centers().workspace_center; }

OperationQueueObject* operation_queue_main_queue() { return &centers().main_queue; }

Observer notification_center_add_observer(NotificationCenterObject* center, std::string_view name,
                                          OperationQueueObject* queue, NotificationBlock block) {
  sim::autoreleased("NSObserver");
  auto* observer = new ObserverObject;
  observer->name = std::string(name);
  observer->main_queue = queue != nullptr;
  observer->block = std::make_shared<NotificationBlock>(std::move(block));
  auto& c = centers();
  std::lock_guard lock(c.mutex);
  observers_of(c, center->kind).push_back(retain_observer(observer));
  return Observer(observer);
}

void notification_center_remove_observer(NotificationCenterObject* center, ObserverObject* observer) {
  std::shared_ptr<NotificationBlock> block;
  bool found = false;
  {
    auto& c = centers();
    std::lock_guard lock(c.mutex);
    auto& list = observers_of(c, center->kind);
    auto it = std::find(list.begin(), list.end(), observer);
    if (it == list.end()) return;
    list.erase(it);
    block = std::move(observer->block);
    found = true;
  }
  // The block goes here, on the remover's thread, unless a delivery still holds it.
  block.reset();
  if (found) observer_release(observer);
}

namespace sim {

void post_notification(Center center, std::string_view name) {
  std::vector<ObserverObject*> due;
  {
    auto& c = centers();
    std::lock_guard lock(c.mutex);
    for (ObserverObject* observer : observers_of(c, center)) {
      if (observer->name == name) due.push_back(retain_observer(observer));
    }
  }
  for (ObserverObject* observer : due) {
    if (!observer->main_queue) {
      run_observer(observer);
      observer_release(observer);
      continue;
    }
    perform_on_main_thread([observer] {
      run_observer(observer);
      observer_release(observer);
    });
  }
}

int observer_count(Center center) {
  auto& c = centers();
  std::lock_guard lock(c.mutex);
  return static_cast<int>(observers_of(c, center).size());
}

}  // namespace sim
}  // namespace gorvath_kelvo::platform
