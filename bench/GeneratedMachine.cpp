/*
 * Builds one fixture JSON text by string concatenation: a disk list, volumes, a device tree and a
 * USB topology. As the disks are walked, SATA disks collect into controllerChildren, and closeAhci
 * turns each eight of them into a controller node. USB disks become USBSTOR nodes, linked to their
 * hub ports by driver keys: 1000 plus their USB index. The hubs and host controllers are written
 * afterwards from usbCount.
 */
#include "bench/GeneratedMachine.h"

#include <cstdio>

namespace {

const char kUsbClass[] = "{36fc9e60-c465-11cf-8056-444553540000}";
const char kHubInterface[] = "{f18a0e88-c30c-11d0-8815-00a0c906bed8}";

// Doubles each backslash and copies other characters as they are: \\.\PhysicalDrive0 becomes
// "\\\\.\\PhysicalDrive0" with the quotes around it.
std::string Quote(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) quoted += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return quoted + "\"";
}

// 32 bytes is enough for any int in these formats.
std::string Number(int n, const char* format) {
  char text[32];
  std::snprintf(text, sizeof text, format, n);
  return text;
}

}  // namespace

std::string GeneratedMachine(int disks) {
  std::string diskList, volumes, ahci, usbNodes, usbControllers;
  int sataCount = 0, usbCount = 0;
  std::string controllerChildren;
  // Turns the collected children into controller number `controller` and empties them. With none
  // collected it adds nothing, so the final call after an exact multiple of eight SATA disks
  // writes no empty controller.
  auto closeAhci = [&](int controller) {
    if (controllerChildren.empty()) return;
    if (!ahci.empty()) ahci += ",";
    ahci += "{\"id\": " + Quote("PCI\\VEN_8086&DEV_A102\\3&1&0&" + Number(controller, "%02X")) +
            ", \"class\": \"HDC\", \"service\": \"storahci\", \"busNumber\": " +
            std::to_string(controller) + ", \"scsiPort\": " + std::to_string(controller) +
            ", \"children\": [" + controllerChildren + "]}";
    controllerChildren.clear();
  };
  for (int i = 0; i < disks; ++i) {
    // Disks 3, 7, 11 and so on are USB; the rest are SATA.
    const bool usb = i % 4 == 3;
    const std::string id = "d" + std::to_string(i);
    const std::string model = (i % 2 ? "QUORVAN ZR-256T3A " : "Halon 512GB ") + std::to_string(i);
    if (!diskList.empty()) diskList += ",";
    // A SATA disk's SCSI port is its controller (sataCount / 8) and its target its slot (sataCount
    // % 8), counted before the increment below. For disk 9, the eighth SATA disk, that is port 0,
    // target 7. Every USB disk gets port 100, target 0.
    diskList += "{\"id\": \"" + id + "\", \"paths\": [" + Quote("\\\\.\\PhysicalDrive" + std::to_string(i)) +
                "], \"bus\": \"" + (usb ? "USB" : "SATA") + "\", \"routes\": [\"" +
                (usb ? "scsi_sat" : "ata") + "\"], \"identify\": {\"model\": \"" + model +
                "\", \"serial\": \"S" + std::to_string(i) +
                "\", \"firmware\": \"T3A0C12\", \"max48\": 500118192}, \"storage\": {\"scsiAddress\": {\"port\": " +
                std::to_string(usb ? 100 : sataCount / 8) + ", \"target\": " +
                std::to_string(usb ? 0 : sataCount % 8) + "}}}";
    // Only the first twenty disks get a volume, lettered from C: disk 0 is C:, disk 19 is V:.
    if (i < 20) {
      if (!volumes.empty()) volumes += ",";
      volumes += "{\"root\": \"" + std::string(1, static_cast<char>('C' + i)) +
                 ":\\\\\", \"disk\": \"" + id + "\"}";
    }
    if (!usb) {
      if (!controllerChildren.empty()) controllerChildren += ",";
      controllerChildren += "{\"id\": " + Quote("SCSI\\Disk&Ven_ATA&Prod_" + id + "\\4&1&0&" +
                                                Number(sataCount, "%06d")) +
                            ", \"disk\": \"" + id + "\", \"friendlyName\": \"" + model +
                            "\", \"uiNumber\": " + std::to_string(sataCount % 8) + "}";
      // The eighth disk of a controller closes it: at sataCount 8 controller 0, at 16 controller
      // 1.
      if (++sataCount % 8 == 0) closeAhci(sataCount / 8 - 1);
    } else {
      // The same key is written on the matching hub port below (1000 + n), which ties each
      // enclosure's port to its USB node.
      const std::string key = std::string(kUsbClass) + "\\" + Number(1000 + usbCount, "%04d");
      if (!usbNodes.empty()) usbNodes += ",";
      usbNodes += "{\"id\": " + Quote("USB\\VID_174C&PID_55AA\\" + id) +
                  ", \"class\": \"USB\", \"service\": \"USBSTOR\", \"description\": \"USB Mass Storage Device\", \"driver\": " +
                  Quote(key) + ", \"children\": [{\"id\": " +
                  Quote("USBSTOR\\Disk&Ven_QUORVAN&Prod_" + id + "\\" + id + "&0") +
                  ", \"disk\": \"" + id + "\", \"friendlyName\": \"" + model + " USB Device\"}]}";
      ++usbCount;
    }
  }
  closeAhci(sataCount / 8);

  // USB: 16 enclosures per host controller, four external hubs of four ports each.
  for (int first = 0, hcd = 0; first < usbCount; first += 16, ++hcd) {
    std::string hubs;
    for (int hub = 0; hub < 4; ++hub) {
      std::string ports;
      for (int port = 0; port < 4; ++port) {
        const int n = first + hub * 4 + port;
        if (!ports.empty()) ports += ",";
        ports += n < usbCount ? "{\"driverKey\": " +
                                    Quote(std::string(kUsbClass) + "\\" + Number(1000 + n, "%04d")) +
                                    ", \"product\": \"Enclosure\"}"
                              : "{}";
      }
      if (!hubs.empty()) hubs += ",";
      // Hub keys start at 500 (500 + hcd * 4 + hub), host controller keys at hcd itself.
      hubs += "{\"driverKey\": " + Quote(std::string(kUsbClass) + "\\" + Number(500 + hcd * 4 + hub, "%04d")) +
              ", \"hub\": {\"name\": " +
              Quote("USB#HUB#" + std::to_string(hcd) + "&" + std::to_string(hub) + "#" + kHubInterface) +
              ", \"ports\": [" + ports + "]}}";
    }
    if (!usbControllers.empty()) usbControllers += ",";
    usbControllers += "{\"hcd\": " + std::to_string(hcd) + ", \"driverKey\": " +
                      Quote(std::string(kUsbClass) + "\\" + Number(hcd, "%04d")) +
                      ", \"rootHub\": {\"name\": " +
                      Quote("USB#ROOT_HUB#" + std::to_string(hcd) + "#" + kHubInterface) +
                      ", \"ports\": [" + hubs + "]}}";
  }
  // With no disk at all, one remote volume stands in so the list has an entry.
  if (volumes.empty()) volumes = "{\"root\": \"Z:\\\\\", \"type\": \"remote\"}";
  std::string tree = ahci;
  if (!usbNodes.empty()) {
    if (!tree.empty()) tree += ",";
    // All USB disk nodes hang under one USB controller node in the device tree.
    tree += "{\"id\": \"PCI\\\\VEN_8086&DEV_A12F\\\\3&1&0&A0\", \"class\": \"USB\", \"service\": \"USBXHCI\", \"children\": [" +
            usbNodes + "]}";
  }
  return "{\"os\": {\"platform\": 2, \"major\": 10, \"minor\": 0, \"build\": 19045, \"productType\": 1}, "
         "\"disks\": [" + diskList + "], \"volumes\": [" + volumes + "], \"deviceTree\": [" + tree +
         "], \"usb\": {\"controllers\": [" + usbControllers + "]}}";
}
