#include "net/differential_download.h"

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "net/download_folder.h"
#include "net/error_lines.h"
#include "net/listing.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/text.h"
#include "settings/registry.h"

namespace qxd {

namespace {

constexpr const char* kErrorPrefix = "ﾀﾞｳﾝﾛｰﾄﾞｴﾗｰ";

// The last update number taken; "0000" (kept in Aw(3)) when it cannot be read.
std::string LastNumberTaken() {
  ErrorTriple e(false);
  try {
    Registry(nullptr, "Mainte", "3", kRegistryRead, e);
  } catch (const RuntimeError&) {
    e.erc = -1;
  }
  if (!e.Ok()) Aw(3) = "0000";
  return Aw(3);
}

void ShowUpToDate() {
  TheDialogs().Beep();
  MessageBoxSpec box;
  box.text = kUpToDateMessage;
  box.title = "確認";
  box.icon = MsgIcon::Information;
  TheDialogs().MessageBox(box);
}

// A listed name as an error line may show it: cut short, without controls.
std::string ShownName(const std::string& name) { return Left(CleanServerText(name), 60); }

}  // namespace

void DifferentialDownload(TransferHost& frm, FtpSession& session, std::string& highest) {
  std::vector<std::int64_t> bytesOf;  // the listed size of each entry, for the check after the fetch
  frm.Refused = 0;
  try {
    const std::string lastNo = LastNumberTaken();
    highest = lastNo;
    if (!IsUpdateNumber(lastNo)) {
      throw RuntimeError(err::kTypeMismatch, "Mainte.LastNo が 4 桁の数字ではありません。");
    }
    std::string listing;
    const FtpStatus listed = session.List(kListingFolder, listing);
    if (listed == FtpStatus::Failed) AppendCommError(frm.Txt1, session.ErrorCode(), session.ErrorText());

    frm.ClearList();
    // The new names first: how many there are is known before any request.
    std::vector<std::pair<std::string, std::string>> wanted;  // name, update number
    for (const std::string& name : ListingNames(listing)) {
      if (frm.Cancel) break;
      const auto number = UpdateNumberOf(name);
      if (!number || *number <= lastNo) continue;
      if (!IsSafeListedName(name)) {
        AppendErrorLine(frm.Txt1, kErrorPrefix, "使えないファイル名のため取得しません: " + ShownName(name));
        ++frm.Refused;
        continue;
      }
      wanted.emplace_back(name, *number);
    }
    if (wanted.size() > static_cast<std::size_t>(kMaxListedFiles)) {
      AppendErrorLine(frm.Txt1, kErrorPrefix,
                      "ファイルが多すぎます (" + std::to_string(wanted.size()) + " 個、" +
                          std::to_string(kMaxListedFiles) + " 個まで)。取得しません。");
      return;
    }
    std::int64_t total = 0;
    for (const auto& [name, number] : wanted) {
      if (frm.Cancel) break;
      std::int64_t bytes = -1;
      const FtpStatus sized = session.Size(kFetchFolder, name, bytes);
      if (sized == FtpStatus::Cancelled) break;
      if (sized == FtpStatus::Failed) {
        AppendCommError(frm.Txt1, session.ErrorCode(), session.ErrorText());
        return;  // the planning ends, as after any error
      }
      const std::int64_t kb = KilobytesOf(bytes);
      if (total > std::numeric_limits<std::int32_t>::max() - kb) throw RuntimeError(err::kOverflow);
      total += kb;
      if (number > highest) highest = number;
      frm.AddListEntry(name, std::to_string(kb));
      bytesOf.push_back(bytes);
    }
    frm.Lis = static_cast<short>(frm.ListCount());

    if (frm.Lis < 1) {
      // Only a listing that came and held nothing new means up to date.
      if (listed == FtpStatus::Ok && !frm.Cancel) ShowUpToDate();
      return;
    }
    frm.SetProgressMax(total);

    const std::string folder = Aw(2);
    // Left by fetches that were killed; a running fetch holds its own.
    RemoveDeadTemporaries(folder);
    DownloadFolder present(folder);
    for (int i = 0; i < frm.Lis; ++i) {
      if (frm.Cancel) break;
      const std::string name = frm.ListName(i);
      const std::string kbText = frm.ListKilobytes(i);
      const auto kb = ParseSize(kbText);
      if (!kb) throw RuntimeError(err::kTypeMismatch);
      frm.SetProgressValue(frm.ProgressValue() + *kb);
      if (name.empty()) continue;
      frm.SetFileLabel("ﾀﾞｳﾝﾛｰﾄﾞするﾌｧｲﾙ数:" + std::to_string(frm.Lis) + "個 ｻｲｽﾞ:" + std::to_string(total) +
                       "kb" + "\r" + "\r" + "ﾌｧｲﾙ:" + name + "    ｻｲｽﾞ:" + kbText + "kb" + "\r" + folder + "へ");
      const auto local = PathInFolder(folder, name);
      if (!local) {
        AppendErrorLine(frm.Txt1, kErrorPrefix, "保存先がダウンロードフォルダの外になります: " + ShownName(name));
        continue;
      }
      if (present.Holds(name)) continue;
      frm.SetCaption("ﾀﾞｳﾝﾛｰﾄﾞ");
      const std::int64_t expected = static_cast<std::size_t>(i) < bytesOf.size() ? bytesOf[i] : -1;
      const FtpStatus got = session.Get(kFetchFolder, name, *local, expected);
      if (got == FtpStatus::Cancelled) break;
      if (got == FtpStatus::Failed) AppendCommError(frm.Txt1, session.ErrorCode(), session.ErrorText());
      if (got == FtpStatus::Ok) present.Add(name);
    }
  } catch (const RuntimeError& e) {
    AppendErrorLine(frm.Txt1, kErrorPrefix, e.Description());
  }
}

}  // namespace qxd
