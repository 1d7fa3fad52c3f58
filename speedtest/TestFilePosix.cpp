// The file interface on Linux: O_DIRECT | O_DSYNC, asynchronous positional transfers, a folder
// whose name starts with a dot. The file is made with O_EXCL in the folder held open, so no
// link planted in the folder's or the file's place is followed.
#include <fcntl.h>
#include <linux/aio_abi.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>
#include <vector>

#include "speedtest/TestFile.h"

namespace speedtest {

bool IsVolumeRoot(const std::string& root) {
  struct stat info{};
  return !root.empty() && root[0] == '/' && stat(root.c_str(), &info) == 0 &&
         S_ISDIR(info.st_mode);
}

uint64_t FreeBytes(const std::string& root) {
  struct statvfs info{};
  if (statvfs(root.c_str(), &info) != 0) return 0;
  return static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
}

namespace {

// A folder of this user that is no link: lstat does not follow a link, so a link to a
// folder shows as a link.
bool IsOwnPlainFolder(const struct stat& info) {
  return S_ISDIR(info.st_mode) && info.st_uid == geteuid();
}

}  // namespace

std::string MakeHiddenFolder(const std::string& root) {
  const std::string folder = root + (root.back() == '/' ? "" : "/") + ".KestrelSpeedTest/";
  const std::string name = folder.substr(0, folder.size() - 1);
  if (mkdir(name.c_str(), 0700) == 0) return folder;
  struct stat info{};
  if (errno != EEXIST || lstat(name.c_str(), &info) != 0 || !IsOwnPlainFolder(info)) return "";
  return folder;
}

void RemoveTestFolder(const std::string& folder) {
  struct stat info{};
  const std::string name = folder.substr(0, folder.find_last_not_of('/') + 1);
  if (lstat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
    rmdir(name.c_str());  // fails, as it should, while it holds anything else
}

namespace {
bool hugePages = true;
}  // namespace

void UseHugePages(bool use) { hugePages = use; }

void* AllocateAligned(size_t bytes) {
  // In whole huge pages where the system has them: a 1 MiB block is then one piece of memory
  // for the device instead of 256 pages, and each transfer pins one page instead of 256
  // (submitting one took about 60 us with small pages, 6 us with a huge one).
  constexpr size_t kHugePage = size_t{2} << 20;
  const size_t page = hugePages ? kHugePage : kAlignment;
  const size_t rounded = (bytes + page - 1) / page * page;
  void* memory = nullptr;
  if (posix_memalign(&memory, page, rounded) != 0) return nullptr;
  // Hints: plain pages serve as well, and a system that makes huge pages unasked is told not to.
  madvise(memory, rounded, hugePages ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
  return memory;
}

void FreeAligned(void* memory) { std::free(memory); }

void RunDetached(std::function<void()> body) { std::thread(std::move(body)).detach(); }

// Linux native asynchronous I/O through its system calls (no libaio needed): with O_DIRECT
// the requests really are in flight together.
struct TestFile::State {
  int folder = -1;  // the folder, held open: the file is made and removed in this one
  std::string name;
  int fd = -1;
  aio_context_t context = 0;
  std::vector<iocb> requests;
  int pending = 0;
  // Completions reaped together and not yet handed out: one wait takes all that are done,
  // so a late wake-up of the test's thread costs one system call, not one per request.
  std::vector<io_event> reaped;
  std::vector<io_event> events;  // io_getevents' answer, kept: no allocation per wait
};

TestFile::TestFile() : state_(new State) {}

TestFile::~TestFile() {
  Close();
  delete state_;
}

bool TestFile::Create(const std::string& path, int slots) {
  Close();
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos || slash + 1 == path.size()) return false;
  const std::string folder = path.substr(0, slash), name = path.substr(slash + 1);
  state_->folder = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat info{};
  if (state_->folder < 0 || fstat(state_->folder, &info) != 0 || !IsOwnPlainFolder(info)) {
    Close();
    return false;
  }
  // O_EXCL: nothing that stands there already, a link least of all, is opened.
  const int fd = openat(state_->folder, name.c_str(),
                        O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_DIRECT | O_DSYNC | O_CLOEXEC,
                        0600);
  if (fd < 0) {
    Close();
    return false;
  }
  state_->fd = fd;
  state_->name = name;
  if (syscall(SYS_io_setup, slots, &state_->context) != 0) {
    Close();
    return false;
  }
  state_->requests.assign(slots, iocb{});
  return true;
}

bool TestFile::Begin(int slot, bool write, void* data, uint32_t length, uint64_t offset) {
  iocb& request = state_->requests[slot];
  request = iocb{};
  request.aio_data = static_cast<uint64_t>(slot);
  request.aio_lio_opcode = write ? IOCB_CMD_PWRITE : IOCB_CMD_PREAD;
  request.aio_fildes = static_cast<uint32_t>(state_->fd);
  request.aio_buf = reinterpret_cast<uintptr_t>(data);
  request.aio_nbytes = length;
  request.aio_offset = static_cast<int64_t>(offset);
  iocb* list[1] = {&request};
  long submitted;
  do submitted = syscall(SYS_io_submit, state_->context, 1, list);
  while (submitted < 0 && errno == EINTR);
  if (submitted != 1) return false;
  ++state_->pending;
  return true;
}

int TestFile::Finish(bool& ok) {
  if (state_->reaped.empty()) {
    std::vector<io_event>& events = state_->events;
    events.resize(state_->requests.size());
    long got;
    do got = syscall(SYS_io_getevents, state_->context, 1, static_cast<long>(events.size()),
                     events.data(), nullptr);
    while (got < 0 && errno == EINTR);
    if (got < 1) return -1;
    state_->reaped.assign(events.rbegin() + (events.size() - got), events.rend());
  }
  const io_event event = state_->reaped.back();  // in completion order
  state_->reaped.pop_back();
  --state_->pending;
  const int slot = static_cast<int>(event.data);
  ok = event.res >= 0 && static_cast<uint64_t>(event.res) == state_->requests[slot].aio_nbytes;
  return slot;
}

void TestFile::Close() {
  if (state_->context) {
    bool ok;
    while (state_->pending > 0 && Finish(ok) >= 0) {
    }
    syscall(SYS_io_destroy, state_->context);  // waits for anything left
    state_->context = 0;
  }
  state_->pending = 0;
  state_->reaped.clear();
  if (state_->fd >= 0) {
    close(state_->fd);
    unlinkat(state_->folder, state_->name.c_str(), 0);  // the file this object made
  }
  state_->fd = -1;
  if (state_->folder >= 0) close(state_->folder);
  state_->folder = -1;
}

}  // namespace speedtest
