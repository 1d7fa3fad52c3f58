// The ATA security feature set as a state machine: supported, enabled (a user password is
// set), locked, frozen, count expired; SET PASSWORD, UNLOCK, ERASE PREPARE, ERASE UNIT,
// FREEZE LOCK and DISABLE PASSWORD. A frozen drive aborts every security command; ERASE
// UNIT must directly follow ERASE PREPARE. Identify words 82, 85 and 128 follow the state.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace sim {

using Password = std::array<uint8_t, 32>;

struct SecurityState {
  bool supported = false;
  bool enabled = false;
  bool locked = false;
  bool frozen = false;
  bool levelMaximum = false;
  Password userPassword{};
  Password masterPassword{};
  uint16_t masterIdentifier = 0xFFFE;
  int attemptsLeft = 5;  // wrong passwords until the count expires
  bool erasePrepared = false;
  double eraseSeconds = 30;          // simulated duration of a normal erase
  double enhancedEraseSeconds = 30;  // and of an enhanced erase
  bool userDataErased = false;
  // Real time an erase keeps the calling thread waiting (outside the machine's lock), so
  // that a program's window can be watched while its erase runs.
  double eraseRealSeconds = 0;
  // An erase taking real time is running; power lost before it ends leaves the drive as it
  // was before the erase: enabled with its user password, locked after power-up.
  bool eraseRunning = false;
  Password passwordOfRunningErase{};

  // Power lost and back (the drive unplugged and plugged in again): the freeze lock goes,
  // a set user password locks the drive, a prepared erase is forgotten, a running erase is
  // cut short.
  void PowerCycle();

  bool CountExpired() const { return attemptsLeft <= 0; }
  // Writes words 82, 85 and 128 of `identify` from the state.
  void ReflectInIdentify(std::array<uint8_t, 512>& identify) const;
  // Takes the initial state from identify words 82 and 128.
  void LoadFromIdentify(const std::array<uint8_t, 512>& identify);
};

Password PasswordBytes(const std::string& text);

}  // namespace sim
