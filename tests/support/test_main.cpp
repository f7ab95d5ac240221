// The main of every test program: a Qt application (offscreen unless a display
// is asked for) so form tests and message boxes have one, then GoogleTest.
#include <gtest/gtest.h>

#include <QApplication>
#include <clocale>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  setenv("LC_ALL", "C.UTF-8", 0);
  std::setlocale(LC_ALL, "");
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Real-window tests ask for xcb; without a display they run offscreen (and
  // skip what needs one) instead of aborting. Programs they start inherit this.
  const char* display = std::getenv("DISPLAY");
  if (std::string(std::getenv("QT_QPA_PLATFORM")) == "xcb" && (!display || !*display))
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
