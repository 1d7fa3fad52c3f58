// The files of a firmware download: the download folder next to the program, the
// archive's name, the tool inside it, and the size test of what arrived.
#pragma once

#include <cstdint>
#include <string>

// programFolder + "download" (a backslash put between when the folder lacks one).
std::string DownloadFolder(const std::string& programFolder);
// version + "_dos.zip" or version + "_win.zip".
std::string DownloadFileName(const std::string& version, bool dosTool);
// The archive's path up to the first ".zip" (else ".rar") of its file name, followed by
// ".exe"; empty when its name has neither.
std::string ToolPathOf(const std::string& archivePath);
// The file's size in bytes; 0 when it cannot be opened for reading.
uint32_t DownloadedFileSize(const std::string& path);
// A download of 500 KiB or less is no update package.
bool IsLargeEnoughDownload(uint32_t size);
