#include "net/error_lines.h"

#include "log/run_log.h"
#include "log/text_file.h"
#include "platform/text.h"
#include "settings/secrets.h"

namespace qxd {

namespace {

void Redact(std::string& text, const std::string& secret) {
  if (secret.empty()) return;
  text = ReplaceAll(text, secret, "***");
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
  // The password first: an account name inside it would hide only a part.
  Redact(out, TheSecrets().FtpPassword);
  Redact(out, TheSecrets().FtpUser);
  return out;
}

void AppendErrorLine(std::string& txt1, const std::string& prefix, std::string_view text) {
  txt1 += CleanServerText(prefix + std::string(text));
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
    std::string line = CleanServerText(lines[i]);
    if (CharCount(line) > kBoxMaxLineChars) line = Left(line, kBoxMaxLineChars) + "…";
    box += line + "\r\n";
  }
  if (lines.size() > shown) box += "ほか " + std::to_string(lines.size() - shown) + " 件のエラーは実行ログにあります。\r\n";
  return box;
}

void LogErrorLines(const std::string& txt1) {
  for (const auto& line : SplitLines(txt1)) RunLog(0, CleanServerText(line));
}

}  // namespace qxd
