// libcurl, loaded when the first FTP session needs it rather than linked into
// the program: a start that never uses the network does not pay for loading
// it and the libraries it brings (TLS, Kerberos, LDAP, SSH).
#pragma once

#include <curl/curl.h>

#include <string>

namespace qxd {

struct CurlApi {
  CURLcode (*global_init)(long flags);
  const char* (*easy_strerror)(CURLcode code);
  CURL* (*easy_init)();
  CURLcode (*easy_setopt)(CURL* easy, CURLoption option, ...);
  CURLcode (*easy_getinfo)(CURL* easy, CURLINFO info, ...);
  void (*easy_cleanup)(CURL* easy);
  char* (*easy_escape)(CURL* easy, const char* text, int length);
  void (*free)(void* p);
  CURLM* (*multi_init)();
  CURLMcode (*multi_setopt)(CURLM* multi, CURLMoption option, ...);
  CURLMcode (*multi_add_handle)(CURLM* multi, CURL* easy);
  CURLMcode (*multi_remove_handle)(CURLM* multi, CURL* easy);
  CURLMcode (*multi_socket_action)(CURLM* multi, curl_socket_t socket, int events, int* running);
  CURLMcode (*multi_socket_all)(CURLM* multi, int* running);
  CURLMcode (*multi_timeout)(CURLM* multi, long* ms);
  CURLMsg* (*multi_info_read)(CURLM* multi, int* queued);
  const char* (*multi_strerror)(CURLMcode code);
  CURLMcode (*multi_cleanup)(CURLM* multi);
  curl_slist* (*slist_append)(curl_slist* list, const char* text);
  void (*slist_free_all)(curl_slist* list);
};

// The library, loaded and initialised at the first call; nullptr when it
// cannot be loaded, with the reason in why.
const CurlApi* Curl(std::string* why = nullptr);

}  // namespace qxd
