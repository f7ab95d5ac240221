#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "engine/addition_folders.h"
#include "engine/data_level_check.h"
#include "engine/detection.h"
#include "engine/name_pattern.h"
#include "log/exists.h"
#include "log/run_state.h"
#include "log/text_file.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace qxd {

namespace {

// The plain files of folder whose names match the wildcard pattern, in name
// order, as the system's file search lists them (hidden names left out).
std::vector<std::string> FilesMatching(const std::string& folder, const std::string& pattern) {
  std::vector<std::string> names;
  std::string resolved;
  // A folder that cannot be resolved or opened gives an empty list, the same as one without
  // matches.
  if (ResolvePath(folder.empty() ? "." : folder, resolved) != Lookup::Found) return names;
  DIR* d = opendir(resolved.c_str());
  if (!d) return names;
  while (const dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name.empty() || name[0] == '.' || !WildcardMatch(pattern, name)) continue;
    struct stat st;
    // stat follows links, so a link to a plain file counts, while a folder with a matching name
    // does not.
    if (stat(PathIn(resolved, name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(name);
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

void Add(HanCall& call, const std::string& folder, short kindBit) {
  // The remainder gives the slot only for the low bits: 1 goes to slot 1, 2 to slot 2 and 4 to
  // slot 0. Every higher bit would land in slot 0 too, which is why System and Region fill their
  // slots themselves.
  call.kindFolder[static_cast<std::size_t>(kindBit % 4)] = folder;
  call.modi |= kindBit;
}

bool YearPatternSearch(HanCall& call, const std::string& folder, const std::string& pattern, short kindBit) {
  const std::string digits = "####" + Mid(pattern, 5);
  for (const std::string& name : FilesMatching(call.dataFolder + folder, pattern)) {
    if (NamePatternMatch(digits, LCase(name))) {
      Add(call, folder, kindBit);
      return true;
    }
  }
  return false;
}

bool DiffPatternSearch(HanCall& call, const std::string& folder, const std::string& pattern, short kindBit) {
  for (const std::string& found : FilesMatching(call.dataFolder + folder, pattern)) {
    const std::string name = LCase(found);
    // Unit price archives begin with four digits as well and would match "####*.lzh" below, so
    // they are passed over first.
    if (NamePatternMatch("####年度基礎単価*.lzh", name) || NamePatternMatch("####年度損料単価*.lzh", name)) continue;
    if (NamePatternMatch("####*.lzh", name) || NamePatternMatch("sys####*.lzh", name)) {
      Add(call, folder, kindBit);
      return true;
    }
  }
  return false;
}

bool Search(const HanCall& call, const std::string& relative) { return FileMatchExists(call.dataFolder + relative); }

void Standard(HanCall& call) {
  if (FileExists(call.dataFolder + kStandardFolder + kStandardArchive)) {
    if (IsVqMaintenanceEdition(Run().EditionNo)) {
      call.modi = kind::kStandardRevision;
    } else {
      bool failed = false;
      if (StandardRevisionNeeded(call, failed)) {
        call.kindFolder[1] = kStandardFolder;
        call.modi = kind::kStandardRevision;
      } else if (failed) {
        call.levelUnknown = true;
      }
    }
  }
  if (call.modi != 0) return;
  WalkAdditionFolders(
      [&](const std::string& folder) {
        for (const char* pattern : kAdditionPatterns) {
          if (Search(call, folder + pattern)) {
            call.kindFolder[1] = folder;
            call.modi = kind::kStandardRevision;
            break;
          }
        }
        return false;  // every folder is searched: the last one with data is kept
      },
      [&](const std::string& folder) { return PathExists(call.dataFolder + folder); });
}

void UnitPrice(HanCall& call) {
  const short k = kind::kUnitPriceRevision;
  for (int n = -1; n <= 99; ++n) {
    const std::string folder = n < 0 ? std::string() : "基礎単価/" + TwoDigits(n) + "/";
    if (YearPatternSearch(call, folder, "????年度基礎単価*.mdb", k) ||
        YearPatternSearch(call, folder, "????年度基礎単価*.lzh", k))
      return;
    if (Search(call, folder + "Qx標準*.mdb") || Search(call, folder + "Qxﾕｰｻﾞｰ*.mdb")) {
      Add(call, folder, k);
      return;
    }
  }
  const bool found = WalkAdditionFolders([&](const std::string& folder) {
    for (const char* pattern : kAdditionUnitPricePatterns) {
      if (Search(call, folder + pattern)) {
        Add(call, folder, k);
        return true;
      }
    }
    return false;
  });
  if (found) return;
  for (const std::string folder : {"", "Qx/標準/"})
    for (const char* pattern : {"????年度損料単価*.mdb", "????年度損料単価*.lzh"})
      if (YearPatternSearch(call, folder, pattern, k)) return;
}

void System(HanCall& call) {
  if (Search(call, "QXU.exe")) {
    // The bit is added, not or-ed, so it must not be set yet; a second addition would carry into
    // another bit. For a file directly in the data folder, slot 4 stays untouched.
    call.modi += kind::kSystemUpdate;
  } else if (Search(call, "UpDate/QXU.exe")) {
    call.modi += kind::kSystemUpdate;
    call.kindFolder[4] = "UpDate/";
  } else if (Search(call, "QX/UpDate/QXU.exe")) {
    call.modi += kind::kSystemUpdate;
    call.kindFolder[4] = "QX/UpDate/";
  }
}

void Region(HanCall& call) {
  for (const char* pattern : {"地区/*.mdb", "地区/*.lzh"}) {
    if (Search(call, pattern)) {
      call.modi += kind::kRegionDataUpdate;
      call.kindFolder[6] = "地区/";
      return;
    }
  }
}

}  // namespace

void DetectByNames(HanCall& call) {
  // Has to run first: it assigns the detection word instead of adding to it, and a word already
  // set would keep it from looking at the "追加" folders.
  Standard(call);
  UnitPrice(call);
  if (!(call.modi & kind::kDifferentialUpdate)) DiffPatternSearch(call, "差分/", "????*.lzh", kind::kDifferentialUpdate);
  System(call);
  Region(call);
}

}  // namespace qxd
