// DifferentialDownload: lists the update folder of the server, takes the
// files whose update number is above "Mainte.LastNo", shows how many files
// and kilobytes that makes, and fetches each one the download folder
// ("Mainte.Dir", Aw(2)) does not hold yet. Errors become lines of the host's
// Txt1; nothing is raised to the caller.
#pragma once

#include <string>

#include "net/ftp_session.h"
#include "net/transfer_host.h"

namespace qxd {

// Server folders, in the two spellings the server is asked for.
inline constexpr const char* kListingFolder = "/QxSaBun/";
inline constexpr const char* kFetchFolder = "/QxSabun/";

// Most files the download list holds (its count is a 16-bit number).
inline constexpr int kMaxListedFiles = 32767;

inline constexpr const char* kUpToDateMessage =
    "現在データは最新状態に更新されています。差分ﾀﾞｳﾝﾛｰﾄﾞは行われませんでした。";

// highest: out, the highest update number seen (the "Mainte.LastNo" value when
// nothing listed is newer).
void DifferentialDownload(TransferHost& frm, FtpSession& session, std::string& highest);

}  // namespace qxd
