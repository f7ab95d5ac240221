#include "platform/session_bus_ahead.h"

#include <QDBusConnection>
#include <QString>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

#include "platform/thread_start.h"

namespace qxd {
namespace {

std::mutex gMutex;
std::condition_variable gDone;
bool gConnecting = false;

// The bus manager must outlive the thread that asks it for the bus.
void WaitForConnectionAtExit() {
  std::unique_lock<std::mutex> lock(gMutex);
  gDone.wait(lock, [] { return !gConnecting; });
}

void Connected() {
  {
    std::lock_guard<std::mutex> lock(gMutex);
    gConnecting = false;
  }
  gDone.notify_all();
}

}  // namespace

void ConnectSessionBusAhead() {
  static bool started = false;
  if (started) return;
  started = true;
  // Asking for a connection by name makes the bus manager, so the wait registered
  // after it runs at exit before the manager is taken down.
  { const QDBusConnection none(QStringLiteral("qxd-none")); }
  std::atexit(WaitForConnectionAtExit);
  {
    std::lock_guard<std::mutex> lock(gMutex);
    gConnecting = true;
  }
  if (!StartThreadBeside([] {
        QDBusConnection::sessionBus();
        Connected();
      }))
    Connected();
}

}  // namespace qxd
