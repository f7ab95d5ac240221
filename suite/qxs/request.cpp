/*
 * Reads the command text from left to right with one index: optional letter, kind digit, one
 * blank, folder. The request stays invalid until the blank has been found, so an early return
 * means the text was refused.
 */
#include "suite/qxs/request.h"

namespace qxd::qxs {

Request ParseRequest(const std::string& commandText) {
  Request r;
  std::size_t at = 0;
  if (at < commandText.size()) {
    const char c = commandText[at];
    if (c == 's' || c == 'S') {
      r.letter = 's';
      r.mode = Mode::Settings;
      ++at;
    } else if (c == 'c' || c == 'C') {
      r.letter = 'c';
      r.mode = Mode::Confirm;
      ++at;
    } else if (c == 'r' || c == 'R') {
      r.letter = 'r';
      r.mode = Mode::Automatic;
      ++at;
    } else {
      // The index does not move: in "1 /media/cdrom" the same '1' is read next as the kind.
      r.mode = Mode::Automatic;
    }
  }
  // The kinds the tool hands over: 3 (other processing) only to the automatic mode.
  const std::string kinds = r.mode == Mode::Automatic ? "01236" : "0126";
  if (at >= commandText.size() || kinds.find(commandText[at]) == std::string::npos) return r;
  r.kind = commandText[at++];
  if (at >= commandText.size() || commandText[at] != ' ') return r;
  // Takes the rest unchanged, so the folder may hold blanks; "s1 " is valid with an empty folder.
  r.folder = commandText.substr(at + 1);
  r.valid = true;
  return r;
}

std::string KindName(char kind) {
  switch (kind) {
    case '1':
      return "標準改訂";
    case '2':
      return "単価改訂";
    case '0':
      return "差分更新";
    case '6':
      return "地区ﾃﾞｰﾀ更新";
    default:
      return "";
  }
}

}  // namespace qxd::qxs
