// The screen check, FormL, FormU and FormMinSize on a real settings hive.
#include "settings/geometry.h"

#include <gtest/gtest.h>

#include "log/run_state.h"
#include "settings/registry.h"
#include "settings/user_settings.h"
#include "settings/work_area.h"
#include "tests/settings/settings_fixture.h"
#include "tests/support/fake_screen.h"

namespace qxd {
namespace {

// A form as FormL sees it, with what happened to it.
class PaperForm : public LoadingForm {
 public:
  // In these tests 0 is the normal state and 2 the maximised one; 1 is used as a further state
  // that is not normal.
  int state = 0;
  // What the form has before any setting is applied. FormLWithoutSettingsWritesTheFormsOwnGeometry
  // expects this height and left back from the hive, so a change here must be made there too.
  double height = 3000, width = 4000, top = 100, left = 200;
  // Counters rather than flags, so that a test can tell one call from two.
  int fonts = 0, icons = 0;

  int WindowState() const override { return state; }
  double Height() const override { return height; }
  double Width() const override { return width; }
  double Top() const override { return top; }
  double Left() const override { return left; }
  void SetWindowState(int s) override { state = s; }
  void SetHeight(double t) override { height = t; }
  void SetWidth(double t) override { width = t; }
  void SetTop(double t) override { top = t; }
  void SetLeft(double t) override { left = t; }
  void ApplyFonts() override { ++fonts; }
  void ApplyToolIcon() override { ++icons; }
};

class GeometryTest : public test::SettingsTest {
 protected:
  void Store(const std::string& section, const std::string& key, const std::string& value) {
    SaveSetting("QX", section, key, value);
  }
  std::string Stored(const std::string& section, const std::string& key) {
    return GetSetting("QX", section, key, "<none>");
  }
};

// The refusal needs both the exact size and 15 twips: 640x480 passes at 12, 480x640 passes because
// width and height are not interchangeable, and even the smaller 320x240 passes.
TEST_F(GeometryTest, RefusesOnly640By480And640By400At15TwipsPerPixel) {
  struct Case {
    int w, h;
    double twips;
    bool refused;
  } cases[] = {
      {640, 480, 15, true},  {640, 400, 15, true},  {800, 600, 15, false},
      {640, 480, 12, false}, {480, 640, 15, false}, {320, 240, 15, false},
  };
  for (const Case& c : cases) {
    test::FakeScreen screen(c.w, c.h);
    screen.SetTwipsPerPixel(c.twips);
    EXPECT_EQ(ScreenTooSmall(), c.refused) << c.w << "x" << c.h << " at " << c.twips;
  }
}

TEST_F(GeometryTest, ScreenCheckRecordsTheWorkArea) {
  test::FakeScreen screen(1280, 1024);
  // The arguments are the left, top, right and bottom edges in pixels, so the width is 1280 - 64 =
  // 1216 pixels, or 18240 twips at 15 per pixel, and the height is 964 pixels, or 14460 twips.
  screen.SetWorkArea(64, 20, 1280, 984);  // task bars left and bottom
  EXPECT_FALSE(ScreenTooSmall());
  EXPECT_EQ(WorkLeft, 960);
  EXPECT_EQ(WorkTop, 300);
  EXPECT_EQ(WorkWidth, (1280 - 64) * 15);
  EXPECT_EQ(WorkHeight, (984 - 20) * 15);

  // Halves go up: 3 * 12.5 = 37.5 gives 38 and 77 * 12.5 = 962.5 gives 963. The width is rounded
  // after the subtraction, 97 * 12.5 = 1212.5 to 1213; subtracting the rounded edges, 1250 - 38,
  // would give 1212.
  screen.SetTwipsPerPixel(12.5);  // rounded to whole twips
  screen.SetWorkArea(3, 0, 100, 77);
  ScreenTooSmall();
  EXPECT_EQ(WorkLeft, 38);
  EXPECT_EQ(WorkWidth, 1213);
  EXPECT_EQ(WorkHeight, 963);
}

// The limit is WorkHeight, measured from 0. In the second row 5000 + 6000 passes 9000, so the top
// goes to 300 and the height becomes all that is left, 9000 - 300 = 8700, which is more than was
// stored. In the third row 2000 is kept and the height becomes 9000 - 2000 = 7000.
TEST_F(GeometryTest, FormLRestoresAndFits) {
  struct Case {
    const char* name;
    const char* top;
    const char* height;
    long workTop, workHeight;
    double wantTop, wantHeight;
  } cases[] = {
      // A top below the work area is read as 0; the height then fits.
      {"top below the work area", "9000", "3000", 0, 8000, 0, 3000},
      // A top in the lower half is moved to the work area's top, the height cut to fit.
      {"top in the lower half", "5000", "6000", 300, 9000, 300, 8700},
      // A top in the upper half stays; only the height is cut.
      {"top in the upper half", "2000", "8000", 0, 9000, 2000, 7000},
      // A top above the work area's top is moved down to it.
      {"top above the work area", "100", "9000", 450, 9000, 450, 8550},
      {"fits", "1000", "3000", 0, 9000, 1000, 3000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The work area is shared global state that ScreenTooSmall otherwise fills in; setting it
    // directly lets each row choose its own.
    WorkTop = c.workTop;
    WorkHeight = c.workHeight;
    Store("Down.M000", "Form.WindowState", "0");
    Store("Down.M000", "Form.Top", c.top);
    Store("Down.M000", "Form.Height", c.height);
    Store("Down.M000", "Form.Left", "120");
    Store("Down.M000", "Form.Width", "4000");
    PaperForm form;
    FormL(form, "Down.M000");
    EXPECT_EQ(form.top, c.wantTop);
    EXPECT_EQ(form.height, c.wantHeight);
    EXPECT_EQ(form.left, 120);
    EXPECT_EQ(form.width, 4000);
    EXPECT_EQ(form.fonts, 1);
    EXPECT_EQ(form.icons, 1);
  }
  EXPECT_TRUE(dialogs.boxes.empty());
}

// The left 7000 plus the width 7000 passes 12000 and 7000 lies in the right half, so the form
// moves to 600 and gets 12000 - 600 = 11400.
TEST_F(GeometryTest, FormLFitsTheWidthAsTheHeight) {
  WorkLeft = 600;
  WorkWidth = 12000;
  Store("Down.M002", "Form.Left", "7000");
  Store("Down.M002", "Form.Width", "7000");
  PaperForm form;
  FormL(form, "Down.M002");
  EXPECT_EQ(form.left, 600);
  EXPECT_EQ(form.width, 11400);
}

// In the normal state 5000 + 6000 would pass 9000 and be refitted; state 2 must switch that off.
TEST_F(GeometryTest, FormLLeavesAMaximisedFormAsRead) {
  WorkHeight = 9000;
  Store("Down.M000", "Form.WindowState", "2");
  Store("Down.M000", "Form.Top", "5000");
  Store("Down.M000", "Form.Height", "6000");
  PaperForm form;
  FormL(form, "Down.M000");
  EXPECT_EQ(form.state, 2);
  EXPECT_EQ(form.top, 5000);
  EXPECT_EQ(form.height, 6000);
}

TEST_F(GeometryTest, FormLWithoutSettingsWritesTheFormsOwnGeometry) {
  PaperForm form;
  FormL(form, "Down.M000");
  // The numbers are stored as plain whole-number text, so the double 3000 reads back as "3000"
  // without decimals.
  EXPECT_EQ(Stored("Down.M000", "Form.WindowState"), "0");
  EXPECT_EQ(Stored("Down.M000", "Form.Height"), "3000");
  EXPECT_EQ(Stored("Down.M000", "Form.Left"), "200");
}

TEST_F(GeometryTest, FormLReportsASettingsFailureAndLoadsRegardless) {
  test::WriteFile(dir / "file", "x");
  setenv("QXD_USER_HIVE", (dir / "file/user.db").c_str(), 1);  // a folder that cannot exist
  PaperForm form;
  FormL(form, "Down.M000");
  // An assertion, since the lines below index both boxes and must not run with fewer.
  ASSERT_EQ(dialogs.boxes.size(), 2u);
  EXPECT_EQ(dialogs.boxes[0].box.title, "確認[QXD]");  // the dispatcher's box
  EXPECT_EQ(dialogs.boxes[0].box.icon, MsgIcon::Critical);
  EXPECT_TRUE(dialogs.boxes[0].box.help);
  const std::string report = dialogs.boxes[1].box.text;
  // rfind with position 0 tests for a prefix only, which leaves the error number open; the next
  // check merely rules out 0.
  EXPECT_EQ(report.rfind("予期しない erc です。[qxdmodu] 1 (forml) erc = ", 0), 0u) << report;
  EXPECT_NE(report, "予期しない erc です。[qxdmodu] 1 (forml) erc = 0");
  EXPECT_EQ(dialogs.boxes[1].box.title, "確認");
  EXPECT_TRUE(dialogs.boxes[1].beeped);
  EXPECT_EQ(form.fonts, 1);
  EXPECT_EQ(form.icons, 1);
}

// The form's own 11040 by 15360 is its maximised size. Saving it would lose the size to go back
// to, so only the state may change in the hive.
TEST_F(GeometryTest, FormUOfAMaximisedFormKeepsItsNormalGeometry) {
  Store("Down.M000", "Form.Height", "3600");
  Store("Down.M000", "Form.Width", "7000");
  Store("Down.M000", "Form.Top", "450");
  Store("Down.M000", "Form.Left", "900");
  PaperForm form;
  form.state = 2;
  form.height = 11040;
  form.width = 15360;
  form.top = 0;
  form.left = 0;
  FormU(form, "Down.M000");
  EXPECT_EQ(Stored("Down.M000", "Form.WindowState"), "2");
  EXPECT_EQ(Stored("Down.M000", "Form.Height"), "3600");
  EXPECT_EQ(Stored("Down.M000", "Form.Width"), "7000");
  EXPECT_EQ(Stored("Down.M000", "Form.Top"), "450");
  EXPECT_EQ(Stored("Down.M000", "Form.Left"), "900");

  // The same form in the normal state now overwrites the stored 3600 with 11040, so it is the
  // state alone that held the geometry back.
  form.state = 0;
  FormU(form, "Down.M000");
  EXPECT_EQ(Stored("Down.M000", "Form.WindowState"), "0");
  EXPECT_EQ(Stored("Down.M000", "Form.Height"), "11040");
  EXPECT_TRUE(dialogs.boxes.empty());
}

// The "2 (formu)" in the text tells this report from the "1 (forml)" of a failed load.
TEST_F(GeometryTest, FormUReportsASettingsFailure) {
  test::WriteFile(dir / "file", "x");
  setenv("QXD_USER_HIVE", (dir / "file/user.db").c_str(), 1);
  PaperForm form;
  FormU(form, "Down.M002");
  ASSERT_EQ(dialogs.boxes.size(), 2u);
  EXPECT_EQ(dialogs.boxes[1].box.text.rfind("予期しない erc です。[qxdmodu] 2 (formu) erc = ", 0), 0u);
}

// The minimum only enlarges, and each dimension is judged by itself: a height of 5000 stays above
// 4700 while the width 6500 is raised to 7000.
TEST_F(GeometryTest, FormMinSizeOnlyInTheNormalState) {
  PaperForm form;
  form.height = 4000;
  form.width = 6000;
  FormMinSize(form, 4700, 7000);
  EXPECT_EQ(form.height, 4700);
  EXPECT_EQ(form.width, 7000);

  form.height = 5000;
  form.width = 6500;
  FormMinSize(form, 4700, 7000);
  EXPECT_EQ(form.height, 5000);
  EXPECT_EQ(form.width, 7000);

  // In this state a height of 300 is far below the minimum and still has to stay.
  form.state = 1;
  form.height = 300;
  FormMinSize(form, 4700, 7000);
  EXPECT_EQ(form.height, 300);
}

}  // namespace
}  // namespace qxd
