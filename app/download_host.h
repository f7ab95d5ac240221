// The download command as the host of the download session: the download
// list in memory, and instead of the transfer window's progress bar a
// progress line on a terminal (files, bytes, rate) or one plain line per file
// otherwise. The session is the same as the window's (M001Down); its waits
// poll the sockets, and an interruption (a signal) becomes the cancel the
// session checks.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/download_console.h"
#include "net/transfer_host.h"

namespace qxd {

struct DownloadProgress {
  int filesDone = 0;
  int filesTotal = 0;
  std::int64_t bytesDone = 0;
  std::int64_t bytesTotal = 0;
  double bytesPerSecond = -1;  // negative: nothing fetched yet
  std::string name;            // the file being fetched, or ""
};

// "12 B", "3.4 kB", "5.6 MB", "7.80 GB" (1 kB = 1000 bytes, as the download list counts).
std::string SizeText(std::int64_t bytes);
// "files 1/3  24.0 kB of 36.0 kB  1.2 MB/s  0412.lzh"
std::string ProgressLine(const DownloadProgress& progress);

class DownloadHost : public TransferHost {
 public:
  // folder: the download folder, ending in "/". interrupted: asked at each
  // pass of the session's wait.
  DownloadHost(DownloadConsole& console, std::string folder, std::function<bool()> interrupted);

  void Pump() override;
  // No window to serve: the sockets alone, at most a second at a time (a fifth while the progress
  // line moves), so a stop signal is seen without a busy loop.
  void Wait(const std::vector<WaitSocket>& sockets, long timeoutMs) override;
  std::string HostName() const override { return "M001F"; }
  void SetCaption(const std::string& caption) override;
  void StartAnimation() override {}
  void ClearList() override;
  void AddListEntry(const std::string& name, const std::string& kilobytes) override;
  int ListCount() const override { return static_cast<int>(list_.size()); }
  std::string ListName(int i) const override { return list_.at(static_cast<std::size_t>(i)).name; }
  std::string ListKilobytes(int i) const override { return list_.at(static_cast<std::size_t>(i)).kilobytes; }
  void SetProgressMax(std::int64_t kilobytes) override;
  void SetProgressValue(std::int64_t kilobytes) override;
  std::int64_t ProgressValue() const override { return value_; }
  void SetFileLabel(const std::string&) override {}

  // After the session: the last file's outcome, the progress line ended.
  void Finish();

  int Fetched() const { return fetched_; }
  int AlreadyThere() const { return present_; }
  int NotFetched() const { return missing_; }
  std::int64_t FetchedBytes() const { return fetchedBytes_; }
  bool Interrupted() const { return interrupted_; }

 private:
  struct Entry {
    std::string name;
    std::string kilobytes;
  };
  // The outcome of the current entry, once the session has gone past it.
  void Settle();
  void Draw(bool now);
  // The bytes of the current fetch so far (its hidden temporary file).
  std::int64_t InFlightBytes() const;
  std::int64_t ListedBytes(int i) const;

  DownloadConsole& console_;
  std::string folder_;
  std::function<bool()> interruptedFn_;
  std::vector<Entry> list_;
  std::int64_t max_ = 0;
  std::int64_t value_ = 0;
  int current_ = -1;
  bool settled_ = true;
  bool fetching_ = false;
  int fetched_ = 0, present_ = 0, missing_ = 0;
  std::int64_t doneBytes_ = 0;
  std::int64_t fetchedBytes_ = 0;
  bool interrupted_ = false;
  bool anyFetch_ = false;
  std::chrono::steady_clock::time_point firstFetch_{};
  std::chrono::steady_clock::time_point lastDraw_{};
};

}  // namespace qxd
