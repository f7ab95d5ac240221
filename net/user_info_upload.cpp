/*
 * Builds a one-line report about the installation, sends it over the given FTP session and then
 * deletes the report files. UserInfoUpload drives the work: UserInfoLine gathers the fields, and
 * UserInfoRowCounts looks up database letters in S000 and counts rows through CountIn. Table
 * order, letter slots and the length of the file name are fixed positions that other functions
 * here rely on, so they have to change together. A RuntimeError on the way becomes a line of Txt1
 * and does not reach the caller.
 */
#include "net/user_info_upload.h"

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <optional>

#include "db/session.h"
#include "db/snull.h"
#include "log/run_state.h"
#include "log/text_file.h"
#include "net/error_lines.h"
#include "net/listing.h"
#include "net/os_name.h"
#include "platform/clock.h"
#include "platform/datetime.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "settings/registry.h"
#include "sys/files_safe.h"

namespace qxd {

namespace {

constexpr const char* kErrorPrefix = "認証ｴﾗｰ";

// The tables counted from the database of "T254", in the order of the line.
constexpr std::array<const char*, 10> kSecondTables = {"T214", "T216", "T254", "T256", "T253",
                                                        "T264", "T266", "T284", "T286", "T280"};

// A letter's place, counted from 1, is its database slot: A gives 10 and F gives 15. The blanks
// keep the later letters in place.
constexpr const char* kLetterTable = "         ABCDEF   SN     W";

int SlotOfLetter(const std::string& letter) {
  // A blank is refused before the search, since it would match the padding and give slot 1.
  // Lower-case letters are not in the table and give -1.
  if (letter.size() != 1 || letter[0] == ' ') return -1;
  const char* at = std::strchr(kLetterTable, letter[0]);
  return at ? static_cast<int>(at - kLetterTable) + 1 : -1;
}

std::string TwoDigits(int n) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%02d", n);
  return buffer;
}

// "yyyy/mm/dd" of the file's last change, "2099/12/31" when it does not exist.
std::string ProgramDate(const std::string& name) {
  const std::string path = ResolvePath(PathIn(Run().AppDir, name));
  struct stat st {};
  // A directory or another non-regular file of that name counts as missing too.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return "2099/12/31";
  struct tm local {};
  localtime_r(&st.st_mtime, &local);
  return std::to_string(local.tm_year + 1900) + "/" + TwoDigits(local.tm_mon + 1) + "/" + TwoDigits(local.tm_mday);
}

// A text column: in double quotes, a quote inside doubled.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  out += ReplaceAll(text, "\"", "\"\"");
  out += '"';
  return out;
}

// The rows of each table in the database of letter.
std::vector<long> CountIn(const std::string& letter, const std::vector<std::string>& tables) {
  const std::string file = DatabaseFileOfLetter(letter);
  const int slot = SlotOfLetter(letter);
  if (file.empty() || slot < 0) {
    throw RuntimeError(err::kBadFileName, "データベースの文字が正しくありません: " + CleanServerText(letter));
  }
  ErrorTriple e;
  OpenDatabaseByNo(file, slot, false, true, e);
  if (!e.Ok()) throw RuntimeError(e.erc, e.msg);
  std::vector<long> counts;
  try {
    for (const auto& table : tables) {
      jet::Recordset rs = DatabaseAt(slot).OpenRecordset(table);
      counts.push_back(rs.RecordCount());
      rs.Close();
    }
  } catch (...) {
    // The slot is closed before the error travels on. A failure of this close is dropped, so that
    // the caller sees the error that stopped the counting.
    ErrorTriple ignored;
    CloseDatabaseByNo(slot, ignored);
    throw;
  }
  ErrorTriple closed;
  CloseDatabaseByNo(slot, closed);
  return counts;
}

// The letter of the S000 row of table, "" when there is no such row.
std::optional<std::string> LetterOf(const std::string& table) {
  jet::Recordset& s000 = RecordsetAt(1);
  s000.Seek("=", {table});
  // A missing row leaves the table's count at 0, whereas a row with an unusable letter makes
  // CountIn throw.
  if (s000.NoMatch()) return std::nullopt;
  return Snull(1, "A011").ToText();
}

std::string StampOf(double now) {
  const DateParts p = SplitDate(now);
  return FormatYmd(now) + TwoDigits(p.hour) + TwoDigits(p.minute) + TwoDigits(p.second);
}

bool IsAllDigits(const std::string& text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return !text.empty();
}

// Deletes the report files of AppDir; a file that cannot be deleted ends it.
void DeleteReportFiles() {
  DIR* dir = ::opendir(Run().AppDir.c_str());
  if (!dir) return;
  // Names are collected first, so the folder does not change while it is being read.
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    if (IsUserInfoFileName(entry->d_name)) names.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  for (const auto& name : names) {
    const std::string path = PathIn(Run().AppDir, name);
    struct stat st {};
    // lstat does not follow links, so a symbolic link with a matching name is left in place.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::unlink(path.c_str()) != 0) return;
  }
}

}  // namespace

std::string DatabaseFileOfLetter(const std::string& letter) {
  if (SlotOfLetter(letter) < 0) return {};
  const std::string& appDir = Run().AppDir;
  // The four characters are the separator and a three-letter folder name: "/a/QXD" gives "/a". A
  // path of four characters or fewer gives an empty suite folder.
  const std::string suite = appDir.size() > 4 ? appDir.substr(0, appDir.size() - 4) : std::string();
  return ResolvePath(PathIn(suite, "QX" + letter + ".MDB"));
}

std::vector<long> UserInfoRowCounts() {
  std::vector<long> counts(11, 0);
  std::string msg;
  // Without the system database no letter can be looked up, and the report goes out with eleven
  // zeros.
  if (OpenSystemDatabase(msg) != 0) return counts;
  if (const auto letter = LetterOf("T030")) counts[0] = CountIn(*letter, {"T030"})[0];
  if (const auto letter = LetterOf("T254")) {
    // All ten tables are counted in the database that holds T254, whatever S000 says of the
    // others. Entry 0 belongs to T030, so T254 itself, at index 2 of the list, lands in counts[3].
    const auto more = CountIn(*letter, {kSecondTables.begin(), kSecondTables.end()});
    for (std::size_t i = 0; i < more.size(); ++i) counts[i + 1] = more[i];
  }
  return counts;
}

std::string UserInfoLine(const std::string& highest, double now) {
  const DateParts p = SplitDate(now);
  const std::string date = TwoDigits(p.month) + "-" + TwoDigits(p.day) + "-" + std::to_string(p.year);
  const std::string time = TwoDigits(p.hour) + ":" + TwoDigits(p.minute) + ":" + TwoDigits(p.second);
  const std::string lastNo = IsUpdateNumber(Aw(3)) ? Aw(3) : "0000";
  const std::string seen = IsUpdateNumber(highest) ? highest : "0000";
  const auto counts = UserInfoRowCounts();

  std::string line = Quoted(date) + "," + Quoted(time) + "," + Quoted(OsName()) + "," + Quoted(Run().AppDir) + "," +
                     Quoted(ProgramDate("QX.EXE")) + "," + Quoted(ProgramDate("QXS.EXE")) + "," +
                     Quoted(ProgramDate("QXD.EXE")) + "," + Quoted(lastNo) + "," + Quoted(seen) + "," +
                     std::to_string(Run().CustomerNo);
  // Built in steps here and in Quoted: GCC 12 at -O2 takes a chain of + on a
  // short literal for an overlapping copy (-Wrestrict).
  for (long count : counts) {
    line += ',';
    line += std::to_string(count);
  }
  return line;
}

std::string UserInfoFileName(double now) { return "Us" + StampOf(now) + std::to_string(Run().CustomerNo) + ".csv"; }

bool IsUserInfoFileName(const std::string& name) {
  // The stamp takes 14 digits, which leaves one to six for the customer number. The lower limit
  // also keeps the substr calls below within the text.
  if (name.size() < 2 + 15 + 4 || name.size() > 2 + 20 + 4) return false;
  // Names compare without regard to case, as the suite's file system did.
  if (LCase(name.substr(0, 2)) != "us" || LCase(name.substr(name.size() - 4)) != ".csv") return false;
  return IsAllDigits(name.substr(2, name.size() - 6));
}

void UserInfoUpload(TransferHost& frm, FtpSession& session, const std::string& highest) {
  try {
    // One reading serves both the line and the local name, so the two agree however long the row
    // counts take.
    const double now = TheClock().Now();
    const std::string line = UserInfoLine(highest, now);
    const std::string local = PathIn(Run().AppDir, UserInfoFileName(now));
    if (!WriteFileReplacing(Run().AppDir, UserInfoFileName(now), ToCp932(line) + "\r\n"))
      throw RuntimeError(err::kPathFileAccess);

    frm.SetCaption("ﾕｰｻﾞ情報処理中");
    // The name on the server carries a second reading: a file written as ...100001.csv may arrive
    // as ...100003.csv.
    const double sent = TheClock().Now();
    // A failed Put adds its line without throwing, so the last caption and the deletion still
    // follow.
    if (session.Put(local, kUploadFolder, UserInfoFileName(sent)) == FtpStatus::Failed) {
      AppendCommError(frm.Txt1, session.ErrorCode(), session.ErrorText());
    }
    frm.SetCaption("終了");
    DeleteReportFiles();
  } catch (const RuntimeError& e) {
    AppendErrorLine(frm.Txt1, kErrorPrefix, e.Description());
  }
}

}  // namespace qxd
