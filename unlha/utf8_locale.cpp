#include "unlha/utf8_locale.h"

#include <initializer_list>

namespace unlha {
namespace {

// Made once per load of the plug-in, freed when it is unloaded.
class Utf8 {
 public:
  Utf8() {
    for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8", "ja_JP.UTF-8"})
      if ((loc_ = newlocale(LC_ALL_MASK, name, nullptr))) break;
  }
  ~Utf8() {
    if (loc_) freelocale(loc_);
  }
  Utf8(const Utf8&) = delete;
  Utf8& operator=(const Utf8&) = delete;
  locale_t Get() const { return loc_; }

 private:
  locale_t loc_ = nullptr;
};

locale_t Utf8Locale() {
  static const Utf8 utf8;
  return utf8.Get();
}

}  // namespace

ScopedUtf8Locale::ScopedUtf8Locale() {
  if (locale_t l = Utf8Locale()) previous_ = uselocale(l);
}

ScopedUtf8Locale::~ScopedUtf8Locale() {
  if (previous_) uselocale(previous_);
}

}  // namespace unlha
