/*
 * Checks what RegGetValue returns for values that a Hive has stored in the machine hive's file:
 * text within a byte limit, numbers as padded decimal text, and the caller's default when the
 * value cannot be read. The failure test passes a different default to nearly every call, so a
 * result shows which call it came from. Message boxes are collected by the test base, which lets
 * the tests tell silent failures from a reported one.
 */
#include "settings/machine_values.h"

#include "settings/hive.h"
#include "tests/settings/settings_fixture.h"

namespace qxd::test {
namespace {

class RegGetValueTest : public SettingsTest {
 protected:
  const std::string key = "SOFTWARE\\norvale\\QX\\INI";
  // Stores the text under one fixed name, replacing the previous case, and closes the hive before
  // it is read. The backslash added to the key must make no difference.
  std::string Text(const std::string& stored) {
    {
      Hive h(machineHive);
      h.WriteText(key, "v", stored);
    }
    return RegGetValue(HKEY_LOCAL_MACHINE, key + "\\", "v", kRegText, "DEFAULT");
  }
};

// The limit counts CP932 bytes, not characters or UTF-8 bytes: 255 half-width katakana fit
// although they take 765 bytes in UTF-8, while 128 kanji of 2 bytes make 256 and give the default.
// Text ends at the first NUL.
TEST_F(RegGetValueTest, TextUpTo255Cp932Bytes) {
  struct Case {
    std::string stored, expected;
  } cases[] = {
      {"1", "1"},
      {std::string(255, 'a'), std::string(255, 'a')},
      {std::string(256, 'a'), "DEFAULT"},
      {std::string(300, 'a'), "DEFAULT"},
      {[] { std::string s; for (int i = 0; i < 255; ++i) s += "ｱ"; return s; }(),  // 1 byte each
       [] { std::string s; for (int i = 0; i < 255; ++i) s += "ｱ"; return s; }()},
      {[] { std::string s; for (int i = 0; i < 128; ++i) s += "実"; return s; }(), "DEFAULT"},  // 256 bytes
      {std::string("ab\0cd", 5), "ab"},
      {"", ""},
      {"x😀y", "x?y"},  // as the system's code page gives it
  };
  for (const auto& c : cases) EXPECT_EQ(Text(c.stored), c.expected) << c.stored.size();
  EXPECT_TRUE(dialogs.boxes.empty());
}

// Five digits are a minimum, so 123456 keeps all six.
TEST_F(RegGetValueTest, NumbersAreZeroPaddedToFiveDigits) {
  Hive h(machineHive);
  const std::pair<std::uint32_t, const char*> cases[] = {
      {0, "00000"}, {7, "00007"}, {12345, "12345"}, {123456, "123456"}, {4294967295u, "4294967295"}};
  for (const auto& [n, text] : cases) {
    h.WriteNumber(key, "n", n);
    EXPECT_EQ(RegGetValue(HKEY_LOCAL_MACHINE, key, "N", kRegNumber, "D"), text);
  }
}

TEST_F(RegGetValueTest, EveryReadFailureGivesTheDefault) {
  // Must run before the block below, which creates the hive.
  EXPECT_EQ(RegGetValue(HKEY_LOCAL_MACHINE, key, "v", kRegText, "no hive"), "no hive");
  {
    Hive h(machineHive);
    h.WriteText(key, "text", "1");
    h.WriteNumber(key, "number", 1);
  }
  EXPECT_EQ(RegGetValue(HKEY_LOCAL_MACHINE, key, "missing", kRegText, "d1"), "d1");
  EXPECT_EQ(RegGetValue(HKEY_LOCAL_MACHINE, key + "\\Other", "text", kRegText, "d2"), "d2");
  // A value of the other kind counts as unreadable; it is not converted.
  EXPECT_EQ(RegGetValue(HKEY_LOCAL_MACHINE, key, "text", kRegNumber, "d3"), "d3");
  EXPECT_EQ(RegGetValue(HKEY_LOCAL_MACHINE, key, "number", kRegText, "d4"), "d4");
  EXPECT_EQ(RegGetValue(0x80000003UL, key, "text", kRegText, "d5"), "d5");
  EXPECT_EQ(RegGetValue(HKEY_CURRENT_USER, key, "text", kRegText, "d6"), "d6");  // other hive
  // The counterpart to the failures: the same value is found when only the case differs.
  EXPECT_EQ(RegGetValue(HKEY_LOCAL_MACHINE, "software\\NORVALE\\qx\\ini", "TEXT", kRegText, "d"), "1");
  // Comes last, since it overwrites the file that the reads above need.
  WriteFile(machineHive, std::string(3000, '\x01'));
  EXPECT_EQ(RegGetValue(HKEY_LOCAL_MACHINE, key, "text", kRegText, "damaged"), "damaged");
  EXPECT_TRUE(dialogs.boxes.empty());
}

// A type that is neither text nor number still gives the default, but unlike a failed read it also
// shows a box.
TEST_F(RegGetValueTest, AnotherTypeIsReported) {
  EXPECT_EQ(RegGetValue(HKEY_LOCAL_MACHINE, key, "v", 2, "d"), "d");
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].box.text, "予期しない select 文です。[qxglob] 5 (reggetvalue) lngtype = 2");
  EXPECT_EQ(dialogs.boxes[0].box.title, "確認");
  EXPECT_TRUE(dialogs.boxes[0].beeped);
}

}  // namespace
}  // namespace qxd::test
