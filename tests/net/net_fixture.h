// The installation, FTP server tree and transfer host of the FTP tests: the
// database fixture's installation (secrets, workgroup, system database) with
// an FTP account, a user hive, a download folder, and a server tree with both
// spellings of the update folder and the upload folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "net/ftp_session.h"
#include "net/m001down.h"
#include "net/transfer_host.h"
#include "platform/error.h"
#include "settings/registry.h"
#include "settings/user_settings.h"
#include "tests/db/db_fixture.h"
#include "tests/net/ftp_server.h"
#include "tests/support/scoped_env.h"

namespace qxd::test {

// A transfer window without widgets: it records what the session shows, and
// runs onPump at each pass of the session's wait.
class RecordingHost : public TransferHost {
 public:
  std::string name = "M001F";
  std::vector<std::string> captions;
  std::vector<std::pair<std::string, std::string>> list;
  std::int64_t max = -1, value = 0;
  std::string label;
  bool animated = false;
  int pumps = 0;
  std::function<void(RecordingHost&)> onPump;

  void Pump() override {
    ++pumps;
    if (onPump) onPump(*this);
  }
  std::string HostName() const override { return name; }
  void SetCaption(const std::string& caption) override { captions.push_back(caption); }
  void StartAnimation() override { animated = true; }
  void ClearList() override { list.clear(); }
  void AddListEntry(const std::string& n, const std::string& kb) override { list.emplace_back(n, kb); }
  int ListCount() const override { return static_cast<int>(list.size()); }
  std::string ListName(int i) const override { return list.at(static_cast<std::size_t>(i)).first; }
  std::string ListKilobytes(int i) const override { return list.at(static_cast<std::size_t>(i)).second; }
  void SetProgressMax(std::int64_t kb) override {
    max = kb;
    value = 0;
  }
  void SetProgressValue(std::int64_t kb) override {
    if (kb > max) throw RuntimeError(380, "プロパティの値が不正です。");
    value = kb;
  }
  std::int64_t ProgressValue() const override { return value; }
  void SetFileLabel(const std::string& text) override { label = text; }
};

// Bytes that differ from file to file, so a mixed-up fetch shows.
inline std::string Content(const std::string& seed, std::size_t size) {
  std::string bytes(size, '\0');
  std::uint32_t x = 2166136261u;
  for (char c : seed) x = (x ^ static_cast<unsigned char>(c)) * 16777619u;
  for (auto& b : bytes) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<char>(x & 0xff);
  }
  return bytes;
}

// How often what occurs in text.
inline int Occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

class FtpTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    hiveEnv = std::make_unique<ScopedEnv>("QXD_USER_HIVE", (dir / "config/user-hive.db").c_str());
    for (const char* var : {"ftp_proxy", "FTP_PROXY", "all_proxy", "ALL_PROXY"})
      proxyEnv.push_back(std::make_unique<ScopedEnv>(var, nullptr));
    ResetAw();
    root = dir / "ftp";
    for (const char* folder : {"QxSaBun", "QxSabun", "Put"}) std::filesystem::create_directories(root + "/" + folder);
    down = dir / "down" + "/";
    std::filesystem::create_directories(down);
    TheSecrets().FtpUser = "qxdaccount";
    TheSecrets().FtpPassword = MadeUpPassword(0, 4) + "pw";
    Aw(2) = down;
    SessionTimeouts() = FtpTimeouts{10000, 20, 20};
  }
  void TearDown() override {
    SessionTimeouts() = FtpTimeouts{};
    ResetAw();
    proxyEnv.clear();
    hiveEnv.reset();
    DbTest::TearDown();
  }

  // Starts the server on the tree with the fixture's account.
  FtpTestServer& StartServer(long throttle = 0) {
    server = std::make_unique<FtpTestServer>(root, TheSecrets().FtpUser, TheSecrets().FtpPassword, throttle);
    return *server;
  }
  FtpEndpoint Endpoint() const {
    return {server ? server->Address() : "127.0.0.1:1", true, TheSecrets().FtpUser, TheSecrets().FtpPassword};
  }

  // An update archive in both spellings of the update folder.
  std::string AddUpdate(const std::string& name, std::size_t size) {
    const std::string bytes = Content(name, size);
    for (const char* folder : {"QxSaBun", "QxSabun"}) WriteFile(root + "/" + folder + "/" + name, bytes);
    return bytes;
  }
  void SetLastNo(const std::string& value) {
    SaveSetting("QX", "Mainte", "Mainte.LastNo", value);
  }

  // The files of the download folder (hidden ones too), sorted.
  std::vector<std::string> DownloadedNames() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(down)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string root;
  std::string down;
  std::unique_ptr<FtpTestServer> server;
  std::unique_ptr<ScopedEnv> hiveEnv;
  std::vector<std::unique_ptr<ScopedEnv>> proxyEnv;
};

}  // namespace qxd::test
