/*
 * Blocks the caller in a nested QEventLoop that a socket notifier, the timer or Wake() ends. Wait
 * returns no reason, so the caller has to find out itself what happened.
 */
#include "forms/event_loop_wait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>
#include <memory>

namespace qxd {

void EventLoopWait::Wait(const std::vector<WaitSocket>& sockets, long timeoutMs) {
  if (timeoutMs == 0) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return;
  }
  QEventLoop loop;
  std::vector<std::unique_ptr<QSocketNotifier>> notifiers;
  for (const auto& s : sockets) {
    for (const auto& [wanted, type] : {std::pair{s.read, QSocketNotifier::Read}, std::pair{s.write, QSocketNotifier::Write}}) {
      if (!wanted) continue;
      auto notifier = std::make_unique<QSocketNotifier>(s.fd, type);
      QObject::connect(notifier.get(), &QSocketNotifier::activated, &loop, [&loop, n = notifier.get()] {
        // A level-triggered notifier would fire again before the session reads.
        n->setEnabled(false);
        loop.quit();
      });
      notifiers.push_back(std::move(notifier));
    }
  }
  QTimer timer;
  if (timeoutMs > 0) {
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The cap of 86400000 ms fits an int; a longer wait ends after a day.
    timer.start(static_cast<int>(std::min<long>(timeoutMs, 24L * 3600 * 1000)));
  }
  // Keeping the outer loop lets a wait started from an event handler nest: Wake() ends the
  // innermost one.
  QEventLoop* outer = loop_;
  loop_ = &loop;
  loop.exec();
  loop_ = outer;
}

void EventLoopWait::Wake() {
  if (loop_) loop_->quit();
}

}  // namespace qxd
