// The font settings and the font routine on a real form with every kind of
// control the forms use.
#include "forms/fonts.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QScrollBar>

#include "forms/widgets/animation.h"
#include "forms/widgets/check_box.h"
#include "forms/widgets/command_button.h"
#include "forms/widgets/elastic_button.h"
#include "forms/widgets/elastic_panel.h"
#include "forms/widgets/form.h"
#include "forms/widgets/label.h"
#include "forms/widgets/number_box.h"
#include "forms/widgets/option_button.h"
#include "forms/widgets/text_box.h"
#include "log/run_state.h"
#include "settings/fonts.h"
#include "settings/user_settings.h"
#include "tests/settings/settings_fixture.h"

namespace qxd {
namespace {

// Checks how the font settings are read from the stored user settings and put on the controls of a
// form. LoadFontSettings fills the shared object behind TheFontSettings, Fonts applies that object
// to a form, and FontClassOf tells which treatment a control gets. Because the object is shared,
// the fixture resets it before and after each test, and a test changes it before calling Fonts.
class FontsTest : public test::SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    ResetFontSettings();
  }
  void TearDown() override {
    ResetFontSettings();
    SettingsTest::TearDown();
  }
};

// A form with one of each kind, some on a panel.
class AllKinds : public Form {
 public:
  // The controls belong to their Qt parents and go with the form. Some sit on the panel and one
  // label in a plain QWidget, so a routine that handled just the direct children would miss them.
  AllKinds() : Form("AllKinds") {
    panel = new ElasticPanel(this);
    label = new Label(panel);
    option = new OptionButton(panel);
    check = new CheckBox(this);
    number = new NumberBox(this);
    text = new TextBox(this);
    command = new CommandButton(this);
    elastic = new ElasticButton(panel);
    animation = new AnimationPlayer(this);
    progress = new QProgressBar(this);
    scroll = new QScrollBar(Qt::Vertical, this);
    auto* holder = new QWidget(this);  // a plain container
    inner = new Label(holder);
  }
  ElasticPanel* panel;
  Label *label, *inner;
  OptionButton* option;
  CheckBox* check;
  NumberBox* number;
  TextBox* text;
  CommandButton* command;
  ElasticButton* elastic;
  AnimationPlayer* animation;
  QProgressBar* progress;
  QScrollBar* scroll;

  // Leaves out the animation, the progress bar and the scroll bar, which FontClassOf reports as
  // skipped. A new control that takes a font has to be added here to be checked.
  std::vector<QWidget*> Fonted() { return {panel, label, inner, option, check, number, text, command, elastic}; }
};

TEST_F(FontsTest, LoadFontSettingsTakesStoredValuesOrDefaults) {
  LoadFontSettings();
  // This is a copy, so it must be taken again after the second load to see the new values.
  FontSettings f = TheFontSettings();
  EXPECT_EQ(f.bold, "0");
  EXPECT_EQ(f.italic, "0");
  EXPECT_EQ(f.name, "ＭＳ ゴシック");
  EXPECT_EQ(f.size, "11");
  EXPECT_EQ(f.toolbarName, "ＭＳ ゴシック");
  EXPECT_EQ(f.toolbarSize, "11");
  EXPECT_EQ(GetSetting("QX", "mainte", "FontSize", "<none>"), "<none>");  // defaults are not written back

  // From here on the values are looked up under this name, so they are saved under it and not
  // under "QX".
  qxd::Run().SettingsAppName = "ABCQX";
  SaveSetting("ABCQX", "mainte", "FontBold", "2");
  SaveSetting("ABCQX", "mainte", "FontSize", "14");
  SaveSetting("ABCQX", "mainte", "fontname", "IPAPGothic");
  SaveSetting("ABCQX", "mainte", "FontItalic", "");  // empty takes the default
  SaveSetting("ABCQX", "mainte", "ActiveBarFontSize", "9");
  LoadFontSettings();
  f = TheFontSettings();
  EXPECT_EQ(f.bold, "2");
  EXPECT_EQ(f.size, "14");
  EXPECT_EQ(f.name, "IPAPGothic");
  EXPECT_EQ(f.italic, "0");
  EXPECT_EQ(f.toolbarSize, "9");
}

TEST_F(FontsTest, ClassesOfControls) {
  AllKinds form;
  EXPECT_EQ(FontClassOf(*form.animation), kFontSkipped);
  EXPECT_EQ(FontClassOf(*form.progress), kFontSkipped);
  EXPECT_EQ(FontClassOf(*form.scroll), kFontSkipped);
  EXPECT_EQ(FontClassOf(*form.check), kFontCheckOption);
  EXPECT_EQ(FontClassOf(*form.option), kFontCheckOption);
  EXPECT_EQ(FontClassOf(*form.number), kFontObject);
  for (QWidget* w : std::vector<QWidget*>{form.label, form.text, form.command, form.elastic, form.panel})
    EXPECT_EQ(FontClassOf(*w), kFontPlain) << w->metaObject()->className();
}

TEST_F(FontsTest, WithoutSettingsEveryControlGetsGothic11) {
  AllKinds form;
  // Taken before the call to show that a skipped control keeps the font it had.
  const QFont before = form.animation->font();
  Fonts(form);
  for (QWidget* w : form.Fonted()) {
    SCOPED_TRACE(w->metaObject()->className());
    EXPECT_EQ(w->font().family(), "IPAGothic");
    EXPECT_EQ(w->font().pointSize(), 11);
    EXPECT_FALSE(w->font().bold());
    EXPECT_FALSE(w->font().italic());
    // QFont holds just the requested family; QFontInfo tells which one the system really supplies.
    EXPECT_EQ(QFontInfo(w->font()).family(), "IPAGothic");  // the font is installed
  }
  // The number box has a caption font and an inner line edit besides its own font, and all of them
  // must follow.
  EXPECT_EQ(form.number->CaptionFont().family(), "IPAGothic");
  EXPECT_EQ(form.number->findChild<QLineEdit*>()->font().family(), "IPAGothic");
  EXPECT_EQ(form.animation->font(), before);
  EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(FontsTest, BoldOfTwoIsBoldAndOtherNamesPassThrough) {
  // A bold setting of "2" counts as on, so the value must not be compared with "1" alone.
  TheFontSettings().bold = "2";
  TheFontSettings().italic = "1";
  TheFontSettings().size = "14";
  TheFontSettings().name = "DejaVu Sans";
  AllKinds form;
  Fonts(form);
  for (QWidget* w : form.Fonted()) {
    EXPECT_TRUE(w->font().bold());
    EXPECT_TRUE(w->font().italic());
    EXPECT_EQ(w->font().pointSize(), 14);
    EXPECT_EQ(w->font().family(), "DejaVu Sans");
  }
}

// Nine controls would take the font, yet one box appears: the routine stops at the failure instead
// of reporting it per control.
TEST_F(FontsTest, ASizeNoFontTakesIsOneErrorBoxAndNoChange) {
  TheFontSettings().size = "0";
  AllKinds form;
  const QFont before = form.label->font();
  Fonts(form);
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].box.text, "プロパティの値が不正です。");
  EXPECT_EQ(dialogs.boxes[0].box.title, "確認[QXD]");
  EXPECT_TRUE(dialogs.boxes[0].beeped);
  EXPECT_EQ(form.label->font(), before);
}

// The full-width and the ASCII spelling of the fixed-pitch name lead to the same family, the
// proportional name to its own one. A name without a mapping comes back unchanged.
TEST_F(FontsTest, GothicNamesMapToTheInstalledFonts) {
  EXPECT_EQ(InstalledFontFamily("ＭＳ ゴシック"), "IPAGothic");
  EXPECT_EQ(InstalledFontFamily("MS Gothic"), "IPAGothic");
  EXPECT_EQ(InstalledFontFamily("ＭＳ Ｐゴシック"), "IPAPGothic");
  EXPECT_EQ(InstalledFontFamily("Noto Sans"), "Noto Sans");
}

}  // namespace
}  // namespace qxd
