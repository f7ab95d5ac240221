// What the fuzz targets share: a property check that stops the fuzzer, and
// the seeds written where scripts/fuzz.sh asks for them (QXD_FUZZ_SEEDS).
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace qxd::fuzz {

inline void Check(bool holds) {
  if (!holds) std::abort();
}

inline void WriteSeeds(const std::vector<std::string>& seeds) {
  const char* dir = std::getenv("QXD_FUZZ_SEEDS");
  if (!dir || !*dir) return;
  for (std::size_t i = 0; i < seeds.size(); ++i) {
    std::ofstream out(std::string(dir) + "/seed" + std::to_string(i), std::ios::binary | std::ios::trunc);
    out << seeds[i];
  }
}

}  // namespace qxd::fuzz
