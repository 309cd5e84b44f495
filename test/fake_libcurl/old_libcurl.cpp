// A stand-in for a libcurl older than 7.85: it reports version 7.74.0 and has the functions the
// loader resolves, none of which may be called.
#include <curl/curl.h>

#include <cstdlib>

extern "C" {

curl_version_info_data* curl_version_info(CURLversion) {
  static curl_version_info_data info = [] {
    curl_version_info_data data{};
    data.age = CURLVERSION_FIRST;
    data.version = "7.74.0";
    data.version_num = 0x074a00;
    return data;
  }();
  return &info;
}

CURLcode curl_global_init(long) {
  std::abort();
}
CURL* curl_easy_init() {
  std::abort();
}
CURLcode curl_easy_setopt(CURL*, CURLoption, ...) {
  std::abort();
}
CURLcode curl_easy_perform(CURL*) {
  std::abort();
}
CURLcode curl_easy_getinfo(CURL*, CURLINFO, ...) {
  std::abort();
}
void curl_easy_cleanup(CURL*) {
  std::abort();
}
const char* curl_easy_strerror(CURLcode) {
  std::abort();
}
}
