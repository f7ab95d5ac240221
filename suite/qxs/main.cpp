// QXS.EXE, the stand-in for the suite's detail-settings program.
//
// Command text (the arguments joined by blanks): "s" or "c", a kind digit, a
// blank and the data folder, for instance "s1 /media/cdrom". It shows the
// window "ﾒﾝﾃﾅﾝｽ(詳細設定)"; when the window is closed normally (OK, Enter or
// the close box) it writes the kind digit as "Mainte.End" of section "Mainte"
// of the suite's settings (application name: the "レジストリ" prefix of QX.ini
// beside this program, then "QX") and ends. Cancel or Escape ends it without
// writing; a killed program writes nothing. "r" or no letter is the automatic
// mode (automatic.h).
//
// Tests steer it through the environment (behaviour.h): QXS_LOG, QXS_FAIL,
// QXS_NO_WINDOW, QXS_DELAY_MS, QXS_AUTOCLOSE_MS, QXS_DIE_MS, QXS_END_VALUE.
//
// Exit status: 0 done (also after Cancel), 1 QXS_FAIL, 2 a command text it
// does not understand, 3 the settings could not be written, 4 (automatic
// mode) the tool could not be started again.
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <clocale>
#include <cstdio>

#include "platform/command_line.h"
#include "suite/qxs/automatic.h"
#include "suite/qxs/behaviour.h"
#include "suite/qxs/detail_window.h"
#include "suite/qxs/request.h"
#include "suite/qxs/settings_app.h"

using namespace qxd::qxs;

namespace {

constexpr const char* kHelp = R"help(QXS.EXE - stand-in for the suite's detail-settings program

usage: QXS.EXE [s|c|r]KIND FOLDER

  s, c   show the window "ﾒﾝﾃﾅﾝｽ(詳細設定)" (from a detail button, from the
         selection form's OK); OK or the close box writes KIND as "Mainte.End"
  r, none
         automatic mode: apply KIND from FOLDER to the installation (the list
         rows of the kind go into the installed list, a line into
         qxs_applied.log), clear the kind in "Renzoku" and start "qxd -1";
         KIND 3 (other processing) applies nothing
  KIND   1 standard revision, 2 unit-price revision, 0 differential update,
         6 region data update

Environment: QXS_LOG, QXS_FAIL, QXS_NO_WINDOW, QXS_DELAY_MS, QXS_AUTOCLOSE_MS,
QXS_DIE_MS, QXS_END_VALUE, QXS_AUTO_FAIL (automatic mode: start "qxd -3 TEXT" instead);
see docs/stand-ins.md.

Exit status: 0 done, 1 QXS_FAIL, 2 command text not understood, 3 settings not
written, 4 the tool could not be started again.
)help";

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  // Taken before Qt removes the options it knows from the arguments.
  const std::string commandText = qxd::CommandText(argc, argv);
  if (commandText == "--help") {
    std::fputs(kHelp, stdout);
    return 0;
  }
  const Behaviour behaviour = BehaviourFromEnvironment();
  if (!behaviour.logFile.empty() && !AppendStartLine(behaviour.logFile, commandText))
    std::fprintf(stderr, "QXS: cannot append to %s\n", behaviour.logFile.c_str());
  if (behaviour.fail) return 1;

  const Request request = ParseRequest(commandText);
  if (!request.valid) {
    std::fprintf(stderr, "QXS: command text not understood: \"%s\"\n", commandText.c_str());
    return 2;
  }
  if (request.mode == Mode::Automatic) return RunAutomatic(request, behaviour, commandText);
  if (behaviour.noWindow) {
    for (;;) pause();
  }

  const std::string appName = SettingsAppNameIn(OwnFolder());
  QApplication app(argc, argv);
  DetailWindow window(request);
  int status = 0;
  window.onCompleted = [&] {
    if (!WriteCompletion(appName, behaviour.endValue.value_or(std::string(1, request.kind)))) status = 3;
  };
  QObject::connect(&window, &QDialog::finished, &app, &QCoreApplication::quit);
  QTimer::singleShot(static_cast<int>(behaviour.delayMs), &window, [&] {
    window.show();
    if (behaviour.autoCloseMs)
      QTimer::singleShot(static_cast<int>(*behaviour.autoCloseMs), &window, [&] { window.accept(); });
    if (behaviour.dieMs) QTimer::singleShot(static_cast<int>(*behaviour.dieMs), [] { raise(SIGKILL); });
  });
  const int result = app.exec();
  return status ? status : result;
}
