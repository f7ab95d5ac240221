// qxd-bare-window: shows one empty window the size of the tool's start form and
// runs until it is closed or killed.
#include <QApplication>
#include <QWidget>
#include <cstdio>
#include <cstring>

#include "qxd_version.h"

namespace {
const char* kUsage =
    "Usage: qxd-bare-window\n"
    "       qxd-bare-window --help | --version\n\n"
    "Shows an empty window titled \"bare window\" (526 x 166 pixels, the size of\n"
    "the tool's start form) until it is closed. The reference program of the\n"
    "start-up benchmark bench_startup.\n\n"
    "Exit status: 0 closed; 2 wrong arguments.\n";
}

int main(int argc, char** argv) {
  // Both options are answered before the QApplication is made, so they work without a display.
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("%s (qxd) %s\n", "qxd-bare-window", kQxdVersion);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // This also refuses Qt's own options, such as -platform.
  if (argc != 1) {
    std::fprintf(stderr, "qxd-bare-window: unexpected argument %s\n\n%s", argv[1], kUsage);
    return 2;
  }
  QApplication app(argc, argv);
  // Needs the application object to exist first, and being declared after it, is destroyed before
  // it.
  QWidget window;
  window.setWindowTitle("bare window");
  window.resize(526, 166);
  window.show();
  // Closing the only window ends the event loop with 0, as Qt quits by default when the last
  // window closes.
  return app.exec();
}
