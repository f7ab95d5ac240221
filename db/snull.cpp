/*
 * Reads one field through its recordset slot and replaces Null by a default chosen from the first
 * letter of the field's name.
 */
#include "db/snull.h"

#include "db/session.h"
#include "log/messages.h"
#include "platform/clock.h"
#include "platform/datetime.h"
#include "platform/error.h"
#include "platform/text.h"

namespace qxd {

jet::Value Snull(int slot, const std::string& fieldName) {
  try {
    jet::Value v = RecordsetAt(slot).Field(fieldName);
    if (!v.IsNull()) return v;
    const std::string letter = Left(fieldName, 1);
    if (letter == "A" || letter == "E" || letter == "M") return jet::Value("");
    // Null in "L000" becomes the number 0, while Null in "M010" has already become "" above.
    if (letter.size() == 1 && std::string("BCILSOY").find(letter[0]) != std::string::npos) return jet::Value(0);
    // The default is formatted text, not a date value.
    if (letter == "D") return jet::Value(FormatDay(TheClock().Now()));
    ReportUnexpectedSelect("qxdglob", 2, "snull", "left$(txt, 1)", letter);
    return {};
  } catch (const RuntimeError& e) {
    ShowErrorBox(e.Description());
    return {};
  }
}

}  // namespace qxd
