#include <QDBusConnection>
#include <cstdlib>
#include <QDBusMessage>
#include <QVariantMap>

#include "platform/notifications.h"

namespace qxd {
namespace {

class DBusNotifier : public Notifier {
 public:
  bool Notify(const std::string& summary, const std::string& body) override {
    // Without a session bus (a cron job, a service outside a login) there is nobody to tell.
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address || !*address) return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                                       "org.freedesktop.Notifications", "Notify");
    call << QString("QXD") << 0u << QString() << QString::fromStdString(summary) << QString::fromStdString(body)
         << QStringList() << QVariantMap() << -1;
    // Sent without waiting for the reply: a run must never wait on the desktop.
    return bus.send(call);
  }
};

}  // namespace

Port<Notifier>& NotifierPort() {
  static DBusNotifier real;
  static Port<Notifier> port(real);
  return port;
}

}  // namespace qxd
