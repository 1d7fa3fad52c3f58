// The status values of the selected drive: capacity, free and used space, link speed,
// remaining life and temperature, read from the drive and handed to the drawing routines.
#include <algorithm>
#include <string>

#include "app/DriveCommandHold.h"
#include "app/Rendering.h"
#include "app/DriveStatus.h"
#include "app/MainForm.h"
#include "disklib/device/ResultCodes.h"
#include "disklib/device/VendorUnique.h"
#include "disklib/discovery/DriveRoute.h"
#include "disklib/discovery/ModelFamilies.h"
#include "ui/Application.h"

using namespace ui;

namespace {

// Decimal gigabytes of the identify data in binary gigabytes (10^9 / 2^30).
constexpr double kBinaryGigabytesPerDecimal = 0.931322574615478515625;

}  // namespace

bool HasStatusFamily(const std::string& model) {
  return AnswersForModel(model).readsStatus;
}

bool HasLinkFallbackFamily(const std::string& model) {
  return AnswersForModel(model).linkFallback;
}

bool HasAttributeHealthFamily(const std::string& model) {
  return AnswersForModel(model).attributeHealth;
}

double LinkSpeedOfGeneration(uint32_t generation) {
  switch (generation) {
    case 1: return 1.5;
    case 2: return 3.0;
    case 3: return 6.0;
    default: return 0;
  }
}

int64_t RawValueOf(const _SMART_ATTRIBUTE_DATA* attribute) {
  constexpr uint64_t kNoValue = 0xFFFFFFFFFFFFull;  // all 48 bits set
  if (!attribute || attribute->raw48 == kNoValue) return -1;
  return static_cast<int64_t>(attribute->raw48);
}

const _SMART_ATTRIBUTE_DATA* FindAttribute(const std::vector<_SMART_ATTRIBUTE_DATA>& attributes,
                                           uint8_t id) {
  for (const _SMART_ATTRIBUTE_DATA& attribute : attributes)
    if (attribute.idNumber == id) return &attribute;
  return nullptr;
}

void TfrmMainForm::ShowVolumeSpace(_HARD_DRIVE& drive, double capacity) {
  uint64_t freeBytes = 0;
  if (device->LogFreeSpace(commandLog, drive.VolumeRoots, freeBytes) == Result::Pass) {
    const double freeKib = static_cast<double>(freeBytes) / 1024;
    ShowFreeSpace(freeKib);
    ShowUsedSpace(capacity * 1048576 - freeKib);
    usedTarget = capacity > 0 ? (capacity - freeKib / 1048576) * 100 / capacity : 0;
  } else {
    ShowFreeSpace(-1);
    ShowUsedSpace(-1);
    usedTarget = 0;
  }
  usedStep = usedTarget > usedShown ? 1 : -1;
  imgUsed->Picture.SetSize(0, 0);
  imgUsed->PictureChanged();
  tmrUsed.Enabled = true;
}

void TfrmMainForm::RefreshNvmeStatus(_HARD_DRIVE& drive) {
  // The namespace's size as the storage stack reports it, in binary GB.
  const double capacity = static_cast<double>(drive.CapacityBytes) / 1073741824.0;
  ShowCapacity(capacity > 0 ? capacity : -1);
  ShowVolumeSpace(drive, capacity);
  ShowLinkSpeed(-1);  // the PCIe link is shown by its own label
  smartAttributes.clear();

  _NVME_HEALTH health;
  if (device->NvmeHealthLog(drive.DevicePath, commandLog, health) != Result::Pass) {
    ShowTemperature(kNoTemperature);
    tmrARS.Enabled = false;
    healthShown = 100;
    imgHealth1->Visible = false;
    DrawHealthNeedle(-1);
    return;
  }
  // Red from the drive's own warning threshold where its identify page gives one.
  if (drive.Nvme.warningTemperatureKelvin != 0)
    hotCelsius = NvmeCelsius(drive.Nvme.warningTemperatureKelvin);
  // 0 K is the log's "no reading"; anything from 1 K up is one, below 0 °C too.
  ShowTemperature(health.temperatureKelvin == 0 ? kNoTemperature
                                                : NvmeCelsius(health.temperatureKelvin));
  // Percentage used may pass 100 (the drive outlived its rated endurance).
  const int remaining = std::clamp(100 - static_cast<int>(health.percentageUsed), 0, 100);
  imgHealth1->Visible = true;
  healthTarget = 100 - remaining;
  healthStep = healthTarget > healthShown ? 1 : -1;
  tmrARS.Enabled = true;
  const bool spareOrReadOnly =
      (health.criticalWarning & (NvmeWarning::SpareBelowThreshold | NvmeWarning::ReadOnly)) != 0;
  if (remaining < 20 || spareOrReadOnly) ShowMessageBox(Text(12), 12, "", "", kInformation);
}

void TfrmMainForm::RefreshDriveStatus() {
  _HARD_DRIVE* selected = SelectedDrive();
  if (!selected) return;
  const DriveCommandHold hold(*this);  // `drive` and the route point into the record
  struct TrayFollows {  // on every way out: the tray shows what this refresh read
    TfrmMainForm& form;
    ~TrayFollows() { form.RefreshTray(); }
  } trayFollows{*this};
  currentDrive = selected;
  _HARD_DRIVE& drive = *currentDrive;
  hotCelsius = kHotCelsius;
  if (drive.BusName == "NVMe" && IsSupported(drive)) {
    RefreshNvmeStatus(drive);
    return;
  }
  _COMMAND_ROUTE route = RouteForDrive(drive);
  const bool statusFamily = HasStatusFamily(drive.Identify.model);

  // Whether any command of this refresh reached the drive: one that does not open costs every
  // further command its open retries.
  bool answered = false;
  if (statusFamily) {
    double capacity = 0;
    if (device->Identify(drive.DevicePath, commandLog, route, drive.Identify) == Result::Pass) {
      answered = true;
      capacity = drive.Identify.capacityGB * kBinaryGigabytesPerDecimal;
      ShowCapacity(capacity);
    } else {
      ShowCapacity(-1);
    }
    ShowVolumeSpace(drive, capacity);
  } else {
    ShowFreeSpace(-1);
    ShowUsedSpace(-1);
    usedTarget = 0;
    usedStep = -1;
    ShowCapacity(0);
    imgUsed->Picture.SetSize(0, 0);
    imgUsed->PictureChanged();
    tmrUsed.Enabled = false;
  }

  if (!statusFamily) {
    ShowLinkSpeed(-1);
    tmrARS.Enabled = false;  // an animation of the last drive would draw the needle again
    healthShown = 100;
    imgHealth1->Visible = false;
    DrawHealthNeedle(-1);
    imgTemp1->Visible = false;
    imgTemp2->Visible = false;
    ShowTemperature(kNoTemperature);
    smartAttributes.clear();
    return;
  }

  _HARDWARE_MODEL hardware;
  if (device->GetHardwareModel(drive.DevicePath, commandLog, route, hardware) == Result::Pass)
    answered = true;

  linkSpeed = 0;
  if (!isPcie && drive.BusName != "USB") {
    uint32_t generation = 0;
    if (device->ReadSataSpeed(drive.DevicePath, commandLog, route, generation) == Result::Pass) {
      answered = true;
      linkSpeed = LinkSpeedOfGeneration(generation);
      ShowLinkSpeed(linkSpeed);
    } else if (HasLinkFallbackFamily(drive.Identify.model)) {
      linkSpeed = 6.0;
      ShowLinkSpeed(linkSpeed);
    } else {
      ShowLinkSpeed(-1);
    }
  } else {
    ShowLinkSpeed(-1);
  }

  uint32_t reserved = 0;
  const bool reservedRead =
      device->GetAvailableReservedSpace(drive.DevicePath, commandLog, route, reserved) == Result::Pass;
  answered = answered || reservedRead;

  // The attributes give the temperature and, where the reserved space fails, the wear count:
  // read once, only from a drive that answered, and used only when the read passed.
  bool attributesRead = false;
  if (answered)
    attributesRead = device->GetSmartAttributeData(drive.DevicePath, commandLog,
                                                   hardware.hardwareCode, -1, 13, smartAttributes,
                                                   route) == Result::Pass;
  if (!attributesRead) smartAttributes.clear();
  const int64_t celsius = attributesRead ? RawValueOf(FindAttribute(smartAttributes, 0xC2)) : -1;
  ShowTemperature(celsius < 0 ? kNoTemperature : static_cast<int>(celsius & 0xFF));

  auto aimNeedle = [this](int remaining) {
    imgHealth1->Visible = true;
    healthTarget = 100 - remaining;
    healthStep = healthTarget > healthShown ? 1 : -1;
    tmrARS.Enabled = true;
  };
  auto warnWhenWorn = [this](int remaining) {
    if (remaining < 20) ShowMessageBox(Text(12), 12, "", "", kInformation);
  };
  auto showNoHealth = [this] {
    tmrARS.Enabled = false;
    healthShown = 100;
    imgHealth1->Visible = false;
    DrawHealthNeedle(-1);
  };
  if (reservedRead) {
    const int remaining = static_cast<int>(reserved);
    aimNeedle(remaining);
    warnWhenWorn(remaining);
  } else if (HasAttributeHealthFamily(drive.Identify.model)) {
    // No wear count, or one the drive marks as having no value: nothing to show rather than
    // a made-up life.
    const int64_t wearCount = attributesRead ? RawValueOf(FindAttribute(smartAttributes, 0xAD)) : -1;
    if (wearCount < 0) {
      showNoHealth();
    } else {
      const int remaining = RemainingLifeFromWearCount(wearCount);
      aimNeedle(remaining);
      warnWhenWorn(remaining);
    }
  } else {
    // The grey gauge with the needle at its end: the animation draws it there again.
    aimNeedle(0);
    healthShown = 100;
    imgHealth1->Visible = false;
    DrawHealthNeedle(-1);
  }
}

void TfrmMainForm::tmrLifeTimer(TObject*) { RefreshDriveStatus(); }
