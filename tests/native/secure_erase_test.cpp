// SecureErase as whole sequences on the simulated drive: what the drive received, what
// state it is left in, and what the caller is told.
#include <gtest/gtest.h>

#include <cstring>

#include "SimFixture.h"

namespace {

// A drive of the maker with security supported, S.M.A.R.T. on, and an erase of
// `eraseSeconds` announced in identify word 89 as `word89`.
sim::Machine& UseErasableDrive(double eraseSeconds = 40, int word89 = 1,
                               const std::string& extra = "") {
  return test::UseOneDisk(
      R"("identify": {"model": "QUORVAN ZR-256T3A", "max48": 500118192,
         "security": {"supported": true, "eraseTimeWord": )" + std::to_string(word89) + R"(}},
       "smart": {"attributes": [{"id": 9, "raw": 10}]},
       "security": {"eraseSeconds": )" + std::to_string(eraseSeconds) + "}" + extra);
}

std::vector<uint8_t> Commands(const sim::Machine& machine) {
  std::vector<uint8_t> commands;
  for (const auto& r : const_cast<sim::Machine&>(machine).Disk("d0")->drive.received)
    commands.push_back(r.command == 0xB0 ? r.features : r.command);
  return commands;
}

bool Logged(const CommandLog& log, const std::string& text) {
  for (const auto& line : log)
    if (line.message == text) return true;
  return false;
}

ResultCode RunErase(CommandLog& log, const std::string& password = "") {
  DiskDevice device;
  if (!password.empty()) device.secureEraseSettings.temporaryPassword = password;
  auto route = test::SataRoute();
  return device.SecureErase(test::kDrive0, log, route);
}

TEST(SecureErase, SuccessErasesAndLeavesSecurityDisabled) {
  auto& machine = UseErasableDrive();
  CommandLog log;
  ASSERT_EQ(RunErase(log), 1) << test::LogText(log);
  const std::vector<uint8_t> expected = {0xEC, 0xD0, 0xF1, 0xF3, 0xF4};
  EXPECT_EQ(Commands(machine), expected);
  const auto& drive = machine.Disk("d0")->drive;
  EXPECT_TRUE(drive.security.userDataErased);
  EXPECT_FALSE(drive.security.enabled);
  // The password went out in the parameter sector of SET PASSWORD and ERASE UNIT.
  for (size_t i : {2u, 4u}) {
    const auto& sector = drive.received[i].dataOut;
    ASSERT_EQ(sector.size(), 512u);
    EXPECT_EQ(std::string(sector.begin() + 2, sector.begin() + 10), "hunkobel");
    EXPECT_EQ(sector[10], 0);
    EXPECT_EQ(sector[0], 0);  // user password, high level, normal erase
  }
  // Every command succeeded, so each cleared the log, the time-out line with it.
  EXPECT_TRUE(log.empty()) << test::LogText(log);
  EXPECT_EQ(machine.OpenHandleCount(), 0u);
  // Identify now reports security disabled.
  DiskDevice device;
  auto route = test::SataRoute();
  _IDENTIFY identify;
  ASSERT_EQ(device.Identify(test::kDrive0, log, route, identify), 1);
  EXPECT_EQ(identify.securityEnabled128, 0);
  EXPECT_EQ(identify.securityEnabled85, 0);
  EXPECT_EQ(identify.securitySupported128, 1);
}

TEST(SecureErase, TemporaryPasswordIsASetting) {
  auto& machine = UseErasableDrive();
  CommandLog log;
  ASSERT_EQ(RunErase(log, "ownchoice"), 1);
  const auto& sector = machine.Disk("d0")->drive.received[2].dataOut;
  EXPECT_EQ(std::string(sector.begin() + 2, sector.begin() + 11), "ownchoice");
}

TEST(SecureErase, FrozenDriveGetsNoSecurityCommand) {
  auto& machine = test::UseOneDisk(
      R"("identify": {"model": "QUORVAN ZR-256T3A", "security": {"supported": true, "frozen": true}},
         "smart": {})");
  CommandLog log;
  EXPECT_EQ(RunErase(log), 0);
  EXPECT_EQ(Commands(machine), std::vector<uint8_t>{0xEC});
  EXPECT_EQ(log.back().message, "Drive is in the Forzen mode !");
  EXPECT_EQ(log.back().colour, LogColour::Red);
}

TEST(SecureErase, SetPasswordRejectedTwiceNeverPrepares) {
  auto& machine = UseErasableDrive(40, 1, R"(, "faults": [{"kind": "reject", "command": "0xF1"}])");
  CommandLog log;
  EXPECT_EQ(RunErase(log), 40);
  const std::vector<uint8_t> expected = {0xEC, 0xD0, 0xF1, 0xF1};
  EXPECT_EQ(Commands(machine), expected);
  EXPECT_FALSE(machine.Disk("d0")->drive.security.enabled);
}

TEST(SecureErase, RejectedEraseRemovesTheTemporaryPassword) {
  // The drive aborts ERASE UNIT twice without erasing.
  auto& machine = UseErasableDrive();
  machine.Disk("d0")->faults.Add({sim::FaultSite::Command, sim::FaultKind::Reject, 0xF4});
  CommandLog log;
  EXPECT_EQ(RunErase(log), 40);
  const std::vector<uint8_t> expected = {0xEC, 0xD0, 0xF1, 0xF3, 0xF4, 0xF4, 0xF6};
  EXPECT_EQ(Commands(machine), expected);
  const auto& drive = machine.Disk("d0")->drive;
  EXPECT_FALSE(drive.security.enabled);
  EXPECT_FALSE(drive.security.userDataErased);
  const auto& disable = drive.received.back().dataOut;
  EXPECT_EQ(std::string(disable.begin() + 2, disable.begin() + 10), "hunkobel");
  EXPECT_TRUE(Logged(log, "Security erase failed : removing the temporary user password"));
  EXPECT_TRUE(Logged(log, "Security Disable Password : Pass"));
}

TEST(SecureErase, LockedAfterAFailureIsUnlockedThenDisabled) {
  // Preparation fails; the drive meanwhile reports itself locked (as after a power cycle).
  auto& machine = UseErasableDrive();
  machine.Disk("d0")->faults.Add({sim::FaultSite::Command, sim::FaultKind::Fail, 0xF3});
  CommandLog log;
  DiskDevice device;
  auto route = test::SataRoute();
  test::OpenDrive drive;
  ASSERT_EQ(device.SecuritySetPassword(drive.handle, log, route, 0, "hunkobel", "", 1, 0, 0, 1),
            1);
  machine.Disk("d0")->drive.security.locked = true;
  machine.Disk("d0")->drive.received.clear();
  EXPECT_EQ(device.SecurityErasePrepare(drive.handle, log, route), 39);
  // The same recovery the sequence runs:
  EXPECT_EQ(device.SecurityDisablePassword(drive.handle, log, route, "hunkobel", false), 40);
  EXPECT_EQ(device.SecurityUnlock(drive.handle, log, route, "hunkobel", false), 1);
  EXPECT_EQ(device.SecurityDisablePassword(drive.handle, log, route, "hunkobel", false), 1);
  EXPECT_FALSE(machine.Disk("d0")->drive.security.enabled);
}

TEST(SecureErase, RecoveryAfterAFailedPrepareUnlocksWhenNeeded) {
  auto& machine = UseErasableDrive();
  // Prepare fails, and the first DISABLE PASSWORD is refused as by a locked drive.
  machine.Disk("d0")->faults.Add({sim::FaultSite::Command, sim::FaultKind::Reject, 0xF3});
  sim::FaultRule refuse{sim::FaultSite::Command, sim::FaultKind::Reject, 0xF6};
  refuse.times = 1;
  machine.Disk("d0")->faults.Add(refuse);
  CommandLog log;
  EXPECT_EQ(RunErase(log), 40);
  const std::vector<uint8_t> expected = {0xEC, 0xD0, 0xF1, 0xF3, 0xF3, 0xF6, 0xF2, 0xF6};
  EXPECT_EQ(Commands(machine), expected);
  EXPECT_TRUE(Logged(log, "Security Unlock : Pass"));
  EXPECT_TRUE(Logged(log, "Security Disable Password : Pass"));
}

TEST(SecureErase, EraseTimeout) {
  struct Case {
    const char* label;
    double eraseSeconds;
    int word89;  // 2-minute units
    ResultCode expected;
    const char* timeoutLine;
  };
  const Case cases[] = {
      {"longer than 120 s, no estimate", 200, 0, 43, "Security Erase Unit Timeout : 120 s"},
      {"longer than the drive's estimate", 200, 1, 43, "Security Erase Unit Timeout : 120 s"},
      {"announced 10 minutes, takes 5", 300, 5, 1, "Security Erase Unit Timeout : 600 s"},
      {"extended format word", 300, 0x8000 | 4, 1, "Security Erase Unit Timeout : 480 s"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto& machine = UseErasableDrive(c.eraseSeconds, c.word89);
    CommandLog log;
    EXPECT_EQ(RunErase(log), c.expected) << test::LogText(log);
    // A successful erase clears the line with the rest of the log.
    EXPECT_EQ(Logged(log, c.timeoutLine), c.expected != 1) << test::LogText(log);
    const auto& drive = machine.Disk("d0")->drive;
    EXPECT_TRUE(drive.security.userDataErased);  // the drive finished either way
    EXPECT_FALSE(drive.security.enabled);        // and no password is left behind
    EXPECT_EQ(drive.received[4].length, 512u);
  }
}

// SET PASSWORD and ERASE PREPARE are retried after a time-out like after any failure;
// only ERASE UNIT, which may still be running, is not. A SET PASSWORD that ran out of
// time may have set the password, so a sequence ending there removes it.
TEST(SecureErase, TimeoutsBeforeTheErase) {
  struct Case {
    const char* label;
    const char* faults;
    ResultCode expected;
    std::vector<uint8_t> commands;
  };
  const Case cases[] = {
      {"SET PASSWORD late once", R"([{"kind": "stall", "command": "0xF1", "seconds": 61, "times": 1}])",
       1, {0xEC, 0xD0, 0xF1, 0xF1, 0xF3, 0xF4}},
      {"SET PASSWORD late twice", R"([{"kind": "stall", "command": "0xF1", "seconds": 61}])", 43,
       {0xEC, 0xD0, 0xF1, 0xF1, 0xF6}},
      {"ERASE PREPARE late once", R"([{"kind": "stall", "command": "0xF3", "seconds": 61, "times": 1}])",
       1, {0xEC, 0xD0, 0xF1, 0xF3, 0xF3, 0xF4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto& machine = UseErasableDrive(40, 1, std::string(R"(, "faults": )") + c.faults);
    CommandLog log;
    EXPECT_EQ(RunErase(log), c.expected) << test::LogText(log);
    EXPECT_EQ(Commands(machine), c.commands);
    EXPECT_FALSE(machine.Disk("d0")->drive.security.enabled);
  }
}

TEST(SecureErase, EraseUnitMustDirectlyFollowPrepare) {
  auto& machine = UseErasableDrive();
  DiskDevice device;
  CommandLog log;
  auto route = test::SataRoute();
  test::OpenDrive drive;
  ASSERT_EQ(device.SecuritySetPassword(drive.handle, log, route, 0, "pw", "", 1, 0, 0, 1), 1);
  ASSERT_EQ(device.SecurityErasePrepare(drive.handle, log, route), 1);
  _IDENTIFY identify;
  ASSERT_EQ(device.IdentifyAttempts(drive.handle, log, route, identify), 1);
  EXPECT_EQ(identify.securityEnabled128, 1);
  EXPECT_EQ(device.SecurityEraseUnit(drive.handle, log, route, "pw", "", 1, 0, 0, 1), 40);
  EXPECT_FALSE(machine.Disk("d0")->drive.security.userDataErased);
}

TEST(SecurityCommands, WrongPasswordsExpireTheCount) {
  auto& machine = UseErasableDrive();
  DiskDevice device;
  CommandLog log;
  auto route = test::SataRoute();
  test::OpenDrive drive;
  ASSERT_EQ(device.SecuritySetPassword(drive.handle, log, route, 0, "right", "", 1, 0, 0, 1), 1);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(device.SecurityDisablePassword(drive.handle, log, route, "wrong", false), 40);
  EXPECT_EQ(device.SecurityDisablePassword(drive.handle, log, route, "right", false), 40);
  _IDENTIFY identify;
  ASSERT_EQ(device.IdentifyAttempts(drive.handle, log, route, identify), 1);
  EXPECT_EQ(identify.countExpired, 1);
  EXPECT_TRUE(machine.Disk("d0")->drive.security.enabled);
}

TEST(SecurityCommands, BlockLayout) {
  struct Case {
    const char* label;
    bool eraseUnit;
    int user, master, maximumOrEnhanced, highOrNormal;
    const char* password;
    const char* hex;
    uint16_t control;
    std::vector<uint8_t> passwordBytes;
  };
  const Case cases[] = {
      {"user, high", false, 1, 0, 0, 1, "abc", "", 0x0000, {'a', 'b', 'c', 0}},
      {"master, maximum", false, 0, 1, 1, 0, "abc", "", 0x0101, {'a', 'b', 'c', 0}},
      {"hex password", false, 1, 0, 0, 1, " ", "1 2 3", 0x0000, {0x12, 0x30, 0}},
      {"enhanced erase", true, 1, 0, 1, 0, "abc", "", 0x0002, {'a', 'b', 'c', 0}},
      {"forty characters keep 32", false, 1, 0, 0, 1,
       "0123456789012345678901234567890123456789", "", 0,
       {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '1', '2', '3', '4', '5',
        '6', '7', '8', '9', '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '1'}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto& machine = UseErasableDrive();
    DiskDevice device;
    CommandLog log;
    auto route = test::SataRoute();
    test::OpenDrive drive;
    if (c.eraseUnit) {
      device.SecurityEraseUnit(drive.handle, log, route, c.password, c.hex, c.user, c.master,
                               c.maximumOrEnhanced, c.highOrNormal);
    } else {
      device.SecuritySetPassword(drive.handle, log, route, 7, c.password, c.hex, c.user,
                                 c.master, c.maximumOrEnhanced, c.highOrNormal);
    }
    const auto& sector = machine.Disk("d0")->drive.received.at(0).dataOut;
    ASSERT_EQ(sector.size(), 512u);
    EXPECT_EQ(sector[0] | sector[1] << 8, c.control);
    EXPECT_EQ(std::vector<uint8_t>(sector.begin() + 2, sector.begin() + 2 + c.passwordBytes.size()),
              c.passwordBytes);
    EXPECT_EQ(sector[34], c.eraseUnit ? 0 : 7);
  }
}

TEST(HexToBytes, Conversions) {
  struct Case { const char* label; const char* text; std::vector<uint8_t> bytes; int maximum; };
  const Case cases[] = {
      {"blanks dropped, odd length padded", "1 2 3", {0x12, 0x30}, 32},
      {"not hexadecimal", "zz", {0x00}, 32},
      {"bounded by the maximum", "0102030405", {0x01, 0x02}, 2},
      {"empty", "   ", {}, 32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    uint8_t out[32];
    std::memset(out, 0xEE, sizeof out);
    const int written = HexToBytes(c.text, out, c.maximum);
    EXPECT_EQ(std::vector<uint8_t>(out, out + written), c.bytes);
    EXPECT_EQ(out[written], 0xEE);
  }
}

}  // namespace

// The erase bound to one drive: the serial number it was asked to erase against the one
// the drive at the path names before anything is sent that changes it.
TEST(SecureErase, BoundToASerialNumberRefusesAnotherDrive) {
  struct Case {
    const char* label;
    const char* serial;
    ResultCode expected;
    std::vector<uint8_t> commands;
  };
  const Case cases[] = {
      {"the drive asked for", "QV23A0456781", 1, {0xEC, 0xD0, 0xF1, 0xF3, 0xF4}},
      {"its serial padded as the record keeps it", "  QV23A0456781      ", 1, {0xEC, 0xD0, 0xF1, 0xF3, 0xF4}},
      {"another drive at the path", "HL9K22B01337", 122, {0xEC}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto& machine = test::UseOneDisk(
        R"("identify": {"model": "QUORVAN ZR-256T3A", "serial": "QV23A0456781", "max48": 500118192,
           "security": {"supported": true}},
           "smart": {"attributes": [{"id": 9, "raw": 10}]})");
    DiskDevice device;
    auto route = test::SataRoute();
    CommandLog log;
    EXPECT_EQ(device.SecureErase(test::kDrive0, c.serial, log, route), c.expected)
        << test::LogText(log);
    EXPECT_EQ(Commands(machine), c.commands);
    EXPECT_EQ(machine.Disk("d0")->drive.security.userDataErased, c.expected == 1);
    EXPECT_EQ(Logged(log, "Drive serial number QV23A0456781 is not the expected HL9K22B01337 : nothing sent"),
              c.expected == 122)
        << test::LogText(log);
  }
}

// A drive an erase left locked: unlocked with the temporary password and that password
// disabled; any other lock is left as it is after at most one attempt.
TEST(SecureErase, UnlockInterruptedErase) {
  struct Case {
    const char* label;
    const char* security;  // identify security flags
    const char* password;  // the drive's user password
    const char* serial;    // the serial the caller names
    ResultCode expected;
    std::vector<uint8_t> commands;
    bool lockedAfter;
  };
  const Case cases[] = {
      {"locked with the temporary password", R"("enabled": true, "locked": true)", "hunkobel",
       "QV23A0456781", 1, {0xEC, 0xF2, 0xF6}, false},
      {"locked with another password", R"("enabled": true, "locked": true)", "owner-secret",
       "QV23A0456781", 40, {0xEC, 0xF2}, true},
      {"attempt count expired", R"("enabled": true, "locked": true, "countExpired": true)",
       "hunkobel", "QV23A0456781", 0, {0xEC}, true},
      {"not locked", R"("enabled": false)", "", "QV23A0456781", 1, {0xEC}, false},
      {"another drive at the path", R"("enabled": true, "locked": true)", "hunkobel",
       "HL9K22B01337", 122, {0xEC}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto& machine = test::UseOneDisk(
        std::string(R"("identify": {"model": "QUORVAN ZR-256T3A", "serial": "QV23A0456781",
           "max48": 500118192, "security": {"supported": true, )") +
        c.security + R"(}}, "security": {"userPassword": ")" + c.password + R"("})");
    DiskDevice device;
    auto route = test::SataRoute();
    CommandLog log;
    EXPECT_EQ(device.UnlockInterruptedErase(test::kDrive0, c.serial, log, route), c.expected)
        << test::LogText(log);
    EXPECT_EQ(Commands(machine), c.commands);
    const auto& security = machine.Disk("d0")->drive.security;
    EXPECT_EQ(security.locked, c.lockedAfter);
    if (c.expected == 1) {
      EXPECT_FALSE(security.enabled) << "the temporary password is gone";
    }
    EXPECT_FALSE(security.userDataErased);
    EXPECT_EQ(machine.OpenHandleCount(), 0u);
  }
  // What was done is in the log.
  test::UseOneDisk(R"("identify": {"model": "QUORVAN ZR-256T3A", "serial": "QV23A0456781",
      "max48": 500118192, "security": {"supported": true, "enabled": true, "locked": true}},
      "security": {"userPassword": "hunkobel"})");
  DiskDevice device;
  auto route = test::SataRoute();
  CommandLog log;
  ASSERT_EQ(device.UnlockInterruptedErase(test::kDrive0, "QV23A0456781", log, route), 1);
  EXPECT_TRUE(Logged(log, "Security Unlock with the temporary password : Pass"));
  EXPECT_TRUE(Logged(log, "Security Disable Password : Pass"));
}
