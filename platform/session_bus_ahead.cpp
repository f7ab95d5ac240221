#include "platform/session_bus_ahead.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <condition_variable>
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
