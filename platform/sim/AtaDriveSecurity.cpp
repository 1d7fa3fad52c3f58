/*
 * Carries out the six security commands against SecurityState and keeps that state in step with
 * the identify page. Execute clears erasePrepared for other commands, and Security reads and
 * clears it on entry, so only an ERASE UNIT sent right after ERASE PREPARE finds it set.
 * ReflectInIdentify writes the state into words 82, 85 and 128 when identify data is answered, and
 * LoadFromIdentify does the reverse for a fixture's page. PowerCycle applies a reset: an
 * interrupted erase is rolled back and the drive comes back locked whenever a password is set.
 */
#include "platform/sim/AtaDriveSecurity.h"

#include <cstring>

#include "platform/sim/AtaDrive.h"

namespace sim {

namespace {

constexpr uint8_t kSetPassword = 0xF1;
constexpr uint8_t kUnlock = 0xF2;
constexpr uint8_t kErasePrepare = 0xF3;
constexpr uint8_t kEraseUnit = 0xF4;
constexpr uint8_t kFreezeLock = 0xF5;
constexpr uint8_t kDisablePassword = 0xF6;

// Words are little-endian: byte 2n is the low half.
uint16_t Word(const std::array<uint8_t, 512>& data, int n) {
  return data[2 * n] | data[2 * n + 1] << 8;
}

void PutWord(std::array<uint8_t, 512>& data, int n, uint16_t value) {
  data[2 * n] = value & 0xFF;
  data[2 * n + 1] = value >> 8;
}

void SetBit(std::array<uint8_t, 512>& data, int word, int bit, bool on) {
  uint16_t value = Word(data, word);
  // Only the one bit changes; the rest of the word is read back and kept.
  value = on ? value | (1u << bit) : value & ~(1u << bit);
  PutWord(data, word, value);
}

// The 512-byte parameter sector: control word, 32 password bytes, master identifier.
struct SecuritySector {
  uint16_t control = 0;
  Password password{};
  uint16_t identifier = 0;
  bool master() const { return control & 1; }
};

// A parameter sector must be data-out and at least 512 bytes, or the caller aborts; control is in
// bytes 0-1, the password in bytes 2-33 and the identifier in bytes 34-35, each word low byte
// first.
bool ReadSector(const AtaRequest& request, SecuritySector& sector) {
  if (request.direction != DataDirection::Out || request.length < 512 || !request.data)
    return false;
  sector.control = request.data[0] | request.data[1] << 8;
  std::memcpy(sector.password.data(), request.data + 2, 32);
  sector.identifier = request.data[34] | request.data[35] << 8;
  return true;
}

}  // namespace

Password PasswordBytes(const std::string& text) {
  Password password{};
  // Text longer than 32 bytes is cut and shorter text leaves the rest zero, so "abc" and "abc"
  // followed by zero bytes are the same password.
  std::memcpy(password.data(), text.data(), text.size() < 32 ? text.size() : 32);
  return password;
}

void SecurityState::PowerCycle() {
  // A power cycle during an erase with real duration rolls it back: the password in force when the
  // erase began applies again and the data counts as not erased.
  if (eraseRunning) {
    enabled = true;
    userPassword = passwordOfRunningErase;
    userDataErased = false;
    eraseRunning = false;
  }
  frozen = false;
  // After power-up a drive with a password set is locked, no drive is frozen, and any ERASE
  // PREPARE is forgotten.
  locked = enabled;
  erasePrepared = false;
}

void SecurityState::ReflectInIdentify(std::array<uint8_t, 512>& identify) const {
  SetBit(identify, 82, 1, supported);
  SetBit(identify, 85, 1, enabled);
  // Bits 9 to 15 of word 128 are kept from the page; bits 0 to 8 are rebuilt from state.
  uint16_t w128 = Word(identify, 128) & 0xFE00;
  if (supported) w128 |= 0x0001 | 0x0020;  // supported, enhanced erase supported
  if (enabled) w128 |= 0x0002;
  if (locked) w128 |= 0x0004;
  if (frozen) w128 |= 0x0008;
  if (CountExpired()) w128 |= 0x0010;
  if (levelMaximum) w128 |= 0x0100;
  PutWord(identify, 128, w128);
}

void SecurityState::LoadFromIdentify(const std::array<uint8_t, 512>& identify) {
  const uint16_t w128 = Word(identify, 128);
  // Support is taken from either word, so a page with only bit 1 of word 82 set still counts as
  // supporting security.
  supported = (w128 & 0x0001) != 0 || (Word(identify, 82) & 0x0002) != 0;
  enabled = (w128 & 0x0002) != 0;
  locked = (w128 & 0x0004) != 0;
  frozen = (w128 & 0x0008) != 0;
  // The expired-count bit forces attemptsLeft to 0; without it attemptsLeft keeps its value.
  if (w128 & 0x0010) attemptsLeft = 0;
  levelMaximum = (w128 & 0x0100) != 0;
}

AtaOutcome AtaDrive::Security(const AtaRequest& request) {
  SecurityState& s = security;
  const uint8_t command = request.current[6];
  // prepared is captured and the flag cleared before any check, so even an aborted security
  // command voids a pending ERASE PREPARE.
  const bool prepared = s.erasePrepared;
  s.erasePrepared = false;
  // A frozen drive, or one without security, aborts every security command, FREEZE LOCK and ERASE
  // PREPARE included.
  if (!s.supported || s.frozen) return Abort(request);

  SecuritySector sector;
  switch (command) {
    case kSetPassword:
      if (s.locked || !ReadSector(request, sector)) return Abort(request);
      // Setting the master password neither enables security nor changes the level; only a user
      // password does both, taking the level from bit 8 of the control word.
      if (sector.master()) {
        s.masterPassword = sector.password;
        s.masterIdentifier = sector.identifier;
      } else {
        s.userPassword = sector.password;
        s.enabled = true;
        s.levelMaximum = (sector.control & 0x0100) != 0;
      }
      return Complete(request, 512);

    case kUnlock:
    case kDisablePassword: {
      if (!ReadSector(request, sector) || s.CountExpired()) return Abort(request);
      if (command == kDisablePassword && s.locked) return Abort(request);
      // With no password set, unlock and disable succeed without comparing anything or spending an
      // attempt.
      if (!s.enabled) return Complete(request, 512);  // no password to remove or unlock
      // At level maximum the master password cannot unlock or disable.
      const bool matches = sector.master()
                               ? !s.levelMaximum && sector.password == s.masterPassword
                               : sector.password == s.userPassword;
      // Each wrong password spends one attempt; once CountExpired reports true, these commands and
      // ERASE UNIT abort before comparing.
      if (!matches) {
        --s.attemptsLeft;
        return Abort(request);
      }
      s.locked = false;
      // Disable was refused above on a locked drive, so it only succeeds on a drive that is
      // already unlocked.
      if (command == kDisablePassword) {
        s.enabled = false;
        s.userPassword = Password{};
      }
      return Complete(request, 512);
    }

    case kErasePrepare:
      s.erasePrepared = true;
      return Complete(request, 0);

    case kEraseUnit: {
      if (!prepared || !ReadSector(request, sector) || s.CountExpired()) return Abort(request);
      // Unlike unlock, the master password erases even at level maximum; the user password matches
      // only while security is enabled.
      const bool matches = sector.master() ? sector.password == s.masterPassword
                                           : s.enabled && sector.password == s.userPassword;
      if (!matches) {
        --s.attemptsLeft;
        return Abort(request);
      }
      const bool enhanced = (sector.control & 0x0002) != 0;
      // eraseRunning is set only when the erase takes real time, which lets a later PowerCycle
      // restore the password.
      if (s.eraseRealSeconds > 0) {
        s.eraseRunning = true;
        s.passwordOfRunningErase = s.userPassword;
      }
      s.enabled = s.locked = false;
      s.userPassword = Password{};
      // The erase leaves security disabled and unlocked, with a fresh count of five attempts.
      s.attemptsLeft = 5;
      s.userDataErased = true;
      AtaOutcome outcome = Complete(request, 512);
      // Bit 1 of the control word selects the enhanced erase time.
      outcome.seconds = enhanced ? s.enhancedEraseSeconds : s.eraseSeconds;
      outcome.realSeconds = s.eraseRealSeconds;
      return outcome;
    }

    case kFreezeLock:
      // A locked drive cannot be frozen; an unlocked one stays frozen until PowerCycle clears it.
      if (s.locked) return Abort(request);
      s.frozen = true;
      return Complete(request, 0);

    default:
      return Abort(request);
  }
}

}  // namespace sim
