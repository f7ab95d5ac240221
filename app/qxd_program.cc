// The qxd program, the module the launcher (qxd.cc) loads: the tool's start-up,
// then the life of the process while a form is loaded.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/process_lifetime.h"
#include "app/program_module.h"
#include "app/program_run.h"
#include "app/program_start.h"
#include "app/scheduled_run_display.h"
#include "app/start_up_checks.h"
#include "app/usage.h"
#include "forms/command_text.h"
#include "jet/password_hash.h"
#include "platform/dialogs.h"
#include "platform/display_present.h"
#include "platform/qt_translations.h"
#include "platform/script_dialogs.h"
#include "platform/session_bus_ahead.h"
#include "platform/text.h"

extern "C" __attribute__((visibility("default"))) int qxd_program_main(int argc, char** argv,
                                                                       const qxd::Launch* launch) {
  if (!launch || launch->version != qxd::kLaunchVersion) {
    std::fputs("qxd: the program module is of another build than qxd; install both again\n", stderr);
    return 1;
  }
  if (launch->answer) qxd::jet::AskElsewhereToo(launch->answer);
  if (launch->checkedAppDir) qxd::NoteChecksStartedAhead(launch->checkedAppDir);
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  switch (qxd::CheckQxdArguments(args)) {
    case qxd::ArgumentsVerdict::Help:
      std::fputs(qxd::QxdUsage().c_str(), stdout);
      return 0;
    case qxd::ArgumentsVerdict::Version:
      std::fputs(qxd::QxdVersion().c_str(), stdout);
      return 0;
    case qxd::ArgumentsVerdict::Wrong:
      std::fprintf(stderr, "qxd: unknown option %s\n\n%s", args[0].c_str(), qxd::QxdUsage().c_str());
      return 2;
    case qxd::ArgumentsVerdict::Run:
      break;
  }
  const qxd::ProgramStart start = qxd::ProgramStartOf(argc, argv);
  if (!qxd::HasDisplay()) {
    const std::string text = qxd::Trim(start.commandLine);
    // A scheduled run brings its own display; under it the run has one.
    if (qxd::CommandNumber(text) == -5)
      return qxd::RunScheduledUnderPrivateDisplay(argc, argv, start.appDir,
                                                  qxd::ReplaceAll(qxd::AfterFirstBlank(text), "\"", ""));
    std::fputs("qxd: no display (neither DISPLAY nor WAYLAND_DISPLAY is set): qxd shows windows and needs a desktop "
               "session; only a scheduled run (qxd -5 FOLDER) makes a display of its own\n",
               stderr);
    return 1;
  }
  // The password checks of start-up run beside the making of the application and the rest of start-up
  // (started by the launcher already, when it could).
  qxd::StartPasswordChecksAhead(start.appDir);
  QApplication app(argc, argv);
  // The session bus, which the first form waits for (its accessibility), is connected beside start-up.
  qxd::ConnectSessionBusAhead();
  // Qt's folder browser and buttons in the forms' language (English when Qt's translations are missing).
  qxd::InstallQtTranslations();
  // A hidden start form keeps the process alive; the process ends with its last form.
  QApplication::setQuitOnLastWindowClosed(false);
  // A logout or a service stop ends the run as its other ends do, the lock released.
  qxd::EndOnSignals();
  // A whole run driven by a test or the demo answers its boxes and folder browser from a script;
  // the scripted dialogs live as long as the process.
  if (auto scripted = qxd::ScriptDialogsFromEnvironment()) qxd::DialogsPort().Use(scripted.release());
  qxd::RunQxdProgram(start);
}
