// qxd-screen-grab FILE.png: a picture of the whole screen of $DISPLAY.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdio>
#include <cstring>

#include "qxd_version.h"

namespace {
const char* kUsage =
    "Usage: qxd-screen-grab FILE.png\n"
    "       qxd-screen-grab --help | --version\n\n"
    "Writes a picture of the whole screen of the display to FILE.png.\n\n"
    "Exit status: 0 written; 1 no screen or the file could not be written; 2 wrong arguments.\n";
}

int main(int argc, char** argv) {
  // Handled before Qt starts, so the version and the help need no display.
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("%s (qxd) %s\n", "qxd-screen-grab", kQxdVersion);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // Only a leading double dash is refused here; "-x.png" is taken as a file name.
  if (argc != 2 || std::strncmp(argv[1], "--", 2) == 0) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // Connects to the display; the screens are known only once this object exists.
  QGuiApplication app(argc, argv);
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) {
    std::fputs("qxd-screen-grab: no screen\n", stderr);
    return 1;
  }
  // Window 0 stands for the whole screen. Naming the format makes the file a PNG whatever its
  // ending. An empty grab cannot be saved either, so it ends in the same message and status 1.
  if (!screen->grabWindow(0).save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "qxd-screen-grab: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
