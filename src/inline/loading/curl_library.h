#pragma once

#include <curl/curl.h>

#include <string>

#include "parvane/expected.h"

namespace parvane {

// libcurl, opened with dlopen when the first http(s) stylesheet is fetched, so that the add-on
// loads, and reads files, on a system without libcurl. Only the functions the loader calls.
struct CurlLibrary {
  CURLcode (*globalInit)(long flags);
  CURL* (*easyInit)();
  CURLcode (*easySetopt)(CURL* handle, CURLoption option, ...);
  CURLcode (*easyGetinfo)(CURL* handle, CURLINFO info, ...);
  void (*easyCleanup)(CURL* handle);
  const char* (*easyStrerror)(CURLcode code);
  // A transfer runs in a multi handle of its own, whose wait a stop can interrupt at once.
  CURLM* (*multiInit)();
  CURLMcode (*multiAddHandle)(CURLM* multi, CURL* handle);
  CURLMcode (*multiRemoveHandle)(CURLM* multi, CURL* handle);
  CURLMcode (*multiPerform)(CURLM* multi, int* running);
  CURLMcode (*multiPoll)(CURLM* multi, curl_waitfd* extra, unsigned count, int timeoutMs,
                         int* ready);
  CURLMcode (*multiWakeup)(CURLM* multi);
  CURLMsg* (*multiInfoRead)(CURLM* multi, int* left);
  CURLMcode (*multiCleanup)(CURLM* multi);
};

// The oldest libcurl that has CURLOPT_PROTOCOLS_STR, which limits requests and redirects to
// http and https: an older one cannot keep that promise, so it is refused rather than used.
inline constexpr unsigned kOldestCurlVersion = 0x075500;  // 7.85.0

// Opens the first of the shared libraries that loads, separated by ':' (each a name the dynamic
// linker searches for, or a path), checks its version and resolves its functions. The error
// names what was tried and why it failed. The library stays open for the life of the process.
Expected<CurlLibrary, std::string> openCurlLibrary(const std::string& candidates);

// The process's libcurl, opened on first use from PARVANE_LIBCURL when that is set, else from
// libcurl.so.4 or, failing that, libcurl-gnutls.so.4; an open that failed is not retried.
const Expected<CurlLibrary, std::string>& curlLibrary();

}  // namespace parvane
