#include "platform/thread_start.h"

#include <pthread.h>
#include <sched.h>

#include <memory>

namespace qxd {
namespace {

struct Start {
  std::function<void()> work;
  cpu_set_t allowed;
  bool restore = false;
};

void* Run(void* arg) {
  std::unique_ptr<Start> start(static_cast<Start*>(arg));
  if (start->restore) pthread_setaffinity_np(pthread_self(), sizeof start->allowed, &start->allowed);
  try {
    start->work();
  } catch (...) {
    // Nothing may leave a thread's start routine.
  }
  return nullptr;
}

}  // namespace

bool StartThreadBeside(std::function<void()> work) {
  auto start = std::make_unique<Start>();
  start->work = std::move(work);
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  const int here = sched_getcpu();
  CPU_ZERO(&start->allowed);
  if (here >= 0 && sched_getaffinity(0, sizeof start->allowed, &start->allowed) == 0 &&
      CPU_COUNT(&start->allowed) > 1 && CPU_ISSET(here, &start->allowed)) {
    cpu_set_t elsewhere = start->allowed;
    CPU_CLR(here, &elsewhere);
    start->restore = pthread_attr_setaffinity_np(&attr, sizeof elsewhere, &elsewhere) == 0;
  }
  pthread_t thread;
  const int made = pthread_create(&thread, &attr, Run, start.get());
  pthread_attr_destroy(&attr);
  if (made != 0) return false;
  start.release();
  return true;
}

int ProcessorsToRunOn() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return 1;
  return CPU_COUNT(&allowed) > 0 ? CPU_COUNT(&allowed) : 1;
}

}  // namespace qxd
