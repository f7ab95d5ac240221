// Desktop notifications and the dialogs of a run nobody watches: the
// notification reaches a notification server on a real (private) session
// bus without waiting for it, nothing is sent without a bus, and every box
// becomes one log line with the answer that starts nothing more.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QObject>
#include <QTest>
#include <QVariantMap>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/notifications.h"
#include "platform/unattended_dialogs.h"
#include "tests/support/private_bus.h"
#include "tests/support/scoped_env.h"

namespace qxd::test {
namespace {

// Stands in for the desktop's notification daemon. Qt matches an incoming call by the interface
// name above and by the slot's parameter types, so both have to stay as the sender uses them.
class NotificationServer : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  QStringList seen;

 public slots:
  // The unnamed parameters are the replaced id, icon, actions, hints and timeout; they must be
  // declared for the call to match, though the test ignores their values.
  uint Notify(const QString& app, uint, const QString&, const QString& summary, const QString& body,
              const QStringList&, const QVariantMap&, int) {
    seen << app + "|" + summary + "|" + body;
    return 1;
  }
};

TEST(Notifications, ANotificationReachesTheServerOfTheSessionBus) {
  PrivateBus bus;
  if (bus.address.empty()) GTEST_SKIP() << "dbus-daemon is not installed";
  {
    // With the variable unset, Notify has to report false. The block ends this setting before the
    // private bus's address is put in place.
    ScopedEnv noBus("DBUS_SESSION_BUS_ADDRESS", nullptr);
    EXPECT_FALSE(TheNotifier().Notify("確認", "no bus"));
  }
  ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", bus.address.c_str());
  // A named connection of its own, so the server side does not share the connection the notifier
  // uses.
  QDBusConnection server = QDBusConnection::connectToBus(QString::fromStdString(bus.address), "notification-server");
  ASSERT_TRUE(server.isConnected());
  NotificationServer notifications;
  // Notify is not marked scriptable, so it is exported only because all slots are. The object is
  // registered before the name, so whoever finds the service finds it answering.
  ASSERT_TRUE(server.registerObject("/org/freedesktop/Notifications", &notifications, QDBusConnection::ExportAllSlots));
  ASSERT_TRUE(server.registerService("org.freedesktop.Notifications"));

  std::vector<std::string> logged;
  UnattendedDialogs dialogs([&](const std::string& line) { logged.push_back(line); });
  EXPECT_EQ(dialogs.MessageBox({"標準改訂の起動に失敗しました。\r\nこれ以降のﾒﾝﾃﾅﾝｽを中止します。", "確認[QXD]",
                                MsgIcon::Critical, MsgButtons::OK, false}),
            answer::kOK);
  // The server lives in this thread, so Notify runs only while this line turns the event loop;
  // MessageBox has already returned by then.
  QTRY_COMPARE_WITH_TIMEOUT(notifications.seen.size(), 1, 10000);
  EXPECT_EQ(notifications.seen.front().toStdString(),
            "QXD|確認[QXD]|標準改訂の起動に失敗しました。\r\nこれ以降のﾒﾝﾃﾅﾝｽを中止します。");
  // The log line joins the two lines with one space and omits the title, while the notification
  // keeps both.
  EXPECT_EQ(logged, std::vector<std::string>{"標準改訂の起動に失敗しました。 これ以降のﾒﾝﾃﾅﾝｽを中止します。"});
  server.unregisterService("org.freedesktop.Notifications");
  QDBusConnection::disconnectFromBus("notification-server");
}

TEST(UnattendedDialogs, EachBoxTakesTheAnswerThatStartsNothingMore) {
  // Cancel wins where the box has it, otherwise No or Abort; OK is the answer only when it is the
  // sole button.
  const std::pair<MsgButtons, int> cases[] = {
      {MsgButtons::OK, answer::kOK},           {MsgButtons::OKCancel, answer::kCancel},
      {MsgButtons::YesNo, answer::kNo},        {MsgButtons::YesNoCancel, answer::kCancel},
      {MsgButtons::RetryCancel, answer::kCancel}, {MsgButtons::AbortRetryIgnore, answer::kAbort},
  };
  ScopedEnv noBus("DBUS_SESSION_BUS_ADDRESS", nullptr);
  // No log function is given, and the answers must come all the same.
  UnattendedDialogs dialogs(nullptr);
  for (const auto& [buttons, expected] : cases) EXPECT_EQ(dialogs.MessageBox({"x", "", MsgIcon::None, buttons}), expected);
  // A box that knows better says so.
  EXPECT_EQ(dialogs.MessageBox({"x", "", MsgIcon::None, MsgButtons::YesNo, false, answer::kYes}), answer::kYes);
  // The start folder "/" is not taken as the choice.
  EXPECT_EQ(dialogs.ChooseFolder("ﾌｫﾙﾀﾞ", "/"), "");
  EXPECT_TRUE(dialogs.Unattended());
}

}  // namespace
}  // namespace qxd::test

#include "notifications_test.moc"
