// Every caption of the start form and the selection form, in each of their
// views, is drawn in the Gothic font and fits inside its control.
#include <QAbstractButton>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>

#include "forms/m000f.h"
#include "forms/m002f.h"
#include "suite/avigen/clips.h"
#include "tests/forms/forms_fixture.h"

namespace qxd::test {
namespace {

class CaptionsFit : public FormsTest {
 protected:
  // Visible captioned controls whose text needs more room than they have.
  static std::vector<std::string> CutOff(Form& form) {
    std::vector<std::string> cut;
    for (QWidget* w : form.findChildren<QWidget*>()) {
      if (!w->isVisibleTo(&form)) continue;
      Control* control = AsControl(w);
      if (!control) continue;
      int need = 0;
      if (auto* label = qobject_cast<QLabel*>(w)) {
        for (const QString& line : label->text().split('\n'))
          need = std::max(need, label->fontMetrics().horizontalAdvance(line));
      } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        need = button->sizeHint().width();
      } else {
        continue;
      }
      if (need > w->width() || w->fontMetrics().height() > w->height())
        cut.push_back(control->FullName() + " needs " + std::to_string(need) + " px, has " +
                      std::to_string(w->width()));
      const QString family = QFontInfo(w->font()).family();
      if (!family.contains("Gothic", Qt::CaseInsensitive))
        cut.push_back(control->FullName() + " is drawn in " + family.toStdString());
    }
    return cut;
  }
};

TEST_F(CaptionsFit, StartFormInEachEditionGroup) {
  WriteFile(appDir + "/ZEPH_ONLINE/ZEPH_ONLINE.exe", "");
  for (int edition : {0, 3, 6, 15}) {
    SCOPED_TRACE(edition);
    qxd::Run().EditionNo = edition;
    M000F form;
    form.Load();
    form.Show();
    EXPECT_EQ(CutOff(form), std::vector<std::string>{});
  }
}

TEST_F(CaptionsFit, SelectionFormInBothViews) {
  WriteFile(appDir + "/Wait.avi", avi::WriteAvi(avi::WaitClip()));
  qxd::Run().EditionNo = 15;
  M002F form;
  form.Load();
  form.ReadyStoppedAnimation();
  form.Show();
  EXPECT_EQ(CutOff(form), std::vector<std::string>{});
  form.ShowPreparingView();
  EXPECT_EQ(CutOff(form), std::vector<std::string>{});
  // The clip fits inside its panel.
  const QRect clip = form.Animation1->Widget().geometry();
  EXPECT_TRUE(form.VSE(10).Widget().rect().contains(clip));
}

}  // namespace
}  // namespace qxd::test
