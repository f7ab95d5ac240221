/*
 * Supplies the pieces both sample builders rest on: it turns kind names into bits, makes and picks
 * passwords, forms the file names of the lists, and produces and writes file contents.
 * ListPassword and the list name functions depend on the edition, so a data folder and its
 * installation must be given the same one.
 */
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
  // Runs once more when pos equals the length, so an empty text or a trailing comma yields an
  // empty name and throws. "standard,region" gives 1 | 32 = 33.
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

Secrets MakeSecrets() {
  Secrets s;
  s.WorkgroupPassword = RandomPassword(2, 4);
  s.DbPassword['S'] = RandomPassword(5, 4);
  for (char c : std::string("ABCDEFHLW")) s.DbPassword[c] = RandomPassword(6, 4);
  s.VqMaintenancePassword = RandomPassword(8, 4);
  return s;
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
  // Customer 123 gives 000123.mdb here in any edition, while InstalledListName puts "zeph" before
  // it in the VQ-maintenance ones.
  if (!generic) return SixDigits(customerNo) + ".mdb";
  return IsVqMaintenanceEdition(edition) ? "zeph000000.mdb" : "000000.mdb";
}

std::string InstalledListName(long customerNo, int edition) {
  return (IsVqMaintenanceEdition(edition) ? "zeph" : "") + SixDigits(customerNo) + ".mdb";
}

std::string Filler(const std::string& seed, std::size_t size) {
  // The seed is hashed into the start state, and each round of shifts then yields one byte. No
  // clock or random source is involved, so a seed repeats its bytes, and a shorter filler is the
  // start of a longer one.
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
  // Closing flushes the buffer, so the check below also catches a write that fails only then, as
  // on a full disk. A failed open is caught there too.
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

}  // namespace qxd::sample
