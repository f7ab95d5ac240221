#include "platform/session_bus_ahead.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

#include "platform/thread_start.h"

namespace qxd {
namespace {

struct Ahead {
  std::mutex m;
  std::condition_variable done;
  bool started = false;
  bool running = false;
};
Ahead& TheAhead() {
  static auto* a = new Ahead;  // never destroyed: waited for while the process ends
  return *a;
}

}  // namespace

void ConnectSessionBusAhead() {
  if (!QCoreApplication::instance()) return;
#if defined(__SANITIZE_ADDRESS__)
  // Where no bus is named, the bus library forks to launch one; the sanitizers'
  // allocator is not safe in a child forked beside a running thread (it hung
  // there, holding the instance lock), so those builds leave it to the bridge.
  const char* named = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (!named || !*named) return;
#endif
  Ahead& a = TheAhead();
  {
    std::lock_guard<std::mutex> lock(a.m);
    if (a.started) return;
    a.started = a.running = true;
  }
  const bool started = StartThreadBeside([] {
    QDBusConnection::sessionBus();
    Ahead& a = TheAhead();
    std::lock_guard<std::mutex> lock(a.m);
    a.running = false;
    a.done.notify_all();
  });
  if (!started) {
    std::lock_guard<std::mutex> lock(a.m);
    a.running = false;
  }
}

void WaitForSessionBusAhead() {
  Ahead& a = TheAhead();
  std::unique_lock<std::mutex> lock(a.m);
  a.done.wait(lock, [&] { return !a.running; });
}

}  // namespace qxd
