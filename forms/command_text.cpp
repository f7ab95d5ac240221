/*
 * Takes the command line apart with plain string searches; the functions share no state and leave
 * the caller's text as it was.
 */
#include "forms/command_text.h"

#include "platform/text.h"

namespace qxd {

long CommandNumber(const std::string& commandText) {
  // Without a blank, end is npos and the whole text is the word.
  const std::size_t end = commandText.find_first_of(" \t");
  return ValInt(commandText.substr(0, end));
}

bool HasStartMenuHide(const std::string& commandText) {
  return commandText.find(kStartMenuHide) != std::string::npos;
}

std::string WithoutStartMenuHide(const std::string& commandText) {
  std::string text = commandText;
  const std::size_t at = text.find(kStartMenuHide);
  if (at == std::string::npos) return Trim(text);
  std::size_t from = at, to = at + std::char_traits<char>::length(kStartMenuHide);
  // One blank beside the word goes with it, so the words around it keep one between them.
  if (to < text.size() && text[to] == ' ')
    ++to;
  else if (from > 0 && text[from - 1] == ' ')
    --from;
  // In "-3 StartMenuHide /data" at is 3 and to goes from 16 to 17, which leaves "-3 /data".
  text.erase(from, to - from);
  return Trim(text);
}

std::string AfterFirstBlank(const std::string& commandText) {
  const std::size_t blank = commandText.find(' ');
  // A blank at the very end gives an empty string, since blank + 1 is then the size.
  return blank == std::string::npos ? commandText : commandText.substr(blank + 1);
}

char KindDigitOf(const std::string& arguments) {
  std::size_t i = 0;
  if (i < arguments.size() && arguments[i] == 'r') ++i;
  return i < arguments.size() ? arguments[i] : '\0';
}

}  // namespace qxd
