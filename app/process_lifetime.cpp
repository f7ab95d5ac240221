#include "app/process_lifetime.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <string>

#include "app/program_hand_over.h"
#include "app/scheduled_run.h"
#include "app/start_up_end.h"
#include "app/start_up_state.h"
#include "db/program_end.h"
#include "forms/m000f.h"
#include "forms/widgets/form.h"
#include "log/run_log.h"

namespace qxd {
namespace {

int gSignalPipe[2] = {-1, -1};

// Only async-signal-safe calls.
void NoteSignal(int signo) {
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(signo);
  [[maybe_unused]] const ssize_t n = ::write(gSignalPipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

void RunWhileFormsLoaded() {
  // Each pass blocks until events arrive and returns after handling them, so
  // the unload of the last form is seen right after the event that caused it.
  while (!LoadedForms().empty())
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void EndOnSignals() {
  if (gSignalPipe[0] >= 0 || ::pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, [] {
    unsigned char byte = 0;
    if (::read(gSignalPipe[0], &byte, 1) == 1) EndOnSignal(byte);
  });
  struct sigaction action {};
  action.sa_handler = NoteSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signo : {SIGTERM, SIGHUP, SIGINT}) sigaction(signo, &action, nullptr);
}

void EndOnSignal(int signo) {
  RunLog(0, "[QXD終了]シグナル" + std::to_string(signo) + "により終了");
  LeaveTaskscheduleAsFound();
  if (TheStartUp().carriesMaintenance || TheStartUp().beforeRunMode) {
    ReleaseCarriedMaintenance();
  } else if (M000F* form = LoadedM000F(); form && !form->blnUnlock) {
    // The start form holds the lock after start-up: the release of its unload, without the unload.
    form->blnUnlock = true;
    ReleaseMaintenanceOfThisRun();
  }
  EndProgramOnSignal(signo);
}

}  // namespace qxd
