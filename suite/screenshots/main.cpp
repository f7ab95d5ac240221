// qxd-screenshots <folder> [view...]: renders the tool's forms offscreen and
// saves one PNG per view ("<view>.png") into the folder; --list names the views.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "log/run_state.h"
#include "settings/fonts.h"
#include "suite/screenshots/views.h"
#include "suite/screenshots/window_picture.h"

int main(int argc, char** argv) {
  setenv("LC_ALL", "C.UTF-8", 0);
  std::setlocale(LC_ALL, "");
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // The views may read and write settings: keep them in a scratch folder.
  QTemporaryDir scratch;
  setenv("QXD_USER_HIVE", QDir(scratch.path()).filePath("user-hive.db").toLocal8Bit().constData(), 1);
  setenv("QXD_MACHINE_HIVE", QDir(scratch.path()).filePath("machine-hive.db").toLocal8Bit().constData(), 1);
  QApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(false);

  const QStringList args = app.arguments();
  if (args.size() >= 2 && args[1] == "--list") {
    for (const auto& v : qxd::ScreenshotViews()) std::printf("%s\t%s\n", v.name.c_str(), v.description.c_str());
    return 0;
  }
  if (args.size() < 2) {
    std::fprintf(stderr, "usage: qxd-screenshots <folder> [view...] | --list\n");
    return 2;
  }
  const QString out = args[1];
  if (!QDir().mkpath(out)) {
    std::fprintf(stderr, "qxd-screenshots: cannot make %s\n", out.toLocal8Bit().constData());
    return 1;
  }
  std::set<std::string> wanted;
  for (int i = 2; i < args.size(); ++i) wanted.insert(args[i].toStdString());

  int failures = 0;
  for (const auto& view : qxd::ScreenshotViews()) {
    if (!wanted.empty() && !wanted.count(view.name)) continue;
    qxd::ResetRunState();
    qxd::Run().AppDir = QCoreApplication::applicationDirPath().toStdString();
    qxd::ResetFontSettings();
    try {
      std::unique_ptr<qxd::Form> form = view.make();
      form->Show();
      for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
      const QString file = QDir(out).filePath(QString::fromStdString(view.name) + ".png");
      if (!qxd::WindowPicture(*form).save(file)) throw std::runtime_error("cannot write " + file.toStdString());
      std::printf("%s\n", file.toLocal8Bit().constData());
      form->Hide();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "qxd-screenshots: %s: %s\n", view.name.c_str(), e.what());
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
