// The firmware service's reply, the tool it offers and the names derived from it.
#include <gtest/gtest.h>

#include "maintenance/update/DownloadFiles.h"
#include "maintenance/update/PlainVersion.h"
#include "maintenance/update/QueryPath.h"
#include "maintenance/update/ReplyField.h"
#include "maintenance/update/ToolChoice.h"

namespace {

struct FieldCase {
  const char* text;
  const char* key;
  const char* expected;
};

TEST(ExtractReplyField, FindsTheValueBeforeTheFirstSeparatorAfterTheKey) {
  const FieldCase cases[] = {
      {"Version=1.02<br/>", "Version=", "1.02"},
      {"A=1<br/>Version=1.02<br/>B=2<br/>", "Version=", "1.02"},
      {"Version=1.02", "Version=", ""},                   // last field, no separator
      {"Version=<br/>", "Version=", ""},                  // empty value
      {"A=1<br/>", "Version=", ""},                       // key absent
      {"<br/>Version=3<br/>", "Version=", "3"},           // separators before the key skipped
      {"version=3<br/>", "Version=", ""},                 // case-sensitive
      {"Version=1<br/>Version=2<br/>", "Version=", "1"},  // first occurrence
      {"", "Version=", ""},
      {"DownLoadWinURL=http://h/a.zip<br/>", "DownLoadURL=", ""},  // not a substring
  };
  for (const auto& c : cases)
    EXPECT_EQ(ExtractReplyField(c.text, c.key, "<br/>"), c.expected) << c.text;
}

TEST(ParseUpdateReply, ReadsTheFourFieldsAsTheWindowDoes) {
  _PROGRAM_UPDATE_INFO_ info = ParseUpdateReply(
      "DownLoadWinURL=http://h/w.zip<br/>DownLoadURL=http://h/d.zip<br/>"
      "Version=1.02<br/>ReleaseNotes=windows");
  EXPECT_EQ(info.WindowsToolUrl, "http://h/w.zip");
  EXPECT_EQ(info.DosToolUrl, "http://h/d.zip");
  EXPECT_EQ(info.Version, "1.02");
  EXPECT_EQ(info.ReleaseNotes, "windows");  // last field: read with a separator appended
  EXPECT_TRUE(info.Spare3.empty() && info.Spare6.empty());

  // A URL in the last place is found; the version in the last place is not.
  info = ParseUpdateReply("Version=1.02<br/>DownLoadURL=http://h/d.zip");
  EXPECT_EQ(info.DosToolUrl, "http://h/d.zip");
  info = ParseUpdateReply("DownLoadURL=http://h/d.zip<br/>Version=1.02");
  EXPECT_EQ(info.Version, "");
  EXPECT_EQ(DownloadFileName(info.Version, true), "_dos.zip");
}

struct ChoiceCase {
  const char* reply;
  bool anyTool, askBoth, dosTool;
  const char* url;
};

TEST(ChooseUpdateTool, FollowsTheUrlsAndTheReleaseNotes) {
  const ChoiceCase cases[] = {
      {"", false, false, false, ""},
      {"<html>Not found</html>", false, false, false, ""},
      {"DownLoadWinURL=w<br/>DownLoadURL=d<br/>", true, true, false, ""},
      {"DownLoadWinURL=w<br/>Version=1.02<br/>", true, false, false, "w"},
      {"DownLoadURL=d<br/>ReleaseNotes=fixes<br/>", true, false, true, "d"},
      // "windows" upper-cased marks the one package as the Windows one; it still comes
      // from the one address the reply gave.
      {"DownLoadURL=d<br/>ReleaseNotes=windows<br/>", true, false, false, "d"},
      {"DownLoadWinURL=w<br/>ReleaseNotes=DOS<br/>", true, false, false, "w"},
  };
  for (const auto& c : cases) {
    const UpdateToolOffer offer = ChooseUpdateTool(ParseUpdateReply(c.reply));
    EXPECT_EQ(offer.anyTool, c.anyTool) << c.reply;
    EXPECT_EQ(offer.askBoth, c.askBoth) << c.reply;
    if (!c.askBoth) {
      EXPECT_EQ(offer.dosTool, c.dosTool) << c.reply;
    }
    EXPECT_EQ(offer.url, c.url) << c.reply;
  }
}

TEST(IsPlainVersion, TakesOnlyAVersionThatStaysAFileName) {
  for (const char* plain : {"", "1.02", "SBFM61.2", "T3A0C12_b-7"})
    EXPECT_TRUE(IsPlainVersion(plain)) << plain;
  for (const char* refused : {"..\\..\\x", "../x", "..", "1..2", "C:x", "a\\b", "a/b", "1 2",
                              "1.0%2F", "v\n1", "\xC3\xA9"})
    EXPECT_FALSE(IsPlainVersion(refused)) << refused;
}

TEST(FirmwareQueryPath, EncodesTheNameSoItCannotChangeTheRequest) {
  const FieldCase cases[] = {
      {"SBFM61.2", "", "/file_compare.asp?FWNAME=SBFM61.2"},
      {"", "", "/file_compare.asp?FWNAME="},
      {"A&B=C", "", "/file_compare.asp?FWNAME=A%26B%3DC"},
      {"x y#z", "", "/file_compare.asp?FWNAME=x%20y%23z"},
      {"a/../b?%", "", "/file_compare.asp?FWNAME=a%2F..%2Fb%3F%25"},
      {"\r\nHost: e", "", "/file_compare.asp?FWNAME=%0D%0AHost%3A%20e"},
      {"\xFF", "", "/file_compare.asp?FWNAME=%FF"},
  };
  for (const auto& c : cases) EXPECT_EQ(FirmwareQueryPath(c.text), c.expected) << c.text;
}

TEST(DownloadFiles, NamesTheFolderTheArchiveAndTheTool) {
  EXPECT_EQ(DownloadFolder("C:\\Program Files\\Kestrel\\"), "C:\\Program Files\\Kestrel\\download");
  EXPECT_EQ(DownloadFolder("D:\\"), "D:\\download");
  EXPECT_EQ(DownloadFolder("C:\\Kestrel"), "C:\\Kestrel\\download");
  EXPECT_EQ(DownloadFileName("1.02", false), "1.02_win.zip");
  EXPECT_EQ(DownloadFileName("1.02", true), "1.02_dos.zip");
  EXPECT_EQ(ToolPathOf("C:\\K\\download\\1.02_win.zip"), "C:\\K\\download\\1.02_win.exe");
  EXPECT_EQ(ToolPathOf("C:\\K\\download\\a.rar"), "C:\\K\\download\\a.exe");
  EXPECT_EQ(ToolPathOf("C:\\K\\download\\a.7z"), "");
}

// The folders above the archive may hold ".zip" or ".rar" in their names (Explorer unpacks
// "kestrel-1.0.0-portable.zip" into "Temp1_kestrel-1.0.0-portable.zip"): only the
// archive's own name is cut.
TEST(ToolPathOf, CutsTheArchivesOwnNameOnly) {
  const struct {
    const char* archive;
    const char* tool;
  } cases[] = {
      {"C:\\Users\\u\\AppData\\Local\\Temp\\Temp1_kestrel-1.0.0-portable.zip\\x64\\download\\1.02_win.zip",
       "C:\\Users\\u\\AppData\\Local\\Temp\\Temp1_kestrel-1.0.0-portable.zip\\x64\\download\\1.02_win.exe"},
      {"D:\\old.rar\\download\\1.02_win.zip", "D:\\old.rar\\download\\1.02_win.exe"},
      {"D:\\tools.zip\\download\\a.rar", "D:\\tools.zip\\download\\a.exe"},
      {"D:\\tools.zip\\download\\a.7z", ""},
      {"D:\\tools.zip\\download\\", ""},
      {"D:/tools.zip/download/1.02_win.zip", "D:/tools.zip/download/1.02_win.exe"},
      {"1.02_win.zip", "1.02_win.exe"},
  };
  for (const auto& c : cases) EXPECT_EQ(ToolPathOf(c.archive), c.tool) << c.archive;
}

TEST(DownloadedFileSize, CountsEveryByteAndGivesZeroForAMissingFile) {
  const std::string path = testing::TempDir() + "kestrel_size_probe.bin";
  for (const uint32_t size : {0u, 1u, 512000u, 513024u}) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    const std::string bytes(size, 'x');
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    EXPECT_EQ(DownloadedFileSize(path), size);
  }
  std::remove(path.c_str());
  EXPECT_EQ(DownloadedFileSize(path), 0u);
  EXPECT_FALSE(IsLargeEnoughDownload(0));
  EXPECT_FALSE(IsLargeEnoughDownload(512000));  // 500 KiB: too small
  EXPECT_FALSE(IsLargeEnoughDownload(513023));  // still 500 whole KiB
  EXPECT_TRUE(IsLargeEnoughDownload(513024));   // 501 KiB
}

}  // namespace
