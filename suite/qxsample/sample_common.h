// Pieces the sample data builder shares between the maintenance data folder
// and the installation: the kinds of data, the installation's secrets, the
// names of the list databases and the files it writes.
#pragma once

#include <string>

#include "settings/secrets.h"
#include "suite/qxdb/installation.h"

namespace qxd::sample {

// The kinds of maintenance data, with the bits the tool detects them by.
inline constexpr unsigned kStandard = 1;
inline constexpr unsigned kUnitPrice = 2;
inline constexpr unsigned kDifferential = 4;
inline constexpr unsigned kSystem = 8;
inline constexpr unsigned kRegion = 32;
inline constexpr unsigned kAllKinds = kStandard | kUnitPrice | kDifferential | kSystem | kRegion;

// "standard,unitprice,differential,system,region", "all" or "none" as a bit
// set; an unknown name throws std::invalid_argument.
unsigned ParseKinds(const std::string& text);

using admin::RandomPassword;
// Fresh random passwords in the suite's formats (workgroup 2 letters and 4
// digits, S 5 and 4, A-F, H, L, W 6 and 4, VQ maintenance 8 and 4).
Secrets MakeSecrets();
using admin::ReadSecrets;

// The password of the list databases in an edition: the VQ-maintenance
// password in editions 3, 9, 15 and 18, DbPassword W in the others.
std::string ListPassword(const Secrets& secrets, int edition);
// Six digits with leading zeros.
std::string SixDigits(long number);
// The shipment's list database: the customer's own ("000123.mdb"), or the
// generic one ("000000.mdb", "zeph000000.mdb" in the VQ-maintenance editions).
std::string ListDatabaseName(long customerNo, int edition, bool generic);
// The installed list in the suite folder ("zeph" + six digits in the
// VQ-maintenance editions, six digits in the others, + ".mdb").
std::string InstalledListName(long customerNo, int edition);

// Deterministic bytes of the given size, different for each seed.
std::string Filler(const std::string& seed, std::size_t size);
// Writes bytes to path, making its folders; throws std::runtime_error on failure.
void WriteBytes(const std::string& path, const std::string& bytes);
// Copies a file with its mode, making the target's folders; throws on failure.
void CopyFileTo(const std::string& from, const std::string& to);

using admin::EngineWorkgroup;

}  // namespace qxd::sample
