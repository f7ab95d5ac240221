/*
 * Opens libcurl at run time and fills a table of function pointers that callers use in place of
 * linked symbols. Curl() runs Load() once and keeps its outcome; Load() has Bind() look up each
 * function, then initialises the library. The table is handed out only when all these steps
 * succeeded.
 */
#include "net/curl_api.h"

#include <dlfcn.h>

#include <mutex>

namespace qxd {

namespace {

constexpr const char* kLibrary = "libcurl.so.4";

struct Loaded {
  CurlApi api{};
  bool ok = false;
  std::string why;
};

// F is deduced from slot, so the symbol is cast to the type CurlApi declares; name and slot must
// belong to the same function.
template <typename F>
bool Bind(void* handle, const char* name, F& slot, std::string& why) {
  void* symbol = ::dlsym(handle, name);
  if (!symbol) {
    why = std::string(kLibrary) + " に " + name + " がありません。";
    return false;
  }
  slot = reinterpret_cast<F>(symbol);
  return true;
}

Loaded Load() {
  Loaded out;
  // Kept loaded for the life of the process: libcurl cannot be unloaded safely.
  void* handle = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    // dlerror() may return null, which must not reach the string concatenation.
    const char* error = ::dlerror();
    out.why = std::string(kLibrary) + " を読み込めません: " + (error ? error : "");
    return out;
  }
  CurlApi& a = out.api;
  std::string& w = out.why;
  // The chain stops at the first missing symbol, so why names that one and later slots stay null.
  const bool bound =
      Bind(handle, "curl_global_init", a.global_init, w) && Bind(handle, "curl_easy_strerror", a.easy_strerror, w) &&
      Bind(handle, "curl_easy_init", a.easy_init, w) && Bind(handle, "curl_easy_setopt", a.easy_setopt, w) &&
      Bind(handle, "curl_easy_getinfo", a.easy_getinfo, w) && Bind(handle, "curl_easy_cleanup", a.easy_cleanup, w) &&
      Bind(handle, "curl_easy_escape", a.easy_escape, w) && Bind(handle, "curl_free", a.free, w) &&
      Bind(handle, "curl_multi_init", a.multi_init, w) && Bind(handle, "curl_multi_setopt", a.multi_setopt, w) &&
      Bind(handle, "curl_multi_add_handle", a.multi_add_handle, w) &&
      Bind(handle, "curl_multi_remove_handle", a.multi_remove_handle, w) &&
      Bind(handle, "curl_multi_socket_action", a.multi_socket_action, w) &&
      Bind(handle, "curl_multi_socket_all", a.multi_socket_all, w) &&
      Bind(handle, "curl_multi_timeout", a.multi_timeout, w) &&
      Bind(handle, "curl_multi_info_read", a.multi_info_read, w) &&
      Bind(handle, "curl_multi_strerror", a.multi_strerror, w) &&
      Bind(handle, "curl_multi_cleanup", a.multi_cleanup, w) && Bind(handle, "curl_slist_append", a.slist_append, w) &&
      Bind(handle, "curl_slist_free_all", a.slist_free_all, w);
  if (!bound) return out;
  if (a.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    out.why = std::string(kLibrary) + " を初期化できません。";
    return out;
  }
  out.ok = true;
  return out;
}

}  // namespace

const CurlApi* Curl(std::string* why) {
  // Concurrent first calls wait for one Load(). A failure is kept too: later calls give the same
  // reason without a retry.
  static const Loaded loaded = Load();
  if (!loaded.ok) {
    if (why) *why = loaded.why;
    return nullptr;
  }
  return &loaded.api;
}

}  // namespace qxd
