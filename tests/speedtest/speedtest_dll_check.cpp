// Drives the real SpeedTestDll.dll as the window does, on a drive root, and checks what the
// library promises; speedtest-dll-wine.sh runs it under Wine on a small mapped volume.
//   speedtest_dll_check DLL ROOT run     a whole test, then a stopped one: 0 when all held
//   speedtest_dll_check DLL ROOT refuse  the start answers 0 and writes nothing
//   speedtest_dll_check DLL ROOT planted the start answers 0 when a link or a file stands in
//                                        the place of the test's folder or file, and what
//                                        was planted, and what it points to, stays as it was
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "speedtest/SpeedTestStatus.h"

namespace {

using StartProc = unsigned char(__cdecl*)(const wchar_t*);
using StatusProc = unsigned char(__cdecl*)(speedtest::StatusRecord*);
using StopProc = unsigned char(__cdecl*)();

int failures = 0;
void Check(bool ok, const char* what) {
  std::printf("%s %s\n", ok ? "ok  " : "FAIL", what);
  if (!ok) ++failures;
}

std::wstring Wide(const char* text) {
  std::wstring wide;
  for (; *text; ++text) wide += static_cast<wchar_t>(static_cast<unsigned char>(*text));
  return wide;
}

std::string ReadAll(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "(missing)";
  char buffer[256];
  DWORD read = 0;
  ReadFile(file, buffer, sizeof buffer, &read, nullptr);
  CloseHandle(file);
  return std::string(buffer, read);
}

void WriteAll(const std::wstring& path, const std::string& text) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
}

// Plants each thing in turn in the test's place on the volume and starts the test on it.
// A link counts only when the system reports it as a reparse point (Wine 8 makes none).
bool Planted(StartProc start, StatusProc status, StopProc stop, const std::wstring& root) {
  const std::wstring folder = root + L"KestrelSpeedTest", file = folder + L"\\speedtest.dat";
  const std::wstring victim = root + L"victim", victimFile = victim + L"\\precious.txt";
  enum Kind { kFolderLink, kFileLink, kHardLink, kFile };
  const struct {
    const char* what;
    Kind kind;
  } plants[] = {
      {"the folder is a symbolic link to another folder", kFolderLink},
      {"the file is a symbolic link to another file", kFileLink},
      {"the file is a hard link of another file", kHardLink},
      {"the file is there already", kFile},
  };
  int planted = 0;
  for (const auto& plant : plants) {
    CreateDirectoryW(victim.c_str(), nullptr);
    WriteAll(victimFile, "keep me");
    const std::wstring& place = plant.kind == kFolderLink ? folder : file;
    if (plant.kind != kFolderLink) CreateDirectoryW(folder.c_str(), nullptr);
    switch (plant.kind) {
      case kFolderLink:
        CreateSymbolicLinkW(folder.c_str(), victim.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY);
        break;
      case kFileLink:
        CreateSymbolicLinkW(file.c_str(), victimFile.c_str(), 0);
        break;
      case kHardLink:
        CreateHardLinkW(file.c_str(), victimFile.c_str(), nullptr);
        break;
      case kFile:
        WriteAll(file, "someone's");
        break;
    }
    const DWORD attributes = GetFileAttributesW(place.c_str());
    const bool link = plant.kind == kFolderLink || plant.kind == kFileLink;
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (link && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))) {
      std::printf("skip %s: no such thing can be made here\n", plant.what);
    } else {
      ++planted;
      speedtest::StatusRecord record{};
      std::printf("== %s\n", plant.what);
      Check(start(root.c_str()) == 0, "the start answers 0");
      Check(status(&record) == 0, "nothing runs");
      Check(ReadAll(victimFile) == "keep me", "the other file is as it was");
      Check(GetFileAttributesW((victim + L"\\speedtest.dat").c_str()) == INVALID_FILE_ATTRIBUTES,
            "nothing was written in the other folder");
      Check(GetFileAttributesW(place.c_str()) == attributes, "what was planted stays");
    }
    stop();
    // Links go first, then what they pointed to.
    DeleteFileW(file.c_str());
    if (!RemoveDirectoryW(folder.c_str())) DeleteFileW(folder.c_str());
    DeleteFileW(victimFile.c_str());
    RemoveDirectoryW(victim.c_str());
  }
  Check(planted > 0, "at least one thing could be planted");
  return failures == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: speedtest_dll_check DLL ROOT run|refuse\n");
    return 2;
  }
  HMODULE library = LoadLibraryW(Wide(argv[1]).c_str());
  if (!library) {
    std::printf("FAIL cannot load %s (error %lu)\n", argv[1], GetLastError());
    return 1;
  }
  auto start = reinterpret_cast<StartProc>(reinterpret_cast<void*>(GetProcAddress(library, "SpeedTestStart")));
  auto status = reinterpret_cast<StatusProc>(reinterpret_cast<void*>(GetProcAddress(library, "SpeedTestStatus")));
  auto stop = reinterpret_cast<StopProc>(reinterpret_cast<void*>(GetProcAddress(library, "SpeedTestStop")));
  Check(start && status && stop, "the three entry points are exported undecorated");
  if (!start || !status || !stop) return 1;
  const std::wstring root = Wide(argv[2]);
  const std::wstring folder = root + L"KestrelSpeedTest";
  Check(GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES, "no test folder before the test");
  speedtest::StatusRecord record{};

  if (std::strcmp(argv[3], "planted") == 0) return Planted(start, status, stop, root) ? 0 : 1;

  if (std::strcmp(argv[3], "refuse") == 0) {
    Check(start(root.c_str()) == 0, "the start answers 0 without the free space");
    Check(status(&record) == 0 && record.progress == 0, "nothing runs");
    Check(GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES, "nothing was written");
    return failures ? 1 : 0;
  }

  for (const wchar_t* notRoot : {L"C:\\windows", L"C:", L"\\\\?\\C:\\", L"C:\\\\"})
    Check(start(notRoot) == 0, "a path that is not a drive root is refused");
  Check(start(root.c_str()) == 1, "the start answers 1");
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  Check(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN),
        "the test folder is hidden");
  double last = 0, slowest = 0;
  bool climbed = true, readFirst = true;
  int calls = 0;
  for (;;) {
    const auto begin = std::chrono::steady_clock::now();
    const unsigned char running = status(&record);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - begin;
    if (took.count() > slowest) slowest = took.count();
    ++calls;
    if (record.progress < last || record.progress > 100) climbed = false;
    if (record.progress < 50 && record.writeMBs > 0) readFirst = false;
    last = record.progress;
    if (!running) break;
    Sleep(5);
  }
  std::printf("read %.1f MB/s, write %.1f MB/s, slowest status %.3f ms over %d calls\n",
              record.readMBs, record.writeMBs, slowest, calls);
  Check(climbed, "the progress climbs from 0 to 100 and never falls");
  Check(readFirst, "the read phase comes first");
  Check(record.progress == 100, "the test ends at 100");
  Check(record.readMBs > 0 && record.writeMBs > 0, "both speeds are positive");
  Check(GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES, "the test file and folder are gone");

  Check(start(root.c_str()) == 1, "a second test starts");
  while (status(&record) == 1 && record.progress == 0) Sleep(1);
  stop();
  Check(status(&record) == 0 && record.progress < 100, "a stopped test has ended short of 100");
  Check(GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES, "Stop leaves no file behind");

  // A caller that lets the library go while a test runs: the test finishes on code that
  // stays loaded, then lets the library go itself.
  const std::wstring path = Wide(argv[1]);
  Check(start(root.c_str()) == 1, "a third test starts");
  FreeLibrary(library);
  Check(GetModuleHandleW(path.c_str()) != nullptr, "the running test keeps the library loaded");
  for (int i = 0; i < 6000 && GetModuleHandleW(path.c_str()); ++i) Sleep(10);
  Check(GetModuleHandleW(path.c_str()) == nullptr, "the library goes once its test has ended");
  Check(GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES, "and its file with it");
  return failures ? 1 : 0;
}
