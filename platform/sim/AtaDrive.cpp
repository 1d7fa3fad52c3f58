/*
 * Runs one simulated ATA command. Execute journals the request's registers into received, voids a
 * pending ERASE PREPARE for commands outside the security range, dispatches on the command byte to
 * a handler that fills an AtaOutcome, and records the status it answered. Complete and Abort build
 * the register image that every handler returns. IdentifyDevice answers a copy of the stored page,
 * with its security word first brought up to date from SecurityState and re-sealed if the page
 * carried the signature. BuildIdentify assembles such a page from IdentifyParameters, and
 * SealIdentify makes its bytes sum to zero.
 */
#include "platform/sim/AtaDrive.h"

#include <algorithm>
#include <cstring>

namespace sim {

AtaOutcome AtaDrive::Execute(const AtaRequest& request, bool refuse) {
  // The record is filled before dispatch, so even a refused or aborted command appears in received
  // with the registers it arrived with.
  AtaCommandRecord record;
  record.command = request.current[6];
  record.features = request.current[0];
  record.count = request.current[1];
  record.lbaLow = request.current[2];
  record.lbaMid = request.current[3];
  record.lbaHigh = request.current[4];
  record.device = request.current[5];
  record.previous = request.previous;
  record.direction = request.direction;
  record.length = request.length;
  record.route = request.route;
  // Only data-out bytes are kept; a data-in buffer is the handler's output and is not journaled.
  if (request.direction == DataDirection::Out && request.data)
    record.dataOut.assign(request.data, request.data + request.length);

  // ERASE UNIT must directly follow ERASE PREPARE: any other command in between voids it.
  if (request.current[6] < 0xF1 || request.current[6] > 0xF6) security.erasePrepared = false;

  AtaOutcome outcome;
  // refuse maps to -1, which no case matches, so the drive aborts without running any handler; the
  // erasePrepared clearing above depends only on the command byte and still happens.
  switch (refuse ? -1 : request.current[6]) {
    case 0xEC:
      outcome = IdentifyDevice(request);
      break;
    case 0xFF: outcome = VendorUnique(request); break;
    case 0xE4: outcome = EepromRead(request); break;
    case 0xB0: outcome = Smart(request); break;
    case 0x2F: outcome = ReadLogExt(request); break;
    case 0xF1: case 0xF2: case 0xF3: case 0xF4: case 0xF5: case 0xF6:
      outcome = Security(request);
      break;
    default:
      outcome = Abort(request);
      break;
  }
  // Byte 6 of the outcome is the status register, so the journal shows ERR for every abort.
  record.status = outcome.current[6];
  received.push_back(std::move(record));
  return outcome;
}

AtaOutcome AtaDrive::Complete(const AtaRequest& request, uint32_t transferred) const {
  AtaOutcome outcome;
  // Count, LBA and device registers echo the request; only the error register, status and byte 7
  // are overwritten.
  outcome.current = request.current;
  outcome.previous = request.previous;
  outcome.current[0] = 0;
  // Success reads as DRDY and DSC, with neither ERR nor BSY.
  outcome.current[6] = kStatusDrdy | kStatusDsc;
  outcome.current[7] = 0;
  outcome.transferred = transferred;
  return outcome;
}

AtaOutcome AtaDrive::Abort(const AtaRequest& request) const {
  AtaOutcome outcome = Complete(request, 0);
  outcome.current[0] = kErrorAbrt;
  // ABRT in the error register plus ERR in status is how every refusal in this simulation reaches
  // the transport.
  outcome.current[6] = kStatusDrdy | kStatusDsc | kStatusErr;
  return outcome;
}

AtaOutcome AtaDrive::IdentifyDevice(const AtaRequest& request) const {
  // A request that is not data-in, is shorter than the 512-byte page or has no buffer aborts, so
  // no partial page is ever written.
  if (request.direction != DataDirection::In || request.length < identify.size() || !request.data)
    return Abort(request);
  // The copy leaves the stored page unchanged; only the answer carries the current security bits.
  std::array<uint8_t, 512> answer = identify;
  if (security.supported) {
    security.ReflectInIdentify(answer);
    // Rewriting word 128 invalidates the checksum, so a page that carried the 0xA5 signature is
    // sealed again, while an unsigned page stays unsigned.
    if (answer[510] == 0xA5) SealIdentify(answer);
  }
  std::memcpy(request.data, answer.data(), answer.size());
  return Complete(request, answer.size());
}

namespace {

void PutWord(std::array<uint8_t, 512>& data, int word, uint16_t value) {
  data[2 * word] = value & 0xFF;
  data[2 * word + 1] = value >> 8;
}

// ATA strings: blank-padded, two characters a word, the first in the high byte.
void PutString(std::array<uint8_t, 512>& data, int firstWord, int words, const std::string& text) {
  // Text is padded with blanks or cut to words*2 characters; for "AB" the word gets 'B' in its low
  // byte and 'A' in its high byte, matching PutWord's little-endian layout.
  std::string padded = text;
  padded.resize(words * 2, ' ');
  for (int i = 0; i < words; ++i) {
    data[2 * (firstWord + i)] = static_cast<uint8_t>(padded[2 * i + 1]);
    data[2 * (firstWord + i) + 1] = static_cast<uint8_t>(padded[2 * i]);
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // Any non-hex character counts as 0, so a malformed name still yields bytes rather than failing.
  return 0;
}

}  // namespace

void SealIdentify(std::array<uint8_t, 512>& data) {
  data[510] = 0xA5;
  uint8_t sum = 0;
  // Bytes 0 to 510 are summed modulo 256, signature included; if they sum to 0x37, byte 511
  // becomes 0xC9, and the total 0x100 is 0 in a byte.
  for (int i = 0; i < 511; ++i) sum += data[i];
  data[511] = static_cast<uint8_t>(0x100 - sum);
}

std::array<uint8_t, 512> BuildIdentify(const IdentifyParameters& fields) {
  std::array<uint8_t, 512> data{};
  PutWord(data, 0, 0x0040);  // fixed device
  PutString(data, 10, 10, fields.serial);
  PutString(data, 23, 4, fields.firmware);
  PutString(data, 27, 20, fields.model);
  PutWord(data, 49, 0x0300);  // LBA and DMA
  PutWord(data, 53, 0x0006);
  // max28 is split low word first: 0x0FFFFFFF gives 0xFFFF in word 60 and 0x0FFF in word 61.
  PutWord(data, 60, fields.max28 & 0xFFFF);
  PutWord(data, 61, fields.max28 >> 16);
  PutWord(data, 80, 0x01F0);  // ATA-4 to ATA-8
  PutWord(data, 82, 0x7069 | (fields.securitySupported ? 0x0002 : 0));
  PutWord(data, 83, 0x4000 | (fields.lba48 ? 0x0400 : 0));
  PutWord(data, 84, 0x4000);
  PutWord(data, 85, 0x0069 | (fields.securityEnabled ? 0x0002 : 0));
  PutWord(data, 86, fields.lba48 ? 0x0400 : 0);
  PutWord(data, 89, fields.eraseTimeWord);
  PutWord(data, 90, fields.enhancedEraseTimeWord);
  // The 48-bit maximum spreads over words 100 to 103, lowest word first.
  for (int i = 0; i < 4; ++i) PutWord(data, 100 + i, (fields.max48 >> (16 * i)) & 0xFFFF);
  // World wide name: bytes 216..223 in stored order.
  for (size_t i = 0; i < 8 && 2 * i + 1 < fields.worldWideName.size(); ++i)
    data[216 + i] = static_cast<uint8_t>(HexDigit(fields.worldWideName[2 * i]) << 4 |
                                         HexDigit(fields.worldWideName[2 * i + 1]));
  // Word 128 uses the bit layout that SecurityState::ReflectInIdentify writes and LoadFromIdentify
  // reads, so a drive loaded from this page answers the same bits back.
  uint16_t security = 0;
  if (fields.securitySupported) security |= 0x0001;
  if (fields.securityEnabled) security |= 0x0002;
  if (fields.locked) security |= 0x0004;
  if (fields.frozen) security |= 0x0008;
  if (fields.countExpired) security |= 0x0010;
  if (fields.securitySupported) security |= 0x0020;  // enhanced erase supported
  if (fields.levelMaximum) security |= 0x0100;
  PutWord(data, 128, security);
  PutString(data, 170, 4, fields.additionalProductId);
  PutWord(data, 217, fields.rotationRate);
  // Sealing comes last so that the checksum covers every field written above.
  if (fields.signature) SealIdentify(data);
  return data;
}

}  // namespace sim
