// How the test measures, and why:
// - The system cache must play no part, or the figures are the memory's, not the drive's:
//   the file is opened unbuffered (direct) and write-through, and every transfer uses
//   sector-aligned memory at aligned offsets.
// - Drives reach their sequential rate only with large requests and a queue: each transfer
//   is 1 MiB and kInFlight requests of one sequential stream are in flight at once
//   (asynchronous I/O from the test's one thread: a finished request's slot takes the next
//   block at once).
// - The file is first filled (progress 0 to 25, not measured) so that the read measures
//   stored data; then read whole (25 to 50) and rewritten whole (50 to 100). Data is
//   pseudo-random so that controllers that compress gain nothing.
// - Speeds are bytes / 10^6 / seconds of the whole phase.
// - The file lives in a hidden folder of the volume's root and is removed when the test
//   ends, is stopped or fails; the status call only reads atomics, so it never waits.
// - The test runs elevated in a root any user may write to: it makes its file new, never
//   through a link planted there, and removes only what it made.
#include "speedtest/SpeedTestEngine.h"

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "speedtest/TestFile.h"

namespace speedtest {

namespace {

// Fills a buffer with a xorshift sequence: incompressible, made once per buffer.
void FillPattern(uint8_t* data, uint32_t length, uint64_t seed) {
  uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
  for (uint32_t i = 0; i + 8 <= length; i += 8) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    std::memcpy(data + i, &x, 8);
  }
}

// Makes every 4 KiB of a block unique to its block, so that no two written blocks are alike
// (controllers that deduplicate gain nothing either), at the cost of a few stores.
void StampBlock(uint8_t* data, uint32_t length, uint64_t block) {
  for (uint32_t i = 0; i < length; i += 4096) std::memcpy(data + i, &block, sizeof(block));
}

}  // namespace

SpeedTestEngine::SpeedTestEngine(uint64_t testBytes)
    : testBytes_(testBytes == 0 ? kBlockBytes
                                : (testBytes + kBlockBytes - 1) / kBlockBytes * kBlockBytes) {}

SpeedTestEngine::~SpeedTestEngine() { Stop(); }

bool SpeedTestEngine::Start(const std::string& root) {
  std::shared_ptr<TestFile> file;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (running_ || !IsVolumeRoot(root) || FreeBytes(root) < testBytes_) return false;
    folder_ = MakeHiddenFolder(root);
    if (folder_.empty()) return false;
    file_ = folder_ + kFileName;
    // Made here, not on the test's thread, so that a place the test must not use is
    // refused by the start itself.
    file = std::make_shared<TestFile>();
    if (!file->Create(file_, kInFlight)) {
      file.reset();
      RemoveTestFolder(folder_);
      return false;
    }
    progress_ = 0;
    writeMBs_ = 0;
    readMBs_ = 0;
    stopRequested_ = false;
    running_ = true;
  }
  RunDetached([this, file] { Run(*file); });
  return true;
}

bool SpeedTestEngine::Status(StatusRecord& record) const {
  record.progress = progress_;
  record.writeMBs = writeMBs_;
  record.readMBs = readMBs_;
  std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
  // The lock is only held for moments; a busy lock means a start or an end is under way.
  return lock.owns_lock() ? running_ : true;
}

void SpeedTestEngine::Stop() {
  std::unique_lock<std::mutex> lock(mutex_);
  stopRequested_ = true;
  ended_.wait(lock, [this] { return !running_; });
}

void SpeedTestEngine::Run(TestFile& file) {
  const double fill = Transfer(file, true, 0, 25);
  const double read = fill < 0 ? -1 : Transfer(file, false, 25, 50);
  if (read > 0) readMBs_ = testBytes_ / 1e6 / read;
  const double write = read < 0 ? -1 : Transfer(file, true, 50, 100);
  if (write > 0) writeMBs_ = testBytes_ / 1e6 / write;
  if (read < 0 || write < 0) {
    readMBs_ = 0;  // a broken test reports no speeds
    writeMBs_ = 0;
  }
  file.Close();  // the file goes with it
  RemoveTestFolder(folder_);
  std::lock_guard<std::mutex> lock(mutex_);
  running_ = false;
  ended_.notify_all();
}

double SpeedTestEngine::Transfer(TestFile& file, bool write, double from, double to) {
  const uint64_t blocks = testBytes_ / kBlockBytes;
  // One buffer per request in flight, made and touched before the clock starts (a read's
  // too, so that no page is first mapped while the clock runs).
  std::vector<uint8_t*> buffers;
  for (int i = 0; i < kInFlight; ++i) {
    buffers.push_back(static_cast<uint8_t*>(AllocateAligned(kBlockBytes)));
    if (!buffers.back()) break;
    FillPattern(buffers.back(), kBlockBytes, i + 1);
  }
  bool failed = buffers.back() == nullptr;
  uint64_t next = 0, done = 0;
  int pending = 0;
  // Puts the next block of the stream in flight in this slot, while there is one to move.
  auto begin = [&](int slot) {
    if (failed || stopRequested_ || next >= blocks) return;
    if (write) StampBlock(buffers[slot], kBlockBytes, next + (from >= 50 ? blocks : 0));
    if (!file.Begin(slot, write, buffers[slot], kBlockBytes, next * kBlockBytes)) {
      failed = true;
      return;
    }
    ++next;
    ++pending;
  };
  const auto start = std::chrono::steady_clock::now();
  for (int slot = 0; slot < static_cast<int>(buffers.size()); ++slot) begin(slot);
  while (pending > 0) {
    bool ok = false;
    const int slot = file.Finish(ok);
    if (slot < 0) {
      // Transfers may still use the buffers: close first (it waits for them).
      file.Close();
      failed = true;
      break;
    }
    --pending;
    if (!ok) failed = true;
    else progress_ = from + (to - from) * static_cast<double>(++done) / blocks;
    begin(slot);
  }
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  for (uint8_t* buffer : buffers) FreeAligned(buffer);
  if (failed || done != blocks) return -1;
  progress_ = to;
  return seconds.count() > 0 ? seconds.count() : 1e-9;
}

}  // namespace speedtest
