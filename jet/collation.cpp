/*
 * Gives SQLite connections two text collations built on ICU. Register opens a collator and a case
 * map and hands them to SQLite, which passes them to Compare for each comparison and to Destroy
 * once the collation is dropped. Compare folds both texts, asks the collator and settles ties by
 * the folded bytes. CollatorVersion names the rules in force, so that indexes sorted by others can
 * be recognised.
 */
#include "jet/collation.h"

#include <unicode/ucasemap.h>
#include <unicode/ucol.h>

#include <cstring>
#include <string>

#include "jet/constants.h"

namespace qxd::jet {

namespace {

// Marks the version of the rules: texts are compared after case folding.
constexpr const char* kFoldedRules = "/casefold";

const char* IcuLocale(const std::string& collation) {
  return collation == "JAPANESE" ? "ja" : "";
}

// Owns both ICU handles. Either may still be null, because Register deletes the object when one of
// them cannot be opened.
struct Collator {
  UCollator* coll = nullptr;
  UCaseMap* fold = nullptr;
  ~Collator() {
    if (coll) ucol_close(coll);
    if (fold) ucasemap_close(fold);
  }
};

// A text with its letters case-folded ("Maintenance" and "MAINTENANCE" give
// the same); a text that cannot be folded stays as it is.
class Folded {
 public:
  Folded(const UCaseMap* fold, const void* text, int size) {
    const auto* p = static_cast<const char*>(text);
    bool ascii = true;
    // For pure ASCII, folding only moves 'A'..'Z' up by 32 ('M' 77 becomes 'm' 109), so the ICU
    // call can be skipped.
    for (int i = 0; i < size && ascii; ++i) ascii = static_cast<unsigned char>(p[i]) < 0x80;
    if (ascii) {
      char* out = Buffer(size);
      for (int i = 0; i < size; ++i) out[i] = (p[i] >= 'A' && p[i] <= 'Z') ? static_cast<char>(p[i] + 32) : p[i];
      size_ = size;
      return;
    }
    UErrorCode status = U_ZERO_ERROR;
    int n = ucasemap_utf8FoldCase(fold, Buffer(size), size, p, size, &status);
    // Folding can lengthen a text: the two UTF-8 bytes of U+0130 become three. ICU then reports
    // the length needed, and the second call gets a buffer of that size. The status must be reset
    // first, since ICU functions do nothing when handed a failure.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      status = U_ZERO_ERROR;
      n = ucasemap_utf8FoldCase(fold, Buffer(n), n, p, size, &status);
    }
    if (U_FAILURE(status)) {
      std::memcpy(Buffer(size), p, static_cast<std::size_t>(size));
      n = size;
    }
    size_ = n;
  }
  // data_ may point into small_ of the same object, so a copied pointer would refer to the other
  // object's buffer.
  Folded(const Folded&) = delete;
  Folded& operator=(const Folded&) = delete;
  const char* Data() const { return data_; }
  int Size() const { return size_; }

 private:
  char* Buffer(int size) {
    if (size <= static_cast<int>(sizeof small_)) return data_ = small_;
    large_.resize(static_cast<std::size_t>(size));
    return data_ = large_.data();
  }
  char small_[256];
  std::string large_;
  char* data_ = small_;
  int size_ = 0;
};

// Text compares as the engine's sort order has it: without regard to case, in
// the collator's order, and texts the collator finds equal by their folded bytes.
int Compare(void* arg, int n1, const void* s1, int n2, const void* s2) {
  const auto* c = static_cast<const Collator*>(arg);
  const Folded a(c->fold, s1, n1), b(c->fold, s2, n2);
  UErrorCode status = U_ZERO_ERROR;
  const UCollationResult r = ucol_strcollUTF8(c->coll, a.Data(), a.Size(), b.Data(), b.Size(), &status);
  if (U_SUCCESS(status) && r != UCOL_EQUAL) return r == UCOL_LESS ? -1 : 1;
  // Reached on a tie or when the collator fails. The common length is compared first, then the
  // shorter text sorts first, so "ab" comes before "abc".
  const int common =
      std::memcmp(a.Data(), b.Data(), static_cast<std::size_t>(a.Size() < b.Size() ? a.Size() : b.Size()));
  if (common != 0) return common;
  return a.Size() < b.Size() ? -1 : (a.Size() > b.Size() ? 1 : 0);
}

void Destroy(void* arg) {
  delete static_cast<Collator*>(arg);
}

void Register(sqlite3* db, const std::string& name) {
  auto* c = new Collator;
  UErrorCode status = U_ZERO_ERROR;
  c->coll = ucol_open(IcuLocale(name), &status);
  if (U_SUCCESS(status)) c->fold = ucasemap_open("", U_FOLD_CASE_DEFAULT, &status);
  if (U_FAILURE(status) || !c->coll || !c->fold) {
    delete c;
    return;  // the connection then reports the missing collation
  }
  // SQLite does not call Destroy when the registration itself fails, so the collator is freed
  // here.
  if (sqlite3_create_collation_v2(db, name.c_str(), SQLITE_UTF8, c, Compare, Destroy) != SQLITE_OK) delete c;
}

}  // namespace

void RegisterCollations(sqlite3* db) {
  Register(db, "JAPANESE");
  Register(db, "GENERAL");
}

std::string CollationForLangId(long langId) {
  switch (langId) {
    // In decimal these are 1041 and 1033, the same numbers as dbSortJapanese and dbSortGeneral.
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
  // The suffix makes the text differ from a bare ICU version, so indexes built without folding
  // count as outdated.
  return std::string(text) + kFoldedRules;
}

}  // namespace qxd::jet
