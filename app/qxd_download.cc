// The qxd-download program: the download command on the installation of the
// folder it lies in. A signal to stop (Ctrl-C, the service being stopped) ends
// the session at its next wait, so the lock is always given back.
#include <signal.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "app/download_command.h"
#include "app/program_start.h"
#include "qxd_version.h"

namespace {

volatile sig_atomic_t stopRequested = 0;

void OnStopSignal(int) { stopRequested = 1; }

void CatchStopSignals() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (args.size() == 1 && args[0] == "--version") {
    std::printf("qxd-download (qxd) %s\n", kQxdVersion);
    return qxd::download_exit::kDone;
  }
  qxd::DownloadOptions options;
  std::string error;
  switch (qxd::ParseDownloadArguments(args, options, error)) {
    case qxd::DownloadArguments::Help:
      std::fputs(qxd::DownloadUsage().c_str(), stdout);
      return qxd::download_exit::kDone;
    case qxd::DownloadArguments::Wrong:
      std::fprintf(stderr, "qxd-download: %s\n\n%s", error.c_str(), qxd::DownloadUsage().c_str());
      return qxd::download_exit::kUsage;
    case qxd::DownloadArguments::Run:
      break;
  }
  // Paths and texts of the suite are UTF-8 inside the program.
  setenv("LC_ALL", "C.UTF-8", 0);
  std::setlocale(LC_ALL, "");
  CatchStopSignals();
  const qxd::ProgramStart start = qxd::ProgramStartOf(argc, argv);
  qxd::DownloadConsole console(std::cout, std::cerr, isatty(STDOUT_FILENO) == 1);
  return qxd::RunDownloadCommand(start.appDir, options, console, [] { return stopRequested != 0; });
}
