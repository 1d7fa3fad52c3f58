#include "maintenance/update/DownloadFiles.h"

#include <filesystem>
#include <system_error>

std::string DownloadFolder(const std::string& programFolder) {
  if (!programFolder.empty() && programFolder.back() == '\\') return programFolder + "download";
  return programFolder + "\\download";
}

std::string DownloadFileName(const std::string& version, bool dosTool) {
  return version + (dosTool ? "_dos.zip" : "_win.zip");
}

std::string ToolPathOf(const std::string& archivePath) {
  // Only the archive's own name counts: the folders above it may be named anything, such
  // as the folder Explorer unpacks "kestrel-1.0.0-portable.zip" into.
  const size_t slash = archivePath.find_last_of("\\/");
  const size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
  size_t at = archivePath.find(".zip", nameAt);
  if (at == std::string::npos) at = archivePath.find(".rar", nameAt);
  if (at == std::string::npos) return "";
  return archivePath.substr(0, at) + ".exe";
}

uint32_t DownloadedFileSize(const std::string& path) {
  std::error_code error;
  const uintmax_t size = std::filesystem::is_regular_file(path, error)
                             ? std::filesystem::file_size(path, error)
                             : 0;
  if (error) return 0;
  return size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size);
}

bool IsLargeEnoughDownload(uint32_t size) { return size / 1024 > 500; }
