// The S.M.A.R.T. page of the maker's NVMe drive: the fields of its health log by name, in the
// grid the ATA attributes use. The ID column holds the field's byte offset in the log, the
// third its value with the unit; the drive has no normalised values or thresholds, so the
// grid shows three columns (the attribute page sets its five again).
#include <cstdio>
#include <string>

#include "app/MainForm.h"
#include "disklib/device/ResultCodes.h"

using namespace ui;

namespace {

constexpr int kFirstFieldText = 100;  // texts 100 ... 116 name the fields in log order
constexpr int kSensorText = 117;      // "Temperature Sensor %d"
constexpr int kMinutesText = 118, kHoursText = 119, kValueHeaderText = 120;

std::string Offset(int offset) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X", offset);
  return text;
}

std::string Percent(int value) { return std::to_string(value) + " %"; }

// 0 K means the drive reports no reading.
std::string Celsius(uint16_t kelvin) {
  return kelvin == 0 ? "" : std::to_string(NvmeCelsius(kelvin)) + " \xC2\xB0" "C";
}

// Data units of 512 000 bytes in decimal GB, or TB from 1000 GB on.
std::string DataBytes(const NvmeCounter& units, char separator) {
  const double gigabytes = NvmeCounterValue(units) * static_cast<double>(kNvmeDataUnitBytes) / 1e9;
  char text[48];
  if (gigabytes < 1000) std::snprintf(text, sizeof text, "%.1f GB", gigabytes);
  else std::snprintf(text, sizeof text, "%.2f TB", gigabytes / 1000);
  std::string result = text;
  if (const size_t dot = result.find('.'); dot != std::string::npos) result[dot] = separator;
  return result;
}

}  // namespace

void TfrmMainForm::RefreshNvmeSmartTable(const _HARD_DRIVE& drive, bool rowsOfAnother) {
  if (rowsOfAnother) {
    ShowNvmeHealthFields(nullptr);  // the page empty until this drive's log is read
    gridTarget = DriveTarget();
  }
  const DriveTarget target = TargetOf(drive);
  const std::string path = drive.DevicePath;
  lanes->Post(path, [this, target, path](DriveContext& context) {
    auto health = std::make_shared<_NVME_HEALTH>();
    const bool read = context.device.NvmeHealthLog(path, context.log, *health) == Result::Pass;
    return DriveLanes::Done([this, target, health, read] {
      if (!IsShownDrive(target) || busyOperation != kIdle) return;
      gridTarget = target;
      ShowNvmeHealthFields(read ? health.get() : nullptr);
    });
  });
}

void TfrmMainForm::ShowNvmeHealthFields(const _NVME_HEALTH* read) {
  StringGrid1->ColCount = 3;
  StringGrid1->SetCell(0, 0, Text(56));
  StringGrid1->SetCell(1, 0, Text(57));
  StringGrid1->SetCell(2, 0, Text(kValueHeaderText));

  if (!read) {
    StringGrid1->RowCount = 1;
  } else {
    const _NVME_HEALTH& health = *read;
    const char separator = decimalSeparator;
    const std::string minutes = " " + Text(kMinutesText), hours = " " + Text(kHoursText);
    char warning[8];
    std::snprintf(warning, sizeof warning, "0x%02X", health.criticalWarning);
    struct Field {
      int offset;
      std::string value;
    };
    const Field fields[] = {
        {0x00, warning},
        {0x01, Celsius(health.temperatureKelvin)},
        {0x03, Percent(health.availableSpare)},
        {0x04, Percent(health.spareThreshold)},
        {0x05, Percent(health.percentageUsed)},
        {0x20, DataBytes(health.dataUnitsRead, separator)},
        {0x30, DataBytes(health.dataUnitsWritten, separator)},
        {0x40, NvmeCounterText(health.hostReadCommands)},
        {0x50, NvmeCounterText(health.hostWriteCommands)},
        {0x60, NvmeCounterText(health.controllerBusyMinutes) + minutes},
        {0x70, NvmeCounterText(health.powerCycles)},
        {0x80, NvmeCounterText(health.powerOnHours) + hours},
        {0x90, NvmeCounterText(health.unsafeShutdowns)},
        {0xA0, NvmeCounterText(health.mediaErrors)},
        {0xB0, NvmeCounterText(health.errorLogEntries)},
        {0xC0, std::to_string(health.warningTemperatureMinutes) + minutes},
        {0xC4, std::to_string(health.criticalTemperatureMinutes) + minutes},
    };
    int row = 0;
    auto add = [&](int offset, const std::string& name, const std::string& value) {
      ++row;
      StringGrid1->SetCell(0, row, Offset(offset));
      StringGrid1->SetCell(1, row, name);
      StringGrid1->SetCell(2, row, value);
    };
    int text = kFirstFieldText;
    for (const Field& field : fields) add(field.offset, Text(text++), field.value);
    // One row for each sensor the drive has (a sensor it lacks reads 0).
    for (int i = 0; i < 8; ++i) {
      if (health.sensorKelvin[i] == 0) continue;
      std::string name = Text(kSensorText);
      if (const size_t at = name.find("%d"); at != std::string::npos)
        name.replace(at, 2, std::to_string(i + 1));
      add(0xC8 + 2 * i, name, Celsius(health.sensorKelvin[i]));
    }
    StringGrid1->RowCount = row + 1;
    StringGrid1->Invalidate();
  }
  FitSmartColumns();
  StringGrid1->ColSizing = false;
}
