// The port and memory libraries of the simulated machine. The port library reaches the PCI
// configuration space through configuration mechanism #1: the address latched at port
// 0xCF8, the data at ports 0xCFC to 0xCFF. It works only while its driver service runs;
// without it every read gives all ones, as an absent device does.
#include "platform/os.h"
#include "platform/sim/Machine.h"
#include "platform/sim/SimModules.h"

namespace {

constexpr WORD kAddressPort = 0xCF8;
constexpr WORD kDataPort = 0xCFC;

// The drivers' service names in lower case, as the service list keys them: lower-casing a
// name at each of the PCI walk's 130,000 port accesses cost more than the access itself.
const std::string kPortService = "zntport";
const std::string kMemoryService = "memacc";

bool DriverRunning(const std::string& service) {
  auto& services = sim::Current().system.services;
  auto it = services.find(service);
  return it != services.end() && it->second.running;
}

// The configuration dword the latched address selects, or null.
uint8_t* SelectedConfig() {
  sim::SystemState& state = sim::Current().system;
  const uint32_t address = state.pciAddress;
  if (!(address & 0x80000000u)) return nullptr;
  for (auto& function : state.pci)
    if (function.bus == (address >> 16 & 0xFF) && function.device == (address >> 11 & 0x1F) &&
        function.function == (address >> 8 & 0x07))
      return function.config.data() + (address & 0xFC);
  return nullptr;
}

uint32_t PortRead(WORD port, int width) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  const uint32_t ones = width == 4 ? 0xFFFFFFFFu : (1u << (8 * width)) - 1;
  if (!DriverRunning(kPortService)) return ones;
  if (port == kAddressPort && width == 4) return sim::Current().system.pciAddress;
  uint8_t* config = SelectedConfig();
  if (!config || port < kDataPort || port + width > kDataPort + 4) return ones;
  uint32_t value = 0;
  for (int i = 0; i < width; ++i) value |= static_cast<uint32_t>(config[port - kDataPort + i]) << (8 * i);
  return value;
}

void PortWrite(WORD port, uint32_t value, int width) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  if (!DriverRunning(kPortService)) return;
  if (port == kAddressPort && width == 4) {
    sim::Current().system.pciAddress = value;
    return;
  }
  uint8_t* config = SelectedConfig();
  if (!config || port < kDataPort || port + width > kDataPort + 4) return;
  for (int i = 0; i < width; ++i) config[port - kDataPort + i] = static_cast<uint8_t>(value >> (8 * i));
  sim::Current().Log("pci", "configuration write");
}

BYTE WINAPI Inport(WORD port) { return static_cast<BYTE>(PortRead(port, 1)); }
WORD WINAPI InportW(WORD port) { return static_cast<WORD>(PortRead(port, 2)); }
DWORD WINAPI InportD(WORD port) { return PortRead(port, 4); }
void WINAPI Outport(WORD port, BYTE value) { PortWrite(port, value, 1); }
void WINAPI OutportW(WORD port, WORD value) { PortWrite(port, value, 2); }
void WINAPI OutportD(WORD port, DWORD value) { PortWrite(port, value, 4); }

BOOL WINAPI maOpenLibrary() {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  const bool running = DriverRunning(kMemoryService);
  sim::Current().Log("memacc.dll", running ? "opened" : "open failed: driver not running");
  return running ? TRUE : FALSE;
}

BOOL WINAPI maCloseLibrary() {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  sim::Current().Log("memacc.dll", "closed");
  return TRUE;
}

// Entry points the program binds but never calls: present, and loud if ever called.
DWORD WINAPI NotSimulated() {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  sim::Current().Log("driver library", "entry point not simulated was called");
  return 0;
}

}  // namespace

namespace sim {

std::vector<ExportEntry> LibraryExports(const std::string& image) {
  if (image == "ntport.dll")
    return {{"Inport", sim::Proc(&Inport)},         {"InportW", sim::Proc(&InportW)},
            {"InportD", sim::Proc(&InportD)},       {"Outport", sim::Proc(&Outport)},
            {"OutportW", sim::Proc(&OutportW)},     {"OutportD", sim::Proc(&OutportD)},
            {"GetLastState", sim::Proc(&NotSimulated)}, {"GetNTPortVersion", sim::Proc(&NotSimulated)},
            {"SetFastMode", sim::Proc(&NotSimulated)},  {"GetFastMode", sim::Proc(&NotSimulated)},
            {"GetLPTPortAddress", sim::Proc(&NotSimulated)}};
  if (image == "memacc.dll") {
    std::vector<ExportEntry> exports = {{"maOpenLibrary", sim::Proc(&maOpenLibrary)},
                                        {"maCloseLibrary", sim::Proc(&maCloseLibrary)}};
    for (const char* name : {"maPeekB", "maPeekW", "maPeekD", "maPokeB", "maPokeW", "maPokeD",
                             "maUnmapPhysicalMemory", "maMapPhysToLinear", "maGetLastState",
                             "maGetVersion", "maGetDeviceBaseAddress", "maGetPCIDeviceInfo",
                             "maAllocSystemBuffer", "maFreeSystemBuffer"})
      exports.push_back({name, sim::Proc(&NotSimulated)});
    return exports;
  }
  return {};
}

}  // namespace sim
