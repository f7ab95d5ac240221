// A UTF-8 locale for the calling thread while the plug-in reads an archive:
// the archive library converts CP932 entry names only into a UTF-8 locale,
// whatever locale the host program runs in. The thread's own is put back.
#pragma once

#include <locale.h>

namespace unlha {

class ScopedUtf8Locale {
 public:
  ScopedUtf8Locale();
  ~ScopedUtf8Locale();
  ScopedUtf8Locale(const ScopedUtf8Locale&) = delete;
  ScopedUtf8Locale& operator=(const ScopedUtf8Locale&) = delete;

 private:
  locale_t previous_ = nullptr;
};

}  // namespace unlha
