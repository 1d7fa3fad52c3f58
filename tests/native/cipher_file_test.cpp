// AES-128 against the FIPS-197 examples, the package file cipher's lengths and padding,
// and OpenSSL (through the packaging script) as an independent check of the same bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "disklib/system/Aes128.h"
#include "disklib/system/CipherFile.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

Bytes FromHex(const std::string& hex) {
  Bytes bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

Bytes ReadAll(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(file), {});
}

void WriteAll(const fs::path& path, const Bytes& bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes Noise(size_t length, uint32_t seed) {
  Bytes bytes(length);
  for (auto& b : bytes) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<uint8_t>(seed >> 16);
  }
  return bytes;
}

class CipherFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() /
             ("kestrel-cipher-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const Bytes table = Noise(256, 7);
    std::copy(table.begin(), table.end(), keyTable);
  }
  void TearDown() override { fs::remove_all(folder); }

  std::string Path(const char* name) const { return (folder / name).string(); }

  fs::path folder;
  uint8_t keyTable[256];
};

TEST(Aes128Test, Fips197Examples) {
  struct {
    const char* label;
    const char* key;
    const char* plain;
    const char* cipher;
  } cases[] = {
      {"appendix B", "2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734",
       "3925841d02dc09fbdc118597196a0b32"},
      {"appendix C.1", "000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
       "69c4e0d86a7b0430d8cdb78070b4c55a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const Bytes key = FromHex(c.key);
    Bytes block = FromHex(c.plain);
    Aes128(key.data(), false).EncipherBlock(block.data());
    EXPECT_EQ(block, FromHex(c.cipher));
    Aes128(key.data(), true).DecipherBlock(block.data());
    EXPECT_EQ(block, FromHex(c.plain));
  }
}

// The rule is shared with the packaging script; a change here breaks every package.
TEST(PackageKeyTest, PicksByStrideAndStartFromTheTable) {
  uint8_t table[256];
  for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i);
  table[0] = 14;   // stride 15
  table[1] = 250;  // start 250: the picks wrap past the end of the table
  const auto key = PackageKey(table);
  EXPECT_EQ(key[0], 252);
  EXPECT_EQ(key[1], 2 + (250 + 15) % 254);
  EXPECT_EQ(key[15], 2 + (250 + 225) % 254);
  table[0] = 15;  // stride 1
  table[1] = 0;
  const auto consecutive = PackageKey(table);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(consecutive[i], 2 + i);
}

TEST_F(CipherFileTest, RoundTripPadsToWholeBlocks) {
  for (size_t length : {0, 1, 15, 16, 17, 32, 33}) {
    SCOPED_TRACE("length " + std::to_string(length));
    const Bytes source = Noise(length, static_cast<uint32_t>(length) + 1);
    WriteAll(Path("source"), source);
    ASSERT_TRUE(CipherFile(Path("source"), Path("package"), true, keyTable));
    const Bytes package = ReadAll(Path("package"));
    const size_t expected = (length + 15) / 16 * 16;
    ASSERT_EQ(package.size(), expected);
    if (length > 0) {
      EXPECT_NE(Bytes(package.begin(), package.begin() + length), source);
    }
    ASSERT_TRUE(CipherFile(Path("package"), Path("restored"), false, keyTable));
    Bytes padded = source;
    padded.resize(expected, 0);
    EXPECT_EQ(ReadAll(Path("restored")), padded);
  }
}

TEST_F(CipherFileTest, UnopenableFilesGiveFalse) {
  EXPECT_FALSE(CipherFile(Path("missing"), Path("out"), true, keyTable));
  EXPECT_FALSE(fs::exists(Path("out"))) << "the source is opened first";
  WriteAll(Path("source"), Bytes(20, 1));
  EXPECT_FALSE(CipherFile(Path("source"), Path("no-folder/out"), true, keyTable));
}

TEST_F(CipherFileTest, MatchesOpenSslThroughThePackagingScript) {
#ifdef _WIN32
  GTEST_SKIP() << "the packaging script runs on the build machine";
#else
  if (std::system("openssl version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no openssl";
  const std::string script = std::string(KESTREL_SOURCE_DIR) + "/tools/package-cipher.sh";
  ASSERT_EQ(std::system((script + " key-table " + Path("data.dat")).c_str()), 0);
  const Bytes table = ReadAll(Path("data.dat"));
  ASSERT_EQ(table.size(), 256u);
  for (uint8_t b : table) ASSERT_TRUE(b != 0x0D && b != 0x1A) << "reads differently in text mode";
  for (size_t length : {1, 16, 33}) {
    SCOPED_TRACE("length " + std::to_string(length));
    WriteAll(Path("installvc.exe"), Noise(length, 99));
    ASSERT_EQ(std::system((script + " encipher " + Path("data.dat") + " " + Path("installvc.exe") +
                           " " + Path("kestrel_x64.res")).c_str()),
              0);
    ASSERT_TRUE(CipherFile(Path("installvc.exe"), Path("ours.res"), true, table.data()));
    EXPECT_EQ(ReadAll(Path("kestrel_x64.res")), ReadAll(Path("ours.res")));
  }
#endif
}

}  // namespace
