// Storage controllers on the PCI bus and the PCIe link of a drive, read through
// configuration mechanism #1 with the port library.
#include <cstdio>
#include <cstring>

#include "app/MainForm.h"

using namespace ui;

namespace {

constexpr uint16_t kAddressPort = 0xCF8;
constexpr uint16_t kDataPort = 0xCFC;
// A capability list holds at most 48 entries: 192 bytes after the header, 4 bytes each.
constexpr int kMaxCapabilities = 48;

// The offset of the capability a list pointer names, or 0 where the list ends: 0 and 0xFF
// (what a function that vanished reads) end it, and so does a pointer into the header, so
// that an entry and its next pointer always lie inside the 256-byte image. The low two bits
// are reserved.
uint8_t NextCapability(uint8_t pointer) {
  if (pointer == 0xFF) return 0;
  pointer &= 0xFC;
  return pointer < 0x40 ? 0 : pointer;
}

uint16_t Word(const uint8_t* bytes, int offset) { return bytes[offset] | bytes[offset + 1] << 8; }

// The list entry of a mass-storage controller, or "" for other functions.
std::string ControllerEntry(const pci_cfg& cfg) {
  const uint8_t programming = cfg.header[9], subclass = cfg.header[10], baseClass = cfg.header[11];
  if (baseClass != 0x01) return "";
  const char* kind = nullptr;
  if (subclass == 0x06 && programming == 0x01) kind = "AHCI";
  else if (subclass == 0x04) kind = "RAID";
  else if (subclass == 0x01 || subclass == 0x05 || subclass == 0x06) kind = "ATA";
  else return "";
  char text[80];
  std::snprintf(text, sizeof(text), "BUS %02X DEV %02X FUNC %02X - %04X:%04X (%s)", cfg.bus,
                cfg.device, cfg.function, Word(cfg.header, 0), Word(cfg.header, 2), kind);
  return text;
}

}  // namespace

bool FindPcieLink(const uint8_t config[256], int& speed, int& width) {
  speed = width = 0;
  uint8_t p = NextCapability(config[0x34]);
  for (int step = 0; p != 0 && step < kMaxCapabilities; ++step) {
    if (config[p] == 0x10) {
      if (p > 256 - 0x14) return false;  // Link Status would lie beyond the image
      const uint16_t link = Word(config, p + 0x12);
      speed = link & 0xF;
      width = (link >> 4) & 0x3F;
      return true;
    }
    p = NextCapability(config[p + 1]);
  }
  return false;
}

uint32_t TfrmMainForm::ReadPciDword(uint8_t bus, uint8_t device, uint8_t function,
                                    uint8_t offset) {
  const uint32_t address = 0x80000000u | bus << 16 | (device & 0x1F) << 11 |
                           (function & 7) << 8 | (offset & 0xFC);
  myIo->WritePort32(kAddressPort, address);
  return myIo->ReadPort32(kDataPort);
}

void TfrmMainForm::ReadPciConfigSpace(uint8_t bus, uint8_t device, uint8_t function, int count,
                                      uint8_t* buffer) {
  for (int i = 0; i < count / 4; ++i) {
    const uint32_t value = ReadPciDword(bus, device, function, static_cast<uint8_t>(4 * i));
    std::memcpy(buffer + 4 * i, &value, 4);
  }
}

bool TfrmMainForm::ReadPciFunction(uint8_t bus, uint8_t device, uint8_t function, pci_cfg& cfg) {
  cfg = pci_cfg();
  // The IDs first: nearly all of the 65,536 slots are empty, and an empty one needs no more.
  const uint32_t ids = ReadPciDword(bus, device, function, 0);
  if ((ids & 0xFFFF) == 0xFFFF) return false;
  std::memcpy(cfg.header, &ids, 4);
  for (int i = 1; i < 4; ++i) {
    const uint32_t value = ReadPciDword(bus, device, function, static_cast<uint8_t>(4 * i));
    std::memcpy(cfg.header + 4 * i, &value, 4);
  }
  cfg.bus = bus;
  cfg.device = device;
  cfg.function = function;
  const uint8_t type = cfg.header[14] & 0x7F;
  const int bars = type == 0 ? 6 : type == 1 ? 2 : type == 2 ? 1 : 0;
  for (int i = 0; i < bars; ++i) {
    const uint32_t value = ReadPciDword(bus, device, function, static_cast<uint8_t>(0x10 + 4 * i));
    if (value == 0xFFFFFFFFu) {
      cfg.barKind[i] = 1;
      continue;
    }
    cfg.barKind[i] = value & 1;
    cfg.barBase[i] = value & (value & 1 ? ~3u : ~15u);
  }
  if (type == 0 || type == 2) {
    const uint32_t interrupt = ReadPciDword(bus, device, function, 0x3C);
    cfg.interruptLine = (interrupt >> 8 & 0xFF) ? interrupt & 0xFF : 0;
    const uint32_t subsystem = ReadPciDword(bus, device, function, 0x2C);
    cfg.subsystemVendorId = subsystem & 0xFFFF;
    cfg.subsystemId = subsystem >> 16;
  }
  return true;
}

void TfrmMainForm::ScanControllers() {
  pciFunctions.clear();
  cboPci->Clear();
  if (!myIo || !myIo->portReady) return;  // every read would give 0: 65,536 empty slots
  for (int bus = 0; bus <= 255; ++bus)
    for (int device = 0; device <= 31; ++device)
      for (int function = 0; function <= 7; ++function) {
        pci_cfg cfg;
        if (!ReadPciFunction(static_cast<uint8_t>(bus), static_cast<uint8_t>(device),
                             static_cast<uint8_t>(function), cfg))
          continue;
        const std::string entry = ControllerEntry(cfg);
        if (entry.empty()) continue;
        cboPci->AddItem(entry);
        pciFunctions.push_back(cfg);
      }
  if (cboPci->Count() > 0) cboPci->SetItemIndex(0);
}

std::string TfrmMainForm::PcieLinkText(int bus) {
  auto text = [](int speed, int width) {
    return "Gen" + std::to_string(speed) + "x" + std::to_string(width);
  };
  int speed = 0, width = 0;
  for (const pci_cfg& cfg : pciFunctions) {
    if (cfg.bus != bus) continue;
    uint8_t config[256];
    ReadPciConfigSpace(cfg.bus, cfg.device, cfg.function, sizeof(config), config);
    if (FindPcieLink(config, speed, width)) return text(speed, width);
  }
  // Without the port driver (never shipped for the real machine) Windows may still know the
  // link itself.
  if (FindPcieLinkInDeviceProperties(bus, speed, width)) return text(speed, width);
  return "---";
}
