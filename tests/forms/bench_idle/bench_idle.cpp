// bench_idle [seconds]: shows the completion dialog through FModuShow, lets it
// wait for input for the given time (10 s unless given), then presses its
// button, and prints the processor time the process used during the wait.
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "forms/fmodu_show.h"

namespace {

double CpuMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("LC_ALL", "C.UTF-8", 0);
  std::setlocale(LC_ALL, "");
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;

  std::string message =
      "Tallyraのメンテナンスは正常に完了しました。\r 開始日時 2026/12/18 9:05:03\r 終了日時 2026/12/18 9:41:27";
  std::string buttons = "終了\r-Tallyraを起動", texts, options, checks, checkMode = "0", title = "メンテナンスの完了";
  short buttonMode = 0, textMode = 0, optionMode = 0;
  long height = 400, rowGap = 120, columnGap = 120;

  // The wait starts once the dialog is on the screen.
  double cpuAtShow = 0;
  QElapsedTimer wall;
  QTimer::singleShot(0, [&] {
    cpuAtShow = CpuMs();
    wall.start();
    QTimer::singleShot(seconds * 1000, Qt::PreciseTimer, [] {
      for (qxd::Form* f : qxd::LoadedForms())
        if (auto* d = dynamic_cast<qxd::FModu*>(f)) d->cmd(1).click();
    });
  });
  const short pressed = qxd::FModuShow(message, buttons, buttonMode, texts, textMode, options, optionMode, checks,
                                       checkMode, title, height, rowGap, columnGap);
  const double cpu = CpuMs() - cpuAtShow;
  const double elapsed = static_cast<double>(wall.elapsed());
  std::printf("dialog waited %.1f s for input (button %d pressed after it)\n", elapsed / 1000, pressed);
  std::printf("processor time during the wait: %.1f ms (%.4f %% of one core)\n", cpu, 100.0 * cpu / elapsed);
  return 0;
}
