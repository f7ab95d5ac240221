// UserInfoUpload: one comma-separated line about the installation (date,
// system, folder, program dates, update numbers, customer number, row counts
// of eleven data tables) written to "Us<date><time><customer>.csv" in AppDir
// (CP932, CR LF), sent to "/Put/" on the server, then the report files of
// AppDir removed. Errors become lines of the host's Txt1.
//
// The tables are counted in the databases S000 names by letter: letter X is
// the file "QX<X>.MDB" of the suite folder (AppDir without its last four
// characters), opened into the database slot of that letter, so that it gets
// that letter's password.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "net/ftp_session.h"
#include "net/transfer_host.h"

namespace qxd {

inline constexpr const char* kUploadFolder = "/Put/";

// The eleven counts, in the order of the line.
std::vector<long> UserInfoRowCounts();

// The report line without its line end. highest is the download's highest
// update number; now the time the line is taken at.
std::string UserInfoLine(const std::string& highest, double now);

// "Us" + yyyymmdd + hhmmss + CustomerNo + ".csv".
std::string UserInfoFileName(double now);

// Whether name is a report file name: "Us", fifteen to twenty digits, ".csv",
// letters in any case.
bool IsUserInfoFileName(const std::string& name);

// The file of database letter (a letter of the letter table), "" for any other text.
std::string DatabaseFileOfLetter(const std::string& letter);

void UserInfoUpload(TransferHost& frm, FtpSession& session, const std::string& highest);

}  // namespace qxd
