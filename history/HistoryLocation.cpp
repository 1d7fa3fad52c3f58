#include "history/HistoryLocation.h"

namespace {

std::string Joined(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder.back() == '\\' || folder.back() == '/') return folder + name;
  return folder + '\\' + name;
}

}  // namespace

std::string HistoryDatabasePath(const HistoryPlace& place) {
  if (place.portable && place.programFolderWritable && !place.programFolder.empty())
    return Joined(place.programFolder, kHistoryFileName);
  if (place.localAppData.empty()) return "";
  return Joined(Joined(place.localAppData, "Kestrel"), kHistoryFileName);
}
