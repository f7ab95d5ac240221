// The main of every test program: a Qt application (offscreen unless a display
// is asked for) so form tests and message boxes have one, then GoogleTest.
#include <gtest/gtest.h>

#include <QApplication>
#include <clocale>
#include <cstdlib>

int main(int argc, char** argv) {
  setenv("LC_ALL", "C.UTF-8", 0);
  std::setlocale(LC_ALL, "");
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
