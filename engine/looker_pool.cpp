#include "engine/looker_pool.h"

#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/thread_start.h"

namespace qxd {

namespace {

struct Pool {
  explicit Pool(pid_t pid) : owner(pid) {}
  const pid_t owner;
  std::mutex m;
  std::condition_variable wake, idle;  // idle: also when a thread is started, or the starting ends
  std::function<void()> work;
  unsigned long round = 0;  // counts the works run
  unsigned threads = 0;     // started and waiting for work
  unsigned busy = 0;        // threads not yet done with the last work
  bool starting = false;
  bool started = false;  // every thread that could be started is
};

// The processors the process may run on, not the machine's: a process kept to
// two of them (taskset, a container's CPU set) gains nothing from four threads.
unsigned Wanted() {
  const unsigned cores = std::max(2u, static_cast<unsigned>(ProcessorsToRunOn()));
  return std::min(4u, cores - 1);
}

void Serve(Pool* p) {
  std::unique_lock<std::mutex> lock(p->m);
  ++p->threads;
  p->idle.notify_all();
  unsigned long seen = p->round;  // a work run before this thread was counted is not its own
  for (;;) {
    p->wake.wait(lock, [&] { return p->round != seen; });
    seen = p->round;
    const std::function<void()> work = p->work;
    lock.unlock();
    work();
    lock.lock();
    if (--p->busy == 0) p->idle.notify_all();
  }
}

bool Spawn(Pool* p) {
  try {
    std::thread(Serve, p).detach();
    return true;
  } catch (const std::system_error&) {
    return false;  // fewer threads, or none
  }
}

// Never destroyed: its threads wait on it while the process ends. Used from
// one thread (the detection's) only.
Pool& ThePool() {
  static Pool* pool = nullptr;
  // After a fork the threads and the state of the lock belong to the parent.
  if (!pool || pool->owner != getpid()) pool = new Pool(getpid());
  return *pool;
}

void StartThreads(Pool* p, unsigned count) {
  for (unsigned i = 0; i < count; ++i)
    if (!Spawn(p)) break;
  std::lock_guard<std::mutex> lock(p->m);
  p->started = true;
  p->idle.notify_all();
}

}  // namespace

void PrepareLookerThreads() {
  Pool& p = ThePool();
  {
    std::lock_guard<std::mutex> lock(p.m);
    if (p.starting) return;
    p.starting = true;
  }
  const unsigned count = Wanted();
  try {
    std::thread([&p, count] { StartThreads(&p, count); }).detach();
  } catch (const std::system_error&) {
    StartThreads(&p, count);
  }
}

bool RunOnLookerThreads(std::function<void()> work) {
  PrepareLookerThreads();
  Pool& p = ThePool();
  std::unique_lock<std::mutex> lock(p.m);
  // Threads still on their way take part from the next work on; the first is waited for.
  p.idle.wait(lock, [&] { return p.busy == 0 && (p.threads > 0 || p.started); });
  if (p.threads == 0) return false;
  p.work = std::move(work);
  p.busy = p.threads;
  ++p.round;
  p.wake.notify_all();
  return true;
}

void WaitForLookerThreads() {
  Pool& p = ThePool();
  std::unique_lock<std::mutex> lock(p.m);
  p.idle.wait(lock, [&] { return p.busy == 0; });
}

}  // namespace qxd
