// The detail-settings window: titled "ﾒﾝﾃﾅﾝｽ(詳細設定)", it shows the kind and
// the folder. OK (also Enter) and the window's close box end the settings
// normally; Cancel (also Escape) ends them without a completion report.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "suite/qxs/request.h"

namespace qxd::qxs {

inline constexpr const char* kWindowTitle = "ﾒﾝﾃﾅﾝｽ(詳細設定)";

class DetailWindow : public QDialog {
  Q_OBJECT

 public:
  explicit DetailWindow(const Request& request);

  // Runs once when the window closes normally, before the program ends.
  std::function<void()> onCompleted;

 protected:
  void closeEvent(QCloseEvent* event) override;

 public slots:
  void done(int result) override;

 private:
  bool finished_ = false;
};

}  // namespace qxd::qxs
