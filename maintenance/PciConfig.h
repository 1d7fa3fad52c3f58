// One PCI function as read from its configuration space, and the PCI Express link found in
// a configuration image or in the device properties Windows keeps.
#pragma once

#include <cstdint>

struct pci_cfg {
  uint8_t header[16] = {};  // configuration bytes 0 to 15
  uint8_t bus = 0;
  uint8_t device = 0;
  uint8_t function = 0;
  uint8_t interruptLine = 0;
  uint32_t barBase[6] = {};
  uint32_t barSize[6] = {};  // never probed: sizing writes the BARs of a device in use
  uint8_t barKind[6] = {};   // 1 for I/O, 0 for memory
  uint16_t subsystemVendorId = 0;
  uint16_t subsystemId = 0;
};

// Walks the capability list of a 256-byte configuration image to the PCI Express
// capability and reads its Link Status: speed (1 = 2.5 GT/s, 2 = 5, 3 = 8) and negotiated
// width. At most 48 capabilities are visited, so a list that loops ends as not found, and
// a pointer of 0xFF (a function that vanished reads all ones) or into the header ends the
// list: the walk never reads outside the image.
bool FindPcieLink(const uint8_t config[256], int& speed, int& width);

// The link Windows 8 and later keep among the device properties of the first PCI storage
// controller on `bus` (in the device tree's order) that has both link properties as
// DEVPROP_TYPE_UINT32 values within the Link Status fields. Needs no port driver.
bool FindPcieLinkInDeviceProperties(int bus, int& speed, int& width);
