// The file interface under the speed-test engine: everything the engine asks of the
// operating system. TestFileWin32.cpp (the library) and TestFilePosix.cpp (kestrel-speedtest
// and the native tests) implement it; the engine itself is the same on both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace speedtest {

// True for a place the test may run on: "X:\" on Windows, an existing absolute folder on
// POSIX. Paths are UTF-8.
bool IsVolumeRoot(const std::string& root);
// Bytes the caller may still write on the volume of root; 0 when unknown.
uint64_t FreeBytes(const std::string& root);
// Creates the test's own hidden folder in root, or reuses one left by an earlier test, and
// returns its path with a trailing separator; "" when it cannot be made, or when what
// stands there is no plain folder (a link, junction or other reparse point, a file) or,
// on POSIX, is another user's. Anyone may make folders in a volume's root: the elevated
// test must never write through a link planted there.
std::string MakeHiddenFolder(const std::string& root);
// Removes the folder when it is empty; a missing one is fine.
void RemoveTestFolder(const std::string& folder);

// Memory aligned for unbuffered transfers.
void* AllocateAligned(size_t bytes);
void FreeAligned(void* memory);
#ifndef _WIN32
// Whether AllocateAligned gives huge pages where the system has them (the default) or the
// 4 KiB pages that fio's buffers and the Windows library's lie in, for like-for-like
// benchmarks: the pages change how long submitting a transfer takes, not what reaches the disk.
void UseHugePages(bool use);
#endif
constexpr size_t kAlignment = 4096;  // covers 512-byte and 4 KiB sectors

// Runs body on a thread of its own that nobody joins; the library keeps itself loaded
// until body has returned.
void RunDetached(std::function<void()> body);

// The test file, opened so that the system cache plays no part: unbuffered (direct) and
// write-through, with up to `slots` transfers in flight at once. Each transfer moves length
// bytes at offset (both multiples of kAlignment) from or to aligned memory that stays
// untouched until Finish has returned its slot.
class TestFile {
 public:
  TestFile();
  TestFile(const TestFile&) = delete;
  TestFile& operator=(const TestFile&) = delete;
  ~TestFile();

  // Makes the file new in its folder: false when anything already stands at path (a file,
  // a link, even a dangling one) or the folder is no longer a plain folder. The folder is
  // held for as long as the file is open, and the file is removed when it closes (also
  // when the process dies, where the system can do it).
  bool Create(const std::string& path, int slots);
  // Starts a transfer in a free slot; false when the system refused it.
  bool Begin(int slot, bool write, void* data, uint32_t length, uint64_t offset);
  // Waits until one started transfer has ended and returns its slot; ok tells whether it
  // moved every byte. -1 when waiting itself failed.
  int Finish(bool& ok);
  // Waits for what is still in flight, then closes and removes the file.
  void Close();

 private:
  struct State;
  State* state_;
};

}  // namespace speedtest
