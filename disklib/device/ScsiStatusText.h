// Texts of a SCSI status and of sense data, as sg3_utils' libsgutils decodes them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "disklib/device/CommandLog.h"

std::string ScsiStatusText(uint8_t status);
// The decoded sense data, one text per line, followed by the raw bytes.
std::vector<std::string> ScsiSenseTexts(const uint8_t* sense, uint32_t length);

// CHECK CONDITION and COMMAND TERMINATED carry sense data worth decoding.
inline bool StatusCarriesSense(uint8_t status) { return status == 0x02 || status == 0x22; }

// Appends the status text and, when `withSense`, "Sense Information : " with the decoded
// sense data, all in `colour`.
void LogScsiStatus(CommandLog& log, uint8_t status, const uint8_t* sense, uint32_t senseLength,
                   bool withSense, uint32_t colour);
