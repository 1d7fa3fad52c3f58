// The file interface on Windows: FILE_FLAG_NO_BUFFERING | FILE_FLAG_WRITE_THROUGH with
// overlapped positional transfers, a hidden folder in the drive's root, and a file the
// system deletes itself when its handle closes (also when the process dies mid-test). The
// folder and the file are refused when a reparse point (junction, link) stands in their
// place, and the file is always made new.
#include <windows.h>

#include <memory>
#include <vector>

#include "speedtest/TestFile.h"

namespace speedtest {

namespace {

std::wstring Wide(const std::string& text) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  std::wstring wide(length > 0 ? length : 1, L'\0');
  if (length > 0) MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, &wide[0], length);
  wide.resize(wide.size() - 1);
  return wide;
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool IsPlainFolder(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Opens the folder itself, never what a reparse point there names, and shares it for
// reading and writing only: while the handle is open nobody can rename, remove or replace
// it. INVALID_HANDLE_VALUE when it cannot be opened or is no plain folder.
HANDLE HoldPlainFolder(const std::wstring& folder) {
  HANDLE held = CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (held == INVALID_HANDLE_VALUE) return held;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(held, &info) || !IsPlainFolder(info.dwFileAttributes)) {
    CloseHandle(held);
    return INVALID_HANDLE_VALUE;
  }
  return held;
}

struct DetachedBody {
  std::function<void()> body;
  HMODULE self;
};

DWORD WINAPI DetachedThread(void* parameter) {
  std::unique_ptr<DetachedBody> detached(static_cast<DetachedBody*>(parameter));
  detached->body();
  const HMODULE self = detached->self;
  detached.reset();
  FreeLibraryAndExitThread(self, 0);  // the library may go only once this code is left
}

}  // namespace

bool IsVolumeRoot(const std::string& root) {
  return root.size() == 3 && IsLetter(root[0]) && root[1] == ':' && root[2] == '\\';
}

uint64_t FreeBytes(const std::string& root) {
  ULARGE_INTEGER available{};
  if (!GetDiskFreeSpaceExW(Wide(root).c_str(), &available, nullptr, nullptr)) return 0;
  return available.QuadPart;
}

std::string MakeHiddenFolder(const std::string& root) {
  const std::string folder = root + "KestrelSpeedTest";
  const std::wstring wide = Wide(folder);
  if (!CreateDirectoryW(wide.c_str(), nullptr)) {
    if (GetLastError() != ERROR_ALREADY_EXISTS) return "";
    // A junction or link is refused here already; TestFile::Create checks the folder again
    // through the handle that holds it.
    if (!IsPlainFolder(GetFileAttributesW(wide.c_str()))) return "";
  }
  SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_HIDDEN);
  return folder + "\\";
}

void RemoveTestFolder(const std::string& folder) {
  const std::wstring wide = Wide(folder);
  // A reparse point that took the folder's place is not ours: it stays.
  if (IsPlainFolder(GetFileAttributesW(wide.c_str())))
    RemoveDirectoryW(wide.c_str());  // fails, as it should, while it holds anything else
}

void* AllocateAligned(size_t bytes) {
  // Whole pages: aligned for every sector size.
  return VirtualAlloc(nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
}

void FreeAligned(void* memory) {
  if (memory) VirtualFree(memory, 0, MEM_RELEASE);
}

void RunDetached(std::function<void()> body) {
  HMODULE self = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                     reinterpret_cast<LPCWSTR>(&DetachedThread), &self);
  auto* detached = new DetachedBody{std::move(body), self};
  HANDLE thread = CreateThread(nullptr, 0, &DetachedThread, detached, 0, nullptr);
  if (thread) {
    CloseHandle(thread);
    return;
  }
  // No thread: run here so that the caller's state still ends as it would.
  if (self) FreeLibrary(self);
  std::unique_ptr<DetachedBody> owned(detached);
  owned->body();
}

// One OVERLAPPED with its own event per slot; Finish waits for any of the busy ones.
struct TestFile::State {
  HANDLE folder = INVALID_HANDLE_VALUE;  // held while the file is open
  HANDLE file = INVALID_HANDLE_VALUE;
  std::vector<OVERLAPPED> requests;
  std::vector<HANDLE> events;
  std::vector<DWORD> lengths;
  std::vector<bool> busy;
  std::vector<HANDLE> waiting;  // Finish's lists of the busy slots
  std::vector<int> waitingSlots;
};

TestFile::TestFile() : state_(new State) {}

TestFile::~TestFile() {
  Close();
  delete state_;
}

bool TestFile::Create(const std::string& path, int slots) {
  Close();
  const size_t slash = path.find_last_of('\\');
  if (slash == std::string::npos) return false;
  state_->folder = HoldPlainFolder(Wide(path.substr(0, slash)));
  if (state_->folder == INVALID_HANDLE_VALUE) return false;
  for (int i = 0; i < slots; ++i) {
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!event) return false;
    state_->events.push_back(event);
  }
  state_->requests.assign(slots, OVERLAPPED{});
  state_->lengths.assign(slots, 0);
  state_->busy.assign(slots, false);
  // CREATE_NEW: whatever stands there already (a file, a link, a hard link to another
  // file) is refused, never overwritten, and so never deleted on close either.
  state_->file = CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0,
                             nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_NO_BUFFERING |
                                 FILE_FLAG_WRITE_THROUGH | FILE_FLAG_OVERLAPPED |
                                 FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT,
                             nullptr);
  if (state_->file == INVALID_HANDLE_VALUE) {
    Close();
    return false;
  }
  return true;
}

bool TestFile::Begin(int slot, bool write, void* data, uint32_t length, uint64_t offset) {
  OVERLAPPED& request = state_->requests[slot];
  request = OVERLAPPED{};
  request.Offset = static_cast<DWORD>(offset);
  request.OffsetHigh = static_cast<DWORD>(offset >> 32);
  request.hEvent = state_->events[slot];  // ReadFile and WriteFile reset it themselves
  const BOOL done = write ? WriteFile(state_->file, data, length, nullptr, &request)
                          : ReadFile(state_->file, data, length, nullptr, &request);
  if (!done && GetLastError() != ERROR_IO_PENDING) return false;
  state_->lengths[slot] = length;
  state_->busy[slot] = true;
  return true;
}

int TestFile::Finish(bool& ok) {
  int slot = -1;
  // A transfer that has already ended needs no wait (under Wine every one has: it moves the
  // data inside ReadFile and WriteFile).
  for (size_t i = 0; i < state_->busy.size() && slot < 0; ++i)
    if (state_->busy[i] && HasOverlappedIoCompleted(&state_->requests[i]))
      slot = static_cast<int>(i);
  if (slot < 0) {
    // Kept between calls: no allocation per request.
    std::vector<HANDLE>& waiting = state_->waiting;
    std::vector<int>& slots = state_->waitingSlots;
    waiting.clear();
    slots.clear();
    for (size_t i = 0; i < state_->busy.size(); ++i)
      if (state_->busy[i]) {
        waiting.push_back(state_->events[i]);
        slots.push_back(static_cast<int>(i));
      }
    if (waiting.empty()) return -1;
    const DWORD woke = WaitForMultipleObjects(static_cast<DWORD>(waiting.size()),
                                              waiting.data(), FALSE, INFINITE);
    if (woke >= WAIT_OBJECT_0 + waiting.size()) return -1;
    slot = slots[woke - WAIT_OBJECT_0];
  }
  DWORD moved = 0;
  ok = GetOverlappedResult(state_->file, &state_->requests[slot], &moved, TRUE) &&
       moved == state_->lengths[slot];
  state_->busy[slot] = false;
  return slot;
}

void TestFile::Close() {
  if (state_->file != INVALID_HANDLE_VALUE) {
    for (size_t i = 0; i < state_->busy.size(); ++i) {
      DWORD moved = 0;
      if (state_->busy[i]) GetOverlappedResult(state_->file, &state_->requests[i], &moved, TRUE);
    }
    CloseHandle(state_->file);  // the system deletes the file now
  }
  state_->file = INVALID_HANDLE_VALUE;
  if (state_->folder != INVALID_HANDLE_VALUE) CloseHandle(state_->folder);
  state_->folder = INVALID_HANDLE_VALUE;
  for (HANDLE event : state_->events) CloseHandle(event);
  state_->events.clear();
  state_->busy.clear();
}

}  // namespace speedtest
