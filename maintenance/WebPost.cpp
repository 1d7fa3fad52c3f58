#include "maintenance/WebPost.h"

#include <windows.h>
#include <wininet.h>

#include "maintenance/InternetHandle.h"

namespace {
// A reply is a few lines of text; anything far beyond is not the firmware service.
const size_t kMaxReplyBytes = 1 << 20;
}  // namespace

bool WebPost(const std::string& host, unsigned short port, const std::string& path,
             std::string& reply, const std::function<bool()>& keepGoing) {
  reply.clear();
  InternetHandle internet(
      InternetOpenA("WebPost", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
  if (!internet) return false;
  InternetHandle connection(InternetConnectA(internet.get(), host.c_str(), port, nullptr, nullptr,
                                             INTERNET_SERVICE_HTTP, 0, 0));
  if (!connection) return false;
  const char* accept[] = {"*/*", nullptr};
  InternetHandle request(HttpOpenRequestA(
      connection.get(), "POST", path.c_str(), nullptr, nullptr, accept,
      INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_COOKIES, 0));
  if (!request) return false;
  static const char kHeaders[] = "Content-Type: application/x-www-form-urlencoded";
  if (!HttpSendRequestA(request.get(), kHeaders, static_cast<DWORD>(sizeof kHeaders - 1), nullptr,
                        0))
    return false;
  char buffer[4096];
  for (DWORD read = 0;;) {
    if (!InternetReadFile(request.get(), buffer, sizeof buffer, &read)) return false;
    if (read == 0) break;
    reply.append(buffer, read);
    if (reply.size() > kMaxReplyBytes) return false;
    if (!keepGoing()) return false;  // the program ends: so does the query
  }
  return true;
}
