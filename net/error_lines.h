// The error lines a transfer session gathers (Txt1): each line ends in CR LF,
// carries no control characters and never the FTP account; the box shows a
// bounded part of them, the run log all of them.
#pragma once

#include <string>
#include <string_view>

namespace qxd {

// Lines and characters per line the box shows.
inline constexpr std::size_t kBoxMaxLines = 20;
inline constexpr std::size_t kBoxMaxLineChars = 160;

// What stands in place of a text that holds the account name or password.
inline constexpr const char* kHiddenText = "（FTP のアカウントを含むため表示しません）";

// text without control characters (a tab or line end becomes a blank); a
// text that then holds the account name or the password (when not empty)
// becomes kHiddenText as a whole, so nothing of it can be read back.
std::string CleanServerText(std::string_view text);

// Appends prefix + CleanServerText(text) + CR LF to txt1 (the whole line
// kHiddenText when it would still hold a secret).
void AppendErrorLine(std::string& txt1, const std::string& prefix, std::string_view text);

// A failed command: "通信ｴﾗｰ ErrorCode: " + code + " : " + text + CR LF.
void AppendCommError(std::string& txt1, long code, const std::string& text);

// The text of the box: at most kBoxMaxLines lines of at most kBoxMaxLineChars
// characters, lines that were left out counted in a last line.
std::string ErrorBoxText(const std::string& txt1);

// Every line of txt1 into the run log.
void LogErrorLines(const std::string& txt1);

}  // namespace qxd
