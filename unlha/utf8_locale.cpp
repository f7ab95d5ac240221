#include "unlha/utf8_locale.h"

#include <initializer_list>

namespace unlha {
namespace {

// Made once for the process and kept: a locale in use must not be freed.
locale_t Utf8Locale() {
  static const locale_t loc = [] {
    for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8", "ja_JP.UTF-8"})
      if (locale_t l = newlocale(LC_ALL_MASK, name, nullptr)) return l;
    return locale_t{};
  }();
  return loc;
}

}  // namespace

ScopedUtf8Locale::ScopedUtf8Locale() {
  if (locale_t l = Utf8Locale()) previous_ = uselocale(l);
}

ScopedUtf8Locale::~ScopedUtf8Locale() {
  if (previous_) uselocale(previous_);
}

}  // namespace unlha
