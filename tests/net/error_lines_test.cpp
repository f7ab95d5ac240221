/*
 * Checks how error lines are built from server text, shown in a box and written to the run log.
 * Lines collect in one string, from which ErrorBoxText makes a bounded view and LogErrorLines
 * writes the full text. The account in TheSecrets() decides what has to be hidden, so it is set
 * before lines are added.
 */
#include <gtest/gtest.h>

#include "log/run_state.h"
#include "net/error_lines.h"
#include "platform/text.h"
#include "settings/secrets.h"
#include "tests/support/temp_dir.h"

namespace qxd {
namespace {

class ErrorLinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Known values, so that the tests can look for them in the output.
    TheSecrets().FtpUser = "qxdaccount";
    TheSecrets().FtpPassword = "1234";
  }
  void TearDown() override {
    TheSecrets() = Secrets();
    ResetRunState();
  }
};

TEST_F(ErrorLinesTest, ServerTextLosesControls) {
  std::string txt1;
  // Carriage return and line feed each become a space, while escape and bell are dropped; the
  // harmless rest of the colour code, [31m, stays.
  AppendErrorLine(txt1, "通信ｴﾗｰ ", "530 login\r\nrefused\x1b[31m\x07 denied");
  EXPECT_EQ(txt1, "通信ｴﾗｰ 530 login  refused[31m denied\r\n");
  AppendCommError(txt1, 7, "Couldn't connect");
  // Skips the first line and its two-byte line end, so the second is compared alone.
  EXPECT_EQ(txt1.substr(txt1.find("\r\n") + 2), "通信ｴﾗｰ ErrorCode: 7 : Couldn't connect\r\n");
  // Text that is not UTF-8 keeps its ASCII.
  EXPECT_EQ(CleanServerText("ok\xff\xfe!"), "ok!");
}

TEST_F(ErrorLinesTest, TextHoldingTheAccountShowsNothingOfIt) {
  // A short password inside a name: masking only the password would show "***.lzh".
  TheSecrets().FtpPassword = "0013";
  struct Case {
    const char* text;
    bool hidden;
  } cases[] = {
      {"0013.lzh", true},
      {"sys0013a.lzh", true},
      {"530 user qxdaccount denied", true},
      {"0012.lzh", false},
  };
  for (const auto& c : cases) {
    std::string txt1;
    AppendErrorLine(txt1, "ﾀﾞｳﾝﾛｰﾄﾞｴﾗｰ使えないファイル名のため取得しません: ", c.text);
    const std::string shown = ErrorBoxText(txt1);
    EXPECT_EQ(shown.find("0013"), std::string::npos) << c.text;
    EXPECT_EQ(shown.find("qxdaccount"), std::string::npos) << c.text;
    // The ending .lzh must be missing exactly when the text is hidden: showing what surrounds a
    // masked password would help to guess it.
    EXPECT_EQ(shown.find(".lzh") == std::string::npos, c.hidden) << c.text;
    EXPECT_EQ(shown.find(kHiddenText) != std::string::npos, c.hidden) << shown;
  }
}

TEST_F(ErrorLinesTest, TheBoxShowsABoundedPartAndTheLogAll) {
  std::string txt1;
  // A number in front of 500 letters tells the lines apart and makes each one long.
  for (int i = 0; i < 50; ++i) AppendErrorLine(txt1, "通信ｴﾗｰ ", std::to_string(i) + std::string(500, 'x'));
  const std::string box = ErrorBoxText(txt1);
  std::vector<std::string> lines;
  // Splits at the line ends, stepping over their two bytes.
  for (std::size_t at = 0, end; (end = box.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(box.substr(at, end - at));
  // The lines shown plus a closing one that speaks for those left out.
  ASSERT_EQ(lines.size(), kBoxMaxLines + 1);
  for (std::size_t i = 0; i < kBoxMaxLines; ++i) EXPECT_LE(CharCount(lines[i]), kBoxMaxLineChars + 1);
  EXPECT_NE(lines.back().find("30"), std::string::npos);

  test::TempDir dir;
  qxd::Run().LogDir = dir.Str();
  LogErrorLines(txt1);
  const std::string log = FromCp932(test::ReadFile(dir / "QXD1.log"));
  EXPECT_NE(log.find("49" + std::string(500, 'x')), std::string::npos);
}

}  // namespace
}  // namespace qxd
