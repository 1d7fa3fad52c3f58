// Deciphering any bytes as an accelerator package: the output has the promised length,
// and enciphering it again gives back the input, zero-padded to whole blocks.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "disklib/system/CipherFile.h"

namespace {

std::string TempPath(const char* name) {
  return "/tmp/kestrel-fuzz-cipher-" + std::to_string(getpid()) + "-" + name;
}

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static uint8_t keyTable[256];
  for (int i = 0; i < 256; ++i) keyTable[i] = static_cast<uint8_t>(i * 7 + 3);
  const std::string package = TempPath("package"), plain = TempPath("plain"),
                    again = TempPath("again");
  {
    std::ofstream file(package, std::ios::binary);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  if (!CipherFile(package, plain, false, keyTable)) __builtin_trap();
  const size_t whole = (size + 15) / 16 * 16;
  if (ReadAll(plain).size() != whole) __builtin_trap();
  if (!CipherFile(plain, again, true, keyTable)) __builtin_trap();
  std::vector<uint8_t> expected(data, data + size);
  expected.resize(whole, 0);
  if (ReadAll(again) != expected) __builtin_trap();
  std::remove(package.c_str());
  std::remove(plain.c_str());
  std::remove(again.c_str());
  return 0;
}
