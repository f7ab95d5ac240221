// qxd-screenshots FOLDER [VIEW...]: renders the tool's forms offscreen and
// saves one PNG per view ("<view>.png") into the folder; --list names the views.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "log/run_state.h"
#include "qxd_version.h"
#include "settings/fonts.h"
#include "suite/screenshots/views.h"
#include "suite/screenshots/window_picture.h"

namespace {

constexpr const char* kUsage = R"(qxd-screenshots - renders the tool's forms offscreen to PNG files

usage: qxd-screenshots FOLDER [VIEW...]
       qxd-screenshots --list

  FOLDER   where "<view>.png" is written (made when missing)
  VIEW     only these views (all when none is given)
  --list   names the views and what each shows
  --help   this text
  --version
           the version

exit status: 0 done, 1 a view could not be drawn or written, 2 wrong arguments.
)";

int UsageError(const std::string& text) {
  std::fprintf(stderr, "qxd-screenshots: %s\n(qxd-screenshots --help shows the usage)\n", text.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Answered before Qt is started, and only as the sole argument; next to others it is refused
  // below as an unknown option.
  if (argc == 2 && std::string(argv[1]) == "--version") {
    std::printf("qxd-screenshots (qxd) %s\n", kQxdVersion);
    return 0;
  }
  // The last argument 0 keeps an LC_ALL the user has set; the UTF-8 locale is only the default.
  // setlocale then takes up whichever holds.
  setenv("LC_ALL", "C.UTF-8", 0);
  std::setlocale(LC_ALL, "");
  // No display is needed by default, yet a platform chosen in the environment is respected.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // The views may read and write settings: keep them in a scratch folder.
  QTemporaryDir scratch;
  // Both hives replace any the environment names, and are set before the first form exists. The
  // scratch folder is declared ahead of the application, so it is removed after it.
  setenv("QXD_USER_HIVE", QDir(scratch.path()).filePath("user-hive.db").toLocal8Bit().constData(), 1);
  setenv("QXD_MACHINE_HIVE", QDir(scratch.path()).filePath("machine-hive.db").toLocal8Bit().constData(), 1);
  QApplication app(argc, argv);
  // The forms come and go one at a time; a moment without a window must not end the application.
  app.setQuitOnLastWindowClosed(false);

  // Qt has already taken its own options, such as -platform, out of this list, so they are not
  // reported as unknown.
  const QStringList args = app.arguments().mid(1);
  if (args.contains("--help") || args.contains("-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (args == QStringList{"--list"}) {
    for (const auto& v : qxd::ScreenshotViews()) std::printf("%s\t%s\n", v.name.c_str(), v.description.c_str());
    return 0;
  }
  // The arguments are checked in full before the folder is made, so a mistyped view name leaves
  // nothing behind. The first one is the folder, the rest are views; a view named twice is drawn
  // once, and the order is that of the names, not of the command line.
  std::set<std::string> known;
  for (const auto& v : qxd::ScreenshotViews()) known.insert(v.name);
  QString out;
  std::set<std::string> wanted;
  for (const QString& arg : args) {
    if (arg.startsWith('-')) return UsageError("unknown option " + arg.toStdString());
    if (out.isEmpty()) {
      out = arg;
    } else if (!known.count(arg.toStdString())) {
      return UsageError("no view named " + arg.toStdString() + " (--list names them)");
    } else {
      wanted.insert(arg.toStdString());
    }
  }
  if (out.isEmpty()) return UsageError("no folder given");
  if (!QDir().mkpath(out)) {
    std::fprintf(stderr, "qxd-screenshots: cannot make %s\n", out.toLocal8Bit().constData());
    return 1;
  }

  int failures = 0;
  for (const auto& view : qxd::ScreenshotViews()) {
    if (!wanted.empty() && !wanted.count(view.name)) continue;
    // Each view starts afresh, so an edition or flag set by the one before does not show in this
    // one. AppDir is filled in before make runs, which may replace it.
    qxd::ResetRunState();
    qxd::Run().AppDir = QCoreApplication::applicationDirPath().toStdString();
    qxd::ResetFontSettings();
    try {
      std::unique_ptr<qxd::Form> form = view.make();
      form->Show();
      // Handling events can post new ones, such as layout and paint requests after showing, so
      // several rounds are run before the picture is taken.
      for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
      const QString file = QDir(out).filePath(QString::fromStdString(view.name) + ".png");
      // A failed save is turned into an exception, so it is reported and counted like a failure to
      // make the form. The remaining views are still drawn, and the exit status becomes 1.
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
