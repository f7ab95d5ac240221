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
// QXS_NO_WINDOW, QXS_DELAY_MS, QXS_AUTOCLOSE_MS, QXS_END_VALUE.
//
// Exit status: 0 done (also after Cancel), 1 QXS_FAIL, 2 a command text it
// does not understand, 3 the settings could not be written.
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

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  // Taken before Qt removes the options it knows from the arguments.
  const std::string commandText = qxd::CommandText(argc, argv);
  const Behaviour behaviour = BehaviourFromEnvironment();
  if (!behaviour.logFile.empty() && !AppendStartLine(behaviour.logFile, commandText))
    std::fprintf(stderr, "QXS: cannot append to %s\n", behaviour.logFile.c_str());
  if (behaviour.fail) return 1;

  const Request request = ParseRequest(commandText);
  if (!request.valid) {
    std::fprintf(stderr, "QXS: command text not understood: \"%s\"\n", commandText.c_str());
    return 2;
  }
  if (request.mode == Mode::Automatic) return RunAutomatic(request, behaviour);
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
  });
  const int result = app.exec();
  return status ? status : result;
}
