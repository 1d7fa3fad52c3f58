#include "maintenance/WebCopy.h"

#include <windows.h>
#include <wininet.h>

#include <cstdio>

#include "maintenance/InternetHandle.h"

bool WebCopyFile(const TWebCopyItem& item, uint64_t maxBytes, const WebCopyCalls& calls) {
  const std::string path = item.TargetDir + "\\" + item.TargetFile, part = path + ".part";
  std::remove(path.c_str());  // an older file of that name must not pass for this download
  InternetHandle internet(
      InternetOpenA("WebCopy", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
  if (!internet || !calls.keepGoing()) return false;
  InternetHandle request(InternetOpenUrlA(
      internet.get(), item.URL.c_str(), nullptr, 0,
      INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_COOKIES, 0));
  if (!request || !calls.keepGoing()) return false;
  DWORD status = 0, size = sizeof status;
  if (!HttpQueryInfoA(request.get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status,
                      &size, nullptr) ||
      status != 200)
    return false;  // an error page is no package
  char lengthText[32] = {};
  size = sizeof lengthText;
  const int64_t total =
      HttpQueryInfoA(request.get(), HTTP_QUERY_CONTENT_LENGTH, lengthText, &size, nullptr)
          ? _atoi64(lengthText)
          : 0;
  FILE* out = std::fopen(part.c_str(), "wb");
  if (!out) return false;
  bool whole = true;
  uint64_t done = 0;
  char buffer[16384];
  for (DWORD read = 0;;) {
    if (!calls.keepGoing() || !InternetReadFile(request.get(), buffer, sizeof buffer, &read)) {
      whole = false;
      break;
    }
    if (read == 0) break;
    done += read;
    if (done > maxBytes || std::fwrite(buffer, 1, read, out) != read) {
      whole = false;
      break;
    }
    calls.progress(static_cast<int64_t>(done), total);
  }
  if (std::fclose(out) != 0) whole = false;
  if (whole && total > 0 && done != static_cast<uint64_t>(total)) whole = false;  // cut short
  if (whole) {
    std::remove(path.c_str());
    whole = std::rename(part.c_str(), path.c_str()) == 0;
  }
  if (!whole) std::remove(part.c_str());
  return whole;
}
