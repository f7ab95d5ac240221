/*
 * Gathers error lines into one text and turns that text into what the box and the run log show.
 * Text is stripped of control bytes and checked against the FTP account before it is appended, and
 * both outputs run each line through the same cleaning again. The account is read from
 * TheSecrets() at every check, so a change takes effect with the next line.
 */
#include "net/error_lines.h"

#include "log/run_log.h"
#include "log/text_file.h"
#include "platform/text.h"
#include "settings/secrets.h"

namespace qxd {

namespace {

// An empty user or password is skipped because find("") matches at position 0, which would hide
// every text.
bool HoldsSecret(const std::string& text) {
  const std::string& password = TheSecrets().FtpPassword;
  const std::string& user = TheSecrets().FtpUser;
  return (!password.empty() && text.find(password) != std::string::npos) ||
         (!user.empty() && text.find(user) != std::string::npos);
}

}  // namespace

std::string CleanServerText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (c == '\t' || c == '\r' || c == '\n') {
      out.push_back(' ');
    } else if (c >= 0x20 && c != 0x7f) {
      out.push_back(static_cast<char>(c));
    }
  }
  if (!IsValidUtf8(out)) {
    // Server text that is not UTF-8 keeps its ASCII only.
    std::string ascii;
    for (unsigned char c : out) {
      if (c < 0x80) ascii.push_back(static_cast<char>(c));
    }
    out = std::move(ascii);
  }
  // Masking only the secret would leave the text around it, from which a
  // short one can be read back ("***.lzh" beside a listed "0013.lzh").
  if (HoldsSecret(out)) return kHiddenText;
  return out;
}

void AppendErrorLine(std::string& txt1, const std::string& prefix, std::string_view text) {
  std::string line = CleanServerText(prefix) + CleanServerText(text);
  // Checked again after joining: a secret split between prefix and text passes both separate
  // checks and only shows up here.
  if (HoldsSecret(line)) line = kHiddenText;
  txt1 += line;
  txt1 += "\r\n";
}

void AppendCommError(std::string& txt1, long code, const std::string& text) {
  AppendErrorLine(txt1, "通信ｴﾗｰ ErrorCode: " + std::to_string(code) + " : ", text);
}

std::string ErrorBoxText(const std::string& txt1) {
  const auto lines = SplitLines(txt1);
  std::string box;
  const std::size_t shown = std::min(lines.size(), kBoxMaxLines);
  for (std::size_t i = 0; i < shown; ++i) {
    // Cleaned before the cut below, since a secret cut in half would no longer be found.
    std::string line = CleanServerText(lines[i]);
    if (CharCount(line) > kBoxMaxLineChars) line = Left(line, kBoxMaxLineChars) + "…";
    box += line + "\r\n";
  }
  // With 25 lines the box shows 20 and this line reports 5.
  if (lines.size() > shown) box += "ほか " + std::to_string(lines.size() - shown) + " 件のエラーは実行ログにあります。\r\n";
  return box;
}

void LogErrorLines(const std::string& txt1) {
  for (const auto& line : SplitLines(txt1)) RunLog(0, CleanServerText(line));
}

}  // namespace qxd
