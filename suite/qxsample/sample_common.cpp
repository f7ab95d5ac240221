#include "suite/qxsample/sample_common.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

#include "jet/jet.h"
#include "log/run_state.h"
#include "log/text_file.h"
#include "platform/text.h"
#include "settings/secrets_file.h"

namespace qxd::sample {

namespace fs = std::filesystem;

unsigned ParseKinds(const std::string& text) {
  if (text == "all") return kAllKinds;
  if (text == "none") return 0;
  unsigned kinds = 0;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    const std::size_t comma = text.find(',', pos);
    const std::string name = text.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
    if (name == "standard") {
      kinds |= kStandard;
    } else if (name == "unitprice") {
      kinds |= kUnitPrice;
    } else if (name == "differential") {
      kinds |= kDifferential;
    } else if (name == "system") {
      kinds |= kSystem;
    } else if (name == "region") {
      kinds |= kRegion;
    } else {
      throw std::invalid_argument("unknown kind \"" + name + "\"");
    }
    if (comma == std::string::npos) break;
    pos = comma + 1;
  }
  return kinds;
}

namespace {

std::mt19937_64 SeededGenerator() {
  std::random_device device;
  return std::mt19937_64((static_cast<std::uint64_t>(device()) << 32) ^ device());
}

std::string RandomPassword(std::mt19937_64& gen, int letters, int digits) {
  std::string p;
  for (int i = 0; i < letters; ++i) p += static_cast<char>('A' + std::uniform_int_distribution<int>(0, 25)(gen));
  for (int i = 0; i < digits; ++i) p += static_cast<char>('0' + std::uniform_int_distribution<int>(0, 9)(gen));
  return p;
}

}  // namespace

std::string RandomPassword(int letters, int digits) {
  std::mt19937_64 gen = SeededGenerator();
  return RandomPassword(gen, letters, digits);
}

Secrets MakeSecrets() {
  std::mt19937_64 gen = SeededGenerator();
  Secrets s;
  s.WorkgroupPassword = RandomPassword(gen, 2, 4);
  s.DbPassword['S'] = RandomPassword(gen, 5, 4);
  for (char c : std::string("ABCDEFHLW")) s.DbPassword[c] = RandomPassword(gen, 6, 4);
  s.VqMaintenancePassword = RandomPassword(gen, 8, 4);
  return s;
}

Secrets ReadSecrets(const std::string& appDir) {
  // The reader fills the process's secrets: keep what was there.
  const Secrets saved = TheSecrets();
  std::string error;
  const bool ok = LoadSecrets(appDir, error);
  Secrets read = TheSecrets();
  TheSecrets() = saved;
  if (!ok) throw std::runtime_error(error);
  return read;
}

void WriteSecretsFile(const std::string& appDir, const Secrets& s) {
  std::string text;
  auto line = [&](const std::string& key, const std::string& value) {
    if (!value.empty()) text += ToCp932(key + "=" + value) + "\r\n";
  };
  line("WorkgroupPassword", s.WorkgroupPassword);
  for (const auto& [letter, password] : s.DbPassword) line(std::string("DbPassword") + letter, password);
  line("VqMaintenancePassword", s.VqMaintenancePassword);
  line("FtpUser", s.FtpUser);
  line("FtpPassword", s.FtpPassword);

  fs::create_directories(appDir);
  const std::string path = PathIn(appDir, kSecretsFileName);
  // Created with mode 0600 so the passwords are never readable by others, not even for a moment.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) throw std::runtime_error(path + " を作成できませんでした。");
  const bool ok = ::fchmod(fd, 0600) == 0 && WriteAll(fd, text);
  if (::close(fd) != 0 || !ok) throw std::runtime_error(path + " を書き込めませんでした。");
}

std::string ListPassword(const Secrets& secrets, int edition) {
  if (IsVqMaintenanceEdition(edition)) return secrets.VqMaintenancePassword;
  const auto it = secrets.DbPassword.find('W');
  return it == secrets.DbPassword.end() ? std::string() : it->second;
}

std::string SixDigits(long number) {
  std::string digits = std::to_string(number);
  return std::string(digits.size() < 6 ? 6 - digits.size() : 0, '0') + digits;
}

std::string ListDatabaseName(long customerNo, int edition, bool generic) {
  if (!generic) return SixDigits(customerNo) + ".mdb";
  return IsVqMaintenanceEdition(edition) ? "zeph000000.mdb" : "000000.mdb";
}

std::string InstalledListName(long customerNo, int edition) {
  return (IsVqMaintenanceEdition(edition) ? "zeph" : "") + SixDigits(customerNo) + ".mdb";
}

std::string Filler(const std::string& seed, std::size_t size) {
  std::uint32_t x = 2166136261u;
  for (unsigned char c : seed) x = (x ^ c) * 16777619u;
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    bytes[i] = static_cast<char>(x & 0xFF);
  }
  return bytes;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  const fs::path p(path);
  if (p.has_parent_path()) fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error(path + " を書き込めませんでした。");
}

void CopyFileTo(const std::string& from, const std::string& to) {
  const fs::path target(to);
  if (target.has_parent_path()) fs::create_directories(target.parent_path());
  std::error_code ec;
  fs::copy_file(from, target, fs::copy_options::overwrite_existing, ec);
  if (ec) throw std::runtime_error(from + " を " + to + " にコピーできませんでした。");
}

EngineWorkgroup::EngineWorkgroup(const std::string& path) : previous_(jet::DBEngine().SystemDB()) {
  jet::DBEngine().SetSystemDB(path);
}

EngineWorkgroup::~EngineWorkgroup() {
  jet::DBEngine().SetSystemDB(previous_);
}

}  // namespace qxd::sample
