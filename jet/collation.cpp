#include "jet/collation.h"

#include <unicode/ucol.h>

#include <cstring>

#include "jet/constants.h"

namespace qxd::jet {

namespace {

const char* IcuLocale(const std::string& collation) {
  return collation == "JAPANESE" ? "ja" : "";
}

int Compare(void* arg, int n1, const void* s1, int n2, const void* s2) {
  auto* coll = static_cast<UCollator*>(arg);
  UErrorCode status = U_ZERO_ERROR;
  const UCollationResult r =
      ucol_strcollUTF8(coll, static_cast<const char*>(s1), n1, static_cast<const char*>(s2), n2, &status);
  if (U_SUCCESS(status) && r != UCOL_EQUAL) return r == UCOL_LESS ? -1 : 1;
  const int common = std::memcmp(s1, s2, static_cast<std::size_t>(n1 < n2 ? n1 : n2));
  if (common != 0) return common;
  return n1 < n2 ? -1 : (n1 > n2 ? 1 : 0);
}

void Destroy(void* arg) {
  ucol_close(static_cast<UCollator*>(arg));
}

void Register(sqlite3* db, const std::string& name) {
  UErrorCode status = U_ZERO_ERROR;
  UCollator* coll = ucol_open(IcuLocale(name), &status);
  if (U_FAILURE(status) || !coll) return;  // the connection then reports the missing collation
  sqlite3_create_collation_v2(db, name.c_str(), SQLITE_UTF8, coll, Compare, Destroy);
}

}  // namespace

void RegisterCollations(sqlite3* db) {
  Register(db, "JAPANESE");
  Register(db, "GENERAL");
}

std::string CollationForLangId(long langId) {
  switch (langId) {
    case 0x0411:
      return "JAPANESE";
    case 0x0409:
      return "GENERAL";
    default:
      return {};
  }
}

long CollatingOrder(const std::string& collation) {
  return collation == "JAPANESE" ? dbSortJapanese : dbSortGeneral;
}

std::string CollatorVersion(const std::string& collation) {
  UErrorCode status = U_ZERO_ERROR;
  UCollator* coll = ucol_open(IcuLocale(collation), &status);
  if (U_FAILURE(status) || !coll) return {};
  UVersionInfo v;
  ucol_getVersion(coll, v);
  ucol_close(coll);
  char text[U_MAX_VERSION_STRING_LENGTH];
  u_versionToString(v, text);
  return text;
}

}  // namespace qxd::jet
