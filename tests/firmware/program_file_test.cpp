// Which files of an update package must carry the maker's signature before its tool runs.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "maintenance/update/ProgramFile.h"

namespace {

TEST(IsProgramFile, NamesWindowsLoadsAsCodeAndAnyImageWhateverItsName) {
  const struct {
    const char* name;
    const char* start;
    bool code;
  } cases[] = {
      {"1.02_win.exe", "", true},
      {"helper.DLL", "", true},
      {"drivers\\nvme.sys", "", true},
      {"bin/flash.efi", "", true},
      {"x.ocx", "", true},
      {"x.cpl", "", true},
      {"x.scr", "", true},
      {"x.drv", "", true},
      {"x.com", "", true},
      {"filter.ax", "", true},
      {"en-US\\tool.exe.mui", "", true},
      {"setup.msi", "", true},
      {"evil.dll.", "", true},     // Windows stores it as "evil.dll"
      {"evil.dll . ", "", true},
      {"version.dat", "MZ\x90", true},  // an image under another name
      {"noext", "MZ", true},
      {"readme.txt", "Read me", false},
      {"padding.bin", "\x12\x34", false},
      {"dll", "", false},
      {"folder.dll\\notes.txt", "", false},
      {"firmware.img", "M", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsProgramFile(c.name, c.start), c.code) << c.name;
}

TEST(IsProgramFileOnDisk, ReadsTheFilesStartAndTakesAnUnreadableFileForCode) {
  const std::string path = testing::TempDir() + "kestrel_program_probe.bin";
  for (const auto& [bytes, code] : {std::pair<std::string, bool>{"MZ\x90\x00", true},
                                    std::pair<std::string, bool>{"PK\x03\x04", false},
                                    std::pair<std::string, bool>{"", false}}) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    EXPECT_EQ(IsProgramFileOnDisk(path), code) << bytes;
  }
  std::remove(path.c_str());
  EXPECT_TRUE(IsProgramFileOnDisk(path));
}

}  // namespace
