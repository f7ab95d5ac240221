/*
 * Follows the download session through the calls it makes on its host and turns them into counts
 * and console output. SetProgressValue opens an entry, SetCaption marks it as being fetched, and
 * Settle closes it by looking for its file in the folder. Settling happens at the next
 * SetProgressValue, at the report caption or in Finish. Wait calls Pump around each poll, which
 * turns a stop request into Cancel and refreshes the progress line.
 */
#include "app/download_host.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "net/socket_wait.h"
#include "platform/text.h"

namespace qxd {
namespace {

constexpr auto kDrawInterval = std::chrono::milliseconds(200);

// The size of a regular file, or -1.
std::int64_t FileSize(const std::string& path) {
  // The -1 keeps a missing file apart from an empty one, which has size 0 and counts as present.
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

}  // namespace

std::string SizeText(std::int64_t bytes) {
  char text[32];
  const double b = static_cast<double>(bytes);
  // Units are decimal: 999 gives "999 B", 1000 gives "1.0 kB" and 2500000 gives "2.5 MB".
  if (bytes < 1000)
    std::snprintf(text, sizeof text, "%lld B", static_cast<long long>(bytes));
  else if (bytes < 1000000)
    std::snprintf(text, sizeof text, "%.1f kB", b / 1e3);
  else if (bytes < 1000000000)
    std::snprintf(text, sizeof text, "%.1f MB", b / 1e6);
  else
    std::snprintf(text, sizeof text, "%.2f GB", b / 1e9);
  return text;
}

std::string ProgressLine(const DownloadProgress& p) {
  std::string line = "files " + std::to_string(p.filesDone) + "/" + std::to_string(p.filesTotal) + "  " +
                     SizeText(p.bytesDone) + " of " + SizeText(p.bytesTotal) + "  ";
  line += p.bytesPerSecond < 0 ? std::string("-") : SizeText(static_cast<std::int64_t>(p.bytesPerSecond)) + "/s";
  if (!p.name.empty()) line += "  " + p.name;
  return line;
}

DownloadHost::DownloadHost(DownloadConsole& console, std::string folder, std::function<bool()> interrupted)
    : console_(console), folder_(std::move(folder)), interruptedFn_(std::move(interrupted)) {}

void DownloadHost::Pump() {
  // Once the stop request has been seen it is remembered and the function is not asked again.
  if (!interrupted_ && interruptedFn_ && interruptedFn_()) {
    interrupted_ = true;
    Cancel = true;
  }
  if (fetching_) Draw(false);
}

void DownloadHost::Wait(const std::vector<WaitSocket>& sockets, long timeoutMs) {
  // Pumping before the poll avoids waiting on a stop already requested; pumping after it catches
  // one that came during the poll.
  Pump();
  if (Cancel) return;
  const long most = fetching_ && console_.Terminal() ? 200 : 1000;
  // A negative timeout means no limit of its own and becomes the cap. A timeout of 5000 during a
  // fetch on a terminal polls for 200 ms, so Wait may return before the requested time.
  PollSockets(sockets, timeoutMs < 0 ? most : std::min(timeoutMs, most));
  Pump();
}

void DownloadHost::SetCaption(const std::string& caption) {
  // The caption is the only sign that a fetch begins, so this text must equal the session's
  // exactly.
  if (caption == "ﾀﾞｳﾝﾛｰﾄﾞ") {
    // The session fetches the current entry (a file already there is passed over without this).
    fetching_ = true;
    if (!anyFetch_) {
      anyFetch_ = true;
      firstFetch_ = std::chrono::steady_clock::now();
    }
    Draw(true);
  } else if (caption == "ﾕｰｻﾞ情報処理中") {
    Settle();
    console_.EndProgress();
    console_.Say("sending the user-information report");
  }
}

void DownloadHost::ClearList() { list_.clear(); }

void DownloadHost::AddListEntry(const std::string& name, const std::string& kilobytes) {
  list_.push_back({name, kilobytes});
}

void DownloadHost::SetProgressMax(std::int64_t kilobytes) {
  max_ = kilobytes;
  value_ = 0;
  console_.Say("new on the server: " + std::to_string(list_.size()) + " files, " + SizeText(max_ * 1000));
}

// Settle has to run first, because it judges the entry being left by the old current_ and
// fetching_. On the first call there is nothing to settle, and current_ moves from -1 to 0.
void DownloadHost::SetProgressValue(std::int64_t kilobytes) {
  // The session advances the bar once per entry, before it looks at the entry's file.
  Settle();
  value_ = kilobytes;
  ++current_;
  settled_ = false;
  fetching_ = false;
}

std::int64_t DownloadHost::ListedBytes(int i) const {
  const long kb = ValInt(list_.at(static_cast<std::size_t>(i)).kilobytes);
  return static_cast<std::int64_t>(kb) * 1000;
}

void DownloadHost::Settle() {
  // The flag makes each entry count once, however many callers ask.
  if (settled_ || current_ < 0 || current_ >= ListCount()) return;
  settled_ = true;
  const Entry& entry = list_[static_cast<std::size_t>(current_)];
  const std::int64_t size = entry.name.empty() ? -1 : FileSize(folder_ + entry.name);
  // A missing file adds its listed size, so the bar still moves on: a listed "12" adds 12000
  // bytes.
  doneBytes_ += size >= 0 ? size : ListedBytes(current_);
  std::string line;
  // A file that is there counts as fetched only if a fetch was announced for it, otherwise as
  // already present.
  if (fetching_ && size >= 0) {
    ++fetched_;
    fetchedBytes_ += size;
    line = "fetched " + entry.name + " (" + SizeText(size) + ")";
  } else if (!fetching_ && size >= 0) {
    ++present_;
    line = "already in the folder: " + entry.name;
  } else {
    ++missing_;
    line = "not fetched: " + entry.name;
  }
  fetching_ = false;
  if (console_.Terminal())
    Draw(true);
  else
    console_.Say(line);
}

std::int64_t DownloadHost::InFlightBytes() const {
  if (!fetching_ || current_ < 0 || current_ >= ListCount()) return 0;
  // The session writes into ".<name>.XXXXXX" beside the file until the fetch is complete.
  const std::string prefix = "." + list_[static_cast<std::size_t>(current_)].name + ".";
  DIR* dir = ::opendir(folder_.c_str());
  if (!dir) return 0;
  std::int64_t bytes = 0;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    // For 0412.lzh the prefix has 10 characters, so only names of 16 match. Among several matches
    // the largest size is taken.
    if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0) {
      bytes = std::max<std::int64_t>(bytes, FileSize(folder_ + name));
    }
  }
  ::closedir(dir);
  return bytes;
}

void DownloadHost::Draw(bool now) {
  if (!console_.Terminal()) return;
  const auto t = std::chrono::steady_clock::now();
  // The limit also spares the folder scan in InFlightBytes; state changes pass true to be drawn at
  // once.
  if (!now && t - lastDraw_ < kDrawInterval) return;
  lastDraw_ = t;
  DownloadProgress p;
  p.filesTotal = ListCount();
  // current_ counts from 0: at index 2 the line shows 2 files done while the entry is open and 3
  // once it is settled.
  p.filesDone = settled_ ? current_ + 1 : current_;
  const std::int64_t inFlight = InFlightBytes();
  p.bytesDone = doneBytes_ + inFlight;
  // The list counts whole kilobytes, so the real sizes may pass its total a little.
  p.bytesTotal = std::max(max_ * 1000, p.bytesDone);
  if (anyFetch_) {
    const double seconds = std::chrono::duration<double>(t - firstFetch_).count();
    // Too short a time would give a meaningless rate, so it stays negative and is shown as "-".
    if (seconds > 0.05) p.bytesPerSecond = static_cast<double>(fetchedBytes_ + inFlight) / seconds;
  }
  if (fetching_ && current_ >= 0 && current_ < ListCount()) p.name = list_[static_cast<std::size_t>(current_)].name;
  console_.Progress(ProgressLine(p));
}

void DownloadHost::Finish() {
  Settle();
  console_.EndProgress();
}

}  // namespace qxd
