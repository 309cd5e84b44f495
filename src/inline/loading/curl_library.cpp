#include "inline/loading/curl_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace parvane {
namespace {

constexpr const char* kDefaultCandidates = "libcurl.so.4:libcurl-gnutls.so.4";

std::string versionText(unsigned number) {
  char text[32];
  std::snprintf(text, sizeof text, "%u.%u.%u", (number >> 16) & 0xff, (number >> 8) & 0xff,
                number & 0xff);
  return text;
}

// Looks each function up by its name unless one before it was missing, which `missing` names.
class Resolver {
 public:
  explicit Resolver(void* library) : library_(library) {}

  template <class Function>
  void operator()(const char* name, Function& function) {
    if (missing != nullptr) return;
    function = reinterpret_cast<Function>(::dlsym(library_, name));
    if (function == nullptr) missing = name;
  }

  const char* missing = nullptr;

 private:
  void* library_;
};

// The library's own version and functions; on failure the library is closed again.
Expected<CurlLibrary, std::string> useLibrary(void* library, std::string_view name) {
  Resolver resolve(library);
  curl_version_info_data* (*versionInfo)(CURLversion) = nullptr;
  resolve("curl_version_info", versionInfo);
  if (resolve.missing == nullptr) {
    const curl_version_info_data* info = versionInfo(CURLVERSION_FIRST);
    if (info == nullptr || info->version_num < kOldestCurlVersion) {
      // The text is made before the library, which holds the version data, is closed.
      std::string refusal =
          std::string(name) + " is libcurl " +
          (info != nullptr ? versionText(info->version_num) : std::string("of unknown version")) +
          ", older than " + versionText(kOldestCurlVersion) +
          ", the first that can limit requests to http and https";
      ::dlclose(library);
      return refusal;
    }
  }
  CurlLibrary curl{};
  resolve("curl_global_init", curl.globalInit);
  resolve("curl_easy_init", curl.easyInit);
  resolve("curl_easy_setopt", curl.easySetopt);
  resolve("curl_easy_getinfo", curl.easyGetinfo);
  resolve("curl_easy_cleanup", curl.easyCleanup);
  resolve("curl_easy_strerror", curl.easyStrerror);
  resolve("curl_multi_init", curl.multiInit);
  resolve("curl_multi_add_handle", curl.multiAddHandle);
  resolve("curl_multi_remove_handle", curl.multiRemoveHandle);
  resolve("curl_multi_perform", curl.multiPerform);
  resolve("curl_multi_poll", curl.multiPoll);
  resolve("curl_multi_wakeup", curl.multiWakeup);
  resolve("curl_multi_info_read", curl.multiInfoRead);
  resolve("curl_multi_cleanup", curl.multiCleanup);
  if (resolve.missing != nullptr) {
    ::dlclose(library);
    return std::string(name) + " has no function " + resolve.missing + ", so it is not libcurl";
  }
  return curl;
}

}  // namespace

Expected<CurlLibrary, std::string> openCurlLibrary(const std::string& candidates) {
  std::string failures;
  std::string_view rest = candidates;
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::string name(rest.substr(0, colon));
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    if (name.empty()) continue;
    if (void* library = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL)) {
      Expected<CurlLibrary, std::string> opened = useLibrary(library, name);
      if (opened) return opened;
      failures += "; " + opened.error();
    } else {
      const char* reason = ::dlerror();
      failures += "; ";
      failures += reason != nullptr ? reason : name + " could not be opened";
    }
  }
  return "http(s) stylesheets need libcurl 7.85 or newer, which could not be loaded (tried " +
         candidates + failures +
         "). Install it (on Debian and Ubuntu: apt-get install libcurl4) or name the library "
         "in PARVANE_LIBCURL";
}

const Expected<CurlLibrary, std::string>& curlLibrary() {
  static const Expected<CurlLibrary, std::string> library = [] {
    const char* named = std::getenv("PARVANE_LIBCURL");
    Expected<CurlLibrary, std::string> opened =
        openCurlLibrary(named != nullptr && named[0] != '\0' ? named : kDefaultCandidates);
    // curl_global_init is not thread-safe in every libcurl build; this runs once, first.
    if (opened) opened.value().globalInit(CURL_GLOBAL_DEFAULT);
    return opened;
  }();
  return library;
}

}  // namespace parvane
