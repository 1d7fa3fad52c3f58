#include "disklib/system/CipherFile.h"

#include <cstdio>
#include <memory>
#include <new>

#include "disklib/system/Aes128.h"

std::array<uint8_t, 16> PackageKey(const uint8_t keyTable[256]) {
  const unsigned stride = 1 + keyTable[0] % 15;
  const unsigned start = keyTable[1];
  std::array<uint8_t, 16> key;
  for (unsigned i = 0; i < key.size(); ++i) key[i] = keyTable[2 + (start + i * stride) % 254];
  return key;
}

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

long FileLength(std::FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return -1;
  const long length = std::ftell(file);
  if (std::fseek(file, 0, SEEK_SET) != 0) return -1;
  return length;
}

bool Cipher(std::FILE* in, std::FILE* out, bool encipher, const uint8_t keyTable[256]) {
  const long length = FileLength(in);
  if (length < 0) return false;
  const size_t size = static_cast<size_t>(length);
  const size_t padded = (size + 16) & ~static_cast<size_t>(15);
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[padded]());
  if (!buffer) return false;
  if (std::fread(buffer.get(), 1, size, in) != size) return false;

  const std::array<uint8_t, 16> key = PackageKey(keyTable);
  const Aes128 aes(key.data(), !encipher);
  for (size_t offset = 0; offset + 16 <= padded; offset += 16) {
    if (encipher) aes.EncipherBlock(buffer.get() + offset);
    else aes.DecipherBlock(buffer.get() + offset);
  }
  const size_t written = size % 16 == 0 ? size : padded;
  return std::fwrite(buffer.get(), 1, written, out) == written;
}

}  // namespace

bool CipherFile(const std::string& source, const std::string& destination, bool encipher,
                const uint8_t keyTable[256]) {
  File in(std::fopen(source.c_str(), "rb"));
  if (!in) return false;
  File out(std::fopen(destination.c_str(), "wb"));
  if (!out) return false;
  const bool done = Cipher(in.get(), out.get(), encipher, keyTable);
  const bool closed = std::fclose(out.release()) == 0;
  if (done && closed) return true;
  std::remove(destination.c_str());
  return false;
}
