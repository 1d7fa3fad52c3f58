// The drive scan over a small machine whose outside bytes come from the input: the bus
// type and the whole device descriptor each disk's driver reports (its text offsets
// included), the format and bytes of device-tree properties, the USB configuration
// descriptor, and the identify data.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <iterator>
#include <string>
#include <vector>

#include "disklib/discovery/DiskEnumerator.h"
#include "platform/sim/Machine.h"
#include "platform/sim/UsbStack.h"

namespace {

// A SATA disk on an IDE channel and a USB disk behind a mass-storage device on a root hub
// port, each with a volume.
const char kMachine[] = R"({
  "disks": [
    {"id": "sata", "paths": ["\\\\.\\PhysicalDrive0"], "bus": "SATA",
     "identify": {"model": "QUORVAN ZR-256T3A", "serial": "QV1", "max48": 500118192}},
    {"id": "usb", "paths": ["\\\\.\\PhysicalDrive1"], "bus": "USB", "routes": ["scsi_sat"],
     "identify": {"model": "QUORVAN ZR-128T3R", "serial": "QV2", "max48": 250069680}}],
  "volumes": [{"root": "C:\\", "disk": "sata", "totalBytes": 1000000, "freeBytes": 1000},
              {"root": "D:\\", "disk": "usb", "totalBytes": 1000000, "freeBytes": 1000}],
  "deviceTree": [
    {"id": "PCI\\VEN_8086&DEV_2922\\3&1", "class": "HDC", "service": "storahci", "children": [
      {"id": "PCIIDE\\IDECHANNEL\\4&1&0&0", "class": "HDC", "service": "atapi", "uiNumber": 0,
       "address": 0, "io": [{"base": "0x1F0", "end": "0x1F7"}, {"base": "0x3F6", "end": "0x3F6"}],
       "children": [{"id": "IDE\\DiskQUORVAN\\5&1&0&0.0.0", "disk": "sata", "uiNumber": 0}]}]},
    {"id": "PCI\\VEN_8086&DEV_A12F\\3&2", "class": "USB", "service": "USBXHCI",
     "driver": "{36fc9e60-c465-11cf-8056-444553540000}\\0000", "children": [
      {"id": "USB\\ROOT_HUB30\\4&2", "class": "USB", "service": "USBHUB3",
       "driver": "{36fc9e60-c465-11cf-8056-444553540000}\\0001", "children": [
        {"id": "USB\\VID_0001&PID_0001\\X", "class": "USB", "service": "USBSTOR",
         "driver": "{36fc9e60-c465-11cf-8056-444553540000}\\0010", "children": [
          {"id": "USBSTOR\\Disk&Ven_Q\\x&0", "disk": "usb"}]}]}]}],
  "usb": {"controllers": [{"hcd": 0, "driverKey": "{36fc9e60-c465-11cf-8056-444553540000}\\0000",
    "rootHub": {"name": "ROOT", "ports": [
      {"driverKey": "{36fc9e60-c465-11cf-8056-444553540000}\\0010", "vid": 1, "pid": 1,
       "product": "Enclosure"}]}}]}
})";

// The properties the scan reads, by CM_DRP_ code.
const uint32_t kProperties[] = {CM_DRP_SERVICE,  CM_DRP_CLASS,      CM_DRP_CLASSGUID,
                                CM_DRP_DRIVER,   CM_DRP_UI_NUMBER,  CM_DRP_ADDRESS,
                                CM_DRP_MFG,      CM_DRP_FRIENDLYNAME, CM_DRP_ENUMERATOR_NAME,
                                CM_DRP_HARDWAREID, CM_DRP_BUSNUMBER, CM_DRP_LOCATION_INFORMATION};
const uint32_t kTypes[] = {REG_SZ, REG_MULTI_SZ, REG_DWORD, REG_BINARY};

// The machine is parsed once. Each input changes a few of its parts and puts them back
// before it returns, so that the run measures the scan rather than the fixture parser or
// copies of the whole machine.
class Session {
 public:
  static Session& Get() {
    static Session* session = new Session;  // kept to the end: the machine is current
    return *session;
  }

  void Apply(FuzzedDataProvider& input) {
    for (size_t k = 0; k < std::size(disks_); ++k) {
      sim::DiskDeviceModel& disk = *disks_[k];
      if (input.ConsumeBool()) {
        disk.storage.descriptorRaw =
            input.ConsumeBytes<uint8_t>(input.ConsumeIntegral<uint8_t>());
      } else {
        disk.storage.busType = input.ConsumeIntegral<uint8_t>();
      }
      if (input.ConsumeBool()) {
        const std::vector<uint8_t> identify = input.ConsumeBytes<uint8_t>(512);
        std::copy(identify.begin(), identify.end(), disk.drive.identify.begin());
      }
    }
    std::vector<sim::DevNode>& nodes = machine_.tree.nodes;
    for (int k = input.ConsumeIntegralInRange(0, 4); k > 0; --k) {
      const size_t index = input.ConsumeIntegralInRange<size_t>(0, nodes.size() - 1);
      touched_.push_back(index);
      const uint32_t code = input.PickValueInArray(kProperties);
      const uint32_t type = input.PickValueInArray(kTypes);
      const uint8_t length = input.ConsumeIntegral<uint8_t>();
      nodes[index].properties[code] = {type, input.ConsumeBytes<uint8_t>(length)};
    }
    hub_->ports[0].configurationRaw = input.ConsumeRemainingBytes<uint8_t>();
  }

  void Restore() {
    for (size_t k = 0; k < std::size(disks_); ++k) {
      disks_[k]->storage = storage_[k];
      disks_[k]->drive.identify = identify_[k];
      disks_[k]->drive.received.clear();
    }
    for (size_t index : touched_) machine_.tree.nodes[index] = nodes_[index];
    touched_.clear();
    hub_->ports[0].configurationRaw = {};
    machine_.journal.clear();
  }

 private:
  Session() : machine_((sim::SetCurrent(sim::ParseMachine(kMachine)), sim::Current())) {
    disks_[0] = machine_.Disk("sata");
    disks_[1] = machine_.Disk("usb");
    for (size_t k = 0; k < std::size(disks_); ++k) {
      storage_[k] = disks_[k]->storage;
      identify_[k] = disks_[k]->drive.identify;
    }
    nodes_ = machine_.tree.nodes;
    int hubs = 0;
    for (auto& device : machine_.devices) {
      if (auto* hub = dynamic_cast<sim::UsbHubDevice*>(device.get())) {
        hub_ = hub;
        ++hubs;
      }
    }
    if (hubs != 1) __builtin_trap();  // the input's descriptor goes to the root hub's port
    // Room once for what a scan records, so that no input grows it and keeps the growth.
    touched_.reserve(4);
    for (sim::DiskDeviceModel* disk : disks_) disk->drive.received.reserve(256);
    machine_.journal.reserve(256);
  }

  sim::Machine& machine_;
  sim::DiskDeviceModel* disks_[2] = {};
  sim::StorageIdentity storage_[2];
  std::array<uint8_t, 512> identify_[2] = {};
  std::vector<sim::DevNode> nodes_;
  sim::UsbHubDevice* hub_ = nullptr;  // the root hub
  std::vector<size_t> touched_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Session& session = Session::Get();
  FuzzedDataProvider input(data, size);
  session.Apply(input);
  // One enumerator for all inputs, as the window keeps one and rescans (a new one per
  // input would clear four 256 KiB command buffers each time).
  static DiskEnumerator enumerator;
  enumerator.DisableFirmwareFilter();
  std::vector<_HARD_DRIVE> drives;
  enumerator.Scan(drives);
  if (drives.size() > 2) __builtin_trap();
  // The enumerator keeps its results until the next scan replaces them. Dropping them here
  // frees what this input allocated within its own run: libFuzzer runs an input a second
  // time when it ends with more allocations than frees, looking for a leak.
  enumerator.RootNode = _DEVICE_NODE();
  enumerator.Drives = {};
  enumerator.UsbDevices = {};
  enumerator.UsbPortPaths = {};
  enumerator.ForgetVolumes();
  enumerator.ScanLog = {};
  session.Restore();
  return 0;
}
