/*
 * Drives the Registry dispatcher through its public call: a section, a key number as text, a read
 * or write mode and an ErrorTriple. Values of the Mainte sections travel through the slots reached
 * by Aw(), those of the form sections through a FormGeometry, and the results are compared with
 * what GetSetting finds in the user hive. A read that falls back to a default also stores it, so
 * both sides are checked. Failures show up in the triple's erc and msg and in the boxes recorded
 * by the fixture's scripted dialogs. The fixture resets slots, run state and work area before each
 * test.
 */
#include "settings/registry.h"

#include "platform/error.h"
#include "settings/user_settings.h"
#include "tests/settings/settings_fixture.h"

namespace qxd::test {
namespace {

// A form of the test's own: geometry in twips and the order of the changes.
class TestForm : public FormGeometry {
 public:
  int state = 0;
  // These values fit the fixture's work area of 15360 by 11040, so a read that hands them back
  // changes nothing by clamping.
  double height = 7200, width = 9600, top = 1500, left = 1200;
  std::vector<std::string> calls;

  int WindowState() const override { return state; }
  double Height() const override { return height; }
  double Width() const override { return width; }
  double Top() const override { return top; }
  double Left() const override { return left; }
  void SetWindowState(int s) override {
    // Refuses a state outside 0 to 2 before recording the call, so a refused state leaves both
    // state and calls as they were. AFailingHelperStopsTheRemainingKeys relies on the list staying
    // empty.
    if (s < 0 || s > 2) throw RuntimeError(380, "プロパティの値が不正です。");
    calls.push_back("state");
    state = s;
  }
  void SetHeight(double v) override { calls.push_back("height"); height = v; }
  void SetWidth(double v) override { calls.push_back("width"); width = v; }
  void SetTop(double v) override { calls.push_back("top"); top = v; }
  void SetLeft(double v) override { calls.push_back("left"); left = v; }
};

class RegistryTest : public SettingsTest {
 protected:
  // The "<missing>" default keeps a key that was never stored apart from one stored with an empty
  // value.
  std::string Stored(const std::string& section, const std::string& key) {
    return GetSetting("QX", section, key, "<missing>");
  }
  // Reads key of "Mainte" and gives its slot.
  std::string ReadMainte(long n) {
    ErrorTriple e;
    // The Mainte keys work without a form, hence the null pointer.
    Registry(nullptr, "Mainte", std::to_string(n), kRegistryRead, e);
    EXPECT_EQ(e.erc, 0);
    return Aw(n);
  }
  TestForm form;
};

TEST_F(RegistryTest, MainteKeysReadTheirDefaultsAndWriteThemBack) {
  struct Case {
    long n;
    const char* key;
    const char* deflt;
  } cases[] = {
      {0, "Auto", "0"},
      {1, "Auto.Mode", ""},
      {2, "Mainte.Dir", "/opt/tallyra/Mainte"},
      {3, "Mainte.LastNo", "0000"},
      {4, "Mainte.BackDir", "/opt/tallyra/Mainte/Back"},
      {5, "Mainte.BackFile", "QxEscape"},
      {6, "Temp.Dir", "/opt/tallyra/sys/Temp"},
      {7, "Backup.Dir", ""},
      {8, "Backup.File", "QxBackup"},
      {9, "NewB.Dir", ""},
      {50, "Mainte.Run", ""},
      {51, "Mainte.End", ""},
      {70, "Mainte.log", "1"},
  };
  for (const auto& c : cases) {
    // Nothing is stored at first, so slot n and the hive must both end up with the default. Empty
    // defaults count too: after key 7, Backup.Dir exists with an empty text, where Stored would
    // otherwise give "<missing>".
    EXPECT_EQ(ReadMainte(c.n), c.deflt) << c.key;
    EXPECT_EQ(Stored("Mainte", c.key), c.deflt) << c.key;
  }
  EXPECT_TRUE(dialogs.boxes.empty());
  // AppDir-dependent defaults follow AppDir at each call.
  qxd::Run().AppDir = "/srv/qx/bin";
  // The loop has stored the folders derived from the old AppDir, and a stored value wins over a
  // default. With the section gone, key 2 is worked out again: the parent of /srv/qx/bin gives
  // /srv/qx/Mainte.
  DeleteSetting("QX", "Mainte");
  EXPECT_EQ(ReadMainte(2), "/srv/qx/Mainte");
}

TEST_F(RegistryTest, AStoredValueIsUsedAndAnEmptyOneTakesTheDefault) {
  // The other letter case still names the same key, so key 70 finds this 0 instead of taking its
  // default 1.
  SaveSetting("QX", "mainte", "MAINTE.LOG", "0");
  // An empty stored value counts as none: slot 3 gets 0000, and the hive is overwritten with it.
  SaveSetting("QX", "Mainte", "Mainte.LastNo", "");
  EXPECT_EQ(ReadMainte(70), "0");
  EXPECT_EQ(Stored("Mainte", "Mainte.log"), "0");
  EXPECT_EQ(ReadMainte(3), "0000");
  EXPECT_EQ(Stored("Mainte", "Mainte.LastNo"), "0000");
}

TEST_F(RegistryTest, WritesTakeTheSlotTrimmed) {
  // A write takes its value from the slot, so the slot must be filled before the call.
  Aw(2) = "  /data/maintenance  ";
  ErrorTriple e;
  Registry(nullptr, "Mainte", "2", kRegistryWrite, e);
  EXPECT_EQ(Stored("Mainte", "Mainte.Dir"), "/data/maintenance");
  // Key 1 of Mainte.Shosai is written from slot 99, not from slot 1.
  Aw(99) = " /cd/qx ";
  Registry(nullptr, "Mainte.Shosai", "1", kRegistryWrite, e);
  EXPECT_EQ(Stored("Mainte.Shosai", "Renzoku.Dir"), "/cd/qx");
  EXPECT_EQ(e.erc, 0);
  // A value far beyond 255 CP932 bytes comes back whole.
  std::string longDir = "/data";
  // Each round adds 9 CP932 bytes: one for the slash, two for each of the 2 kanji and one for each
  // of the 4 half-width kana. With the 5 bytes of /data, 200 rounds make 1805.
  for (int i = 0; i < 200; ++i) longDir += "/標準ﾃﾞｰﾀ";
  Aw(2) = longDir;
  Registry(nullptr, "Mainte", "2", kRegistryWrite, e);
  // Emptied so that the comparison below sees what the read brought back, not what the write left
  // in the slot.
  Aw(2).clear();
  Registry(nullptr, "Mainte", "2", kRegistryRead, e);
  EXPECT_EQ(Aw(2), longDir);
  EXPECT_EQ(e.erc, 0);
}

TEST_F(RegistryTest, ShosaiKeysShareSlot99) {
  struct Case {
    long n;
    const char* key;
    const char* deflt;
  } cases[] = {{0, "Renzoku", "0"},        {1, "Renzoku.Dir", ""},        {2, "Renzoku.Dir.SysUpd", ""},
               {3, "Renzoku.Retry", "0"}, {210, "HyoKai.CDCount", ""}, {400, "SysUpd.BackDir", ""}};
  for (const auto& c : cases) {
    // A leftover of another key sits in the shared slot. The read must replace it even where the
    // default is empty, or a caller would take the old value for this key's.
    Aw(99) = "previous";
    ErrorTriple e;
    Registry(nullptr, "Mainte.Shosai", std::to_string(c.n), kRegistryRead, e);
    EXPECT_EQ(Aw(99), c.deflt) << c.key;
    EXPECT_EQ(Stored("Mainte.Shosai", c.key), c.deflt) << c.key;
  }
  SaveSetting("QX", "Mainte.Shosai", "Renzoku", "33");
  ErrorTriple e;
  // Blanks around the number are ignored. The stored 33 replaces the empty text that key 400 left
  // in the slot.
  Registry(nullptr, "Mainte.Shosai", " 0 ", kRegistryRead, e);
  EXPECT_EQ(Aw(99), "33");
}

TEST_F(RegistryTest, KeyTextWithBlanksSelectsOneKeyAndTheSettingsFollowThePrefix) {
  // The name chosen here decides the application key in the hive, so the default of key 70 lands
  // under ABCQX while QX stays without it.
  qxd::Run().SettingsAppName = "ABCQX";
  ErrorTriple e;
  Registry(nullptr, "Mainte", " 70 ", kRegistryRead, e);
  EXPECT_EQ(Aw(70), "1");
  EXPECT_EQ(GetSetting("ABCQX", "Mainte", "Mainte.log", "<missing>"), "1");
  EXPECT_EQ(Stored("Mainte", "Mainte.log"), "<missing>");
  // The key number is the whole-number value of the text.
  Aw(70) = "";
  // Blanks between the digits are skipped as well, so "7 0" means 70 and refills the slot emptied
  // above.
  Registry(nullptr, "Mainte", "7 0", kRegistryRead, e);
  EXPECT_EQ(Aw(70), "1");
  // Text without a leading number counts as 0 and is no error: key 0 is Auto, whose default 0 gets
  // stored.
  Registry(nullptr, "Mainte", "seventy", kRegistryRead, e);
  EXPECT_EQ(GetSetting("ABCQX", "Mainte", "Auto", "<missing>"), "0");
  EXPECT_EQ(e.erc, 0);
}

TEST_F(RegistryTest, FormSectionsStoreTheFormsGeometryWhenNothingIsStored) {
  ErrorTriple e(true);
  // An empty key text runs through all five geometry values. With nothing stored the form's own
  // values serve as defaults; they are stored and also set on the form, the state first.
  Registry(&form, "Down.M000", "", kRegistryRead, e);
  EXPECT_EQ(e.erc, 0);
  EXPECT_EQ(Stored("Down.M000", "Form.WindowState"), "0");
  EXPECT_EQ(Stored("Down.M000", "Form.Height"), "7200");
  EXPECT_EQ(Stored("Down.M000", "Form.Width"), "9600");
  EXPECT_EQ(Stored("Down.M000", "Form.Top"), "1500");
  EXPECT_EQ(Stored("Down.M000", "Form.Left"), "1200");
  EXPECT_EQ(form.calls, (std::vector<std::string>{"state", "height", "width", "top", "left"}));
}

TEST_F(RegistryTest, FormGeometryIsClampedToTheWorkArea) {
  WorkWidth = 12000;
  WorkHeight = 8000;
  struct Case {
    // Stored texts. Sizes are cut to the work area, 9000 to 8000 and 13000 to 12000. A position
    // below 0 or beyond the area goes to 0, not to the edge: top 9000 and left 12001 both become
    // 0, while 8000 and 12000, equal to the limits, stay.
    const char *state, *height, *width, *top, *left;
    // Values expected on the form. The text 1.6 is rounded to state 2, "abc" counts as height 0,
    // and 4500.5 keeps its fraction.
    int s;
    double h, w, t, l;
  } cases[] = {
      {"0", "9000", "13000", "-50", "-1", 0, 8000, 12000, 0, 0},
      {"0", "6000", "8000", "9000", "12001", 0, 6000, 8000, 0, 0},
      {"2", "8000", "12000", "8000", "12000", 2, 8000, 12000, 8000, 12000},
      {"1.6", "abc", "4500.5", "0", "0", 2, 0, 4500.5, 0, 0},
  };
  for (const auto& c : cases) {
    SaveSetting("QX", "Down.M002", "Form.WindowState", c.state);
    SaveSetting("QX", "Down.M002", "Form.Height", c.height);
    SaveSetting("QX", "Down.M002", "Form.Width", c.width);
    SaveSetting("QX", "Down.M002", "Form.Top", c.top);
    SaveSetting("QX", "Down.M002", "Form.Left", c.left);
    TestForm f;
    ErrorTriple e(true);
    // Asked for in lower case though stored as Down.M002; the section must be found all the same.
    Registry(&f, "down.m002", "", kRegistryRead, e);
    EXPECT_EQ(e.erc, 0);
    EXPECT_EQ(f.state, c.s) << c.state;
    EXPECT_EQ(f.height, c.h) << c.height;
    EXPECT_EQ(f.width, c.w) << c.width;
    EXPECT_EQ(f.top, c.t) << c.top;
    EXPECT_EQ(f.left, c.l) << c.left;
  }
}

TEST_F(RegistryTest, ClosingAMaximisedFormKeepsTheNormalGeometry) {
  ErrorTriple e(true);
  form.height = 6000.5;
  // Written in the normal state, all five values reach the hive and serve as the reference for the
  // second write.
  Registry(&form, "Down.M000", "", kRegistryWrite, e);
  EXPECT_EQ(Stored("Down.M000", "Form.Height"), "6000.5");
  // Maximised, the form measures as much as the whole work area. Only the state may be written
  // now: storing 11040 over 6000.5 would lose the normal size.
  form.state = kWindowMaximized;
  form.height = 11040;
  form.width = 15360;
  form.top = 0;
  form.left = 0;
  Registry(&form, "Down.M000", "", kRegistryWrite, e);
  EXPECT_EQ(e.erc, 0);
  EXPECT_EQ(Stored("Down.M000", "Form.WindowState"), "2");
  EXPECT_EQ(Stored("Down.M000", "Form.Height"), "6000.5");
  EXPECT_EQ(Stored("Down.M000", "Form.Width"), "9600");
  EXPECT_EQ(Stored("Down.M000", "Form.Top"), "1500");
  EXPECT_EQ(Stored("Down.M000", "Form.Left"), "1200");
  EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(RegistryTest, UnexpectedSectionsNumbersAndModesAreReported) {
  const std::string p = "予期しない select 文です。[qxdmodu] ";
  struct Case {
    const char* section;
    const char* key;
    int mode;
    int state;
    // Boxes expected, in order. An unknown number in a Mainte section is reported once, by
    // registryinitialize. Form sections and unknown sections go on to registryget or registryput,
    // which adds a second report.
    std::vector<std::string> reports;
  } cases[] = {
      {"Mainte", "80", 0, 0, {p + "12 (registryinitialize) i = 80"}},
      {"Mainte", "80", 1, 0, {p + "12 (registryinitialize) i = 80"}},
      {"Mainte.Shosai", "5", 0, 0, {p + "13 (registryinitialize) i = 5"}},
      {"Down.M010", "7", 0, 0, {p + "14 (registryinitialize) i = 7", p + "11 (registryget) i = 7"}},
      {"Down.M011", "7", 1, 0, {p + "14 (registryinitialize) i = 7", p + "17 (registryput) i = 7"}},
      {"Down.M001", "7", 1, 1, {p + "14 (registryinitialize) i = 7", p + "16 (registryput) i = 7"}},
      {"Down.M999", "1", 0, 0, {p + "15 (registryinitialize) sec = Down.M999", p + "10 (registryget) sec = Down.M999"}},
      {"Other", "1", 1, 0, {p + "15 (registryinitialize) sec = Other", p + "18 (registryput) sec = Other"}},
      {"Mainte", "70", 2, 0, {p + "9 (registry) mode = 2"}},
  };
  for (const auto& c : cases) {
    dialogs.boxes.clear();
    form.state = c.state;
    ErrorTriple e(true);
    Registry(&form, c.section, c.key, c.mode, e);
    // An unexpected value is reported in a box but does not count as a failure, so erc stays 0.
    EXPECT_EQ(e.erc, 0) << c.section << " " << c.key;
    EXPECT_EQ(dialogs.Texts(), c.reports) << c.section << " " << c.key;
  }
  // Nothing was stored under an empty name for the unknown numbers.
  EXPECT_EQ(Stored("Mainte", ""), "<missing>");
}

TEST_F(RegistryTest, ASlotAbove99FailsWithTheSubscriptError) {
  EXPECT_THROW(Aw(100), RuntimeError);
  EXPECT_THROW(Aw(-1), RuntimeError);
  ErrorTriple e(true, "設定: ");
  // Key 120 is unknown and lies beyond slot 99 as well, so the report of the unexpected number is
  // followed by the subscript error.
  Registry(nullptr, "Mainte", "120", kRegistryRead, e);
  EXPECT_EQ(e.erc, err::kSubscript);
  // The prefix given to the triple stands before the error's own text.
  EXPECT_EQ(e.msg, "設定: インデックスが有効範囲にありません。");
  // The report, the helper's box, then the dispatcher's box with the same text.
  ASSERT_EQ(dialogs.boxes.size(), 3u);
  EXPECT_EQ(dialogs.boxes[1].box.text, e.msg);
  EXPECT_EQ(dialogs.boxes[2].box.text, e.msg);
  EXPECT_EQ(dialogs.boxes[2].box.title, "確認[QXD]");
  EXPECT_EQ(dialogs.boxes[2].box.icon, MsgIcon::Critical);
  EXPECT_TRUE(dialogs.boxes[2].box.help);
  EXPECT_TRUE(dialogs.boxes[2].beeped);
}

TEST_F(RegistryTest, AFailingHelperStopsTheRemainingKeys) {
  // The form refuses state 5 with error 380. The state is handled first, so no size has been set
  // by then.
  SaveSetting("QX", "Down.M000", "Form.WindowState", "5");
  // With false a failure is told only through the triple; with true, as in the tests around this
  // one, boxes appear too.
  ErrorTriple e(false);
  Registry(&form, "Down.M000", "", kRegistryRead, e);
  EXPECT_EQ(e.erc, 380);
  EXPECT_TRUE(form.calls.empty());
  // Had the read gone on, the height would have been stored as a default here.
  EXPECT_EQ(Stored("Down.M000", "Form.Height"), "<missing>");
  EXPECT_TRUE(dialogs.boxes.empty());

  ErrorTriple noForm(false);
  // A form section needs a form to take the geometry from; the null pointer comes back as an error
  // number.
  Registry(nullptr, "Down.M000", "", kRegistryWrite, noForm);
  EXPECT_EQ(noForm.erc, err::kObjectNotSet);

  ErrorTriple badKey(false);
  // This number ends in an overflow, whereas 120 above gets as far as the subscript error.
  Registry(nullptr, "Mainte", "70000", kRegistryRead, badKey);
  EXPECT_EQ(badKey.erc, err::kOverflow);
}

TEST_F(RegistryTest, AStoreFailureStopsTheDispatcherWithOneBox) {
  // A file of question marks is no hive, so the store fails before the form is touched.
  WriteFile(userHive, std::string(4096, '?'));
  ErrorTriple e(true, "ジオメトリ: ");
  Registry(&form, "Down.M000", "", kRegistryRead, e);
  EXPECT_EQ(e.erc, err::kDeviceIo);
  // rfind limited to position 0 can match only at the start, so this checks how the message begins
  // and leaves its end open.
  EXPECT_EQ(e.msg.rfind("ジオメトリ: 設定ファイルが壊れています。", 0), 0u) << e.msg;
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].box.text, e.msg);
  EXPECT_TRUE(form.calls.empty());

  dialogs.boxes.clear();
  ErrorTriple quiet(false);
  Aw(70) = "1";
  Registry(nullptr, "Mainte", "70", kRegistryWrite, quiet);
  EXPECT_EQ(quiet.erc, err::kDeviceIo);
  EXPECT_TRUE(dialogs.boxes.empty());
}

}  // namespace
}  // namespace qxd::test
