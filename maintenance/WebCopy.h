// The package download without a window: one file fetched over HTTP, written under a ".part"
// name and renamed only when it arrived whole, so an interrupted download never looks
// finished. The caller is asked between steps whether to go on (it processes its window's
// messages there and answers false on Cancel or when the program ends) and told the progress.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct TWebCopyItem {
  std::string TargetDir, TargetFile, URL;
};

struct WebCopyCalls {
  std::function<bool()> keepGoing;  // before the request and before each read
  std::function<void(int64_t done, int64_t total)> progress;  // total 0: not given
};

// True when the item arrived whole, within maxBytes, with status 200 and the announced length.
bool WebCopyFile(const TWebCopyItem& item, uint64_t maxBytes, const WebCopyCalls& calls);
