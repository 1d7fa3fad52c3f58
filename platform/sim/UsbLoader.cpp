// Fixture parsing of the simulated USB stack (format in UsbStack.h).
#include "platform/sim/FixtureJson.h"
#include "platform/sim/MachineParts.h"
#include "platform/sim/UsbStack.h"

namespace sim {

namespace {

// USB allows five hubs between the root hub and a device; a deeper chain is what Windows
// reports as nested too deeply, and the walks of the tree need not be ready for it.
constexpr int kMaxHubsBelowRoot = 5;

// One hub and its ports; the hubs on its ports are handed back to the caller.
void AddHub(Machine& machine, const nlohmann::json& j, std::vector<const nlohmann::json*>& below) {
  auto hub = std::make_unique<UsbHubDevice>();
  const std::string name = Get<std::string>(j, "name", "");
  if (name.empty()) throw std::runtime_error("a USB hub without a name");
  hub->id = name;
  hub->paths.push_back("\\\\.\\" + name);
  hub->nodeFails = Get<bool>(j, "fails", false);
  for (const auto& p : Array(j, "ports")) {
    UsbPortState port;
    port.driverKey = Get<std::string>(p, "driverKey", "");
    if (const nlohmann::json* h = Object(p, "hub")) {
      port.hubName = Get<std::string>(*h, "name", "");
      below.push_back(h);
    }
    const bool attached = !port.driverKey.empty() || !port.hubName.empty();
    port.status = Get<uint32_t>(p, "status", attached ? 1 : 0);
    port.queryFails = Get<bool>(p, "fails", false);
    port.configurationValue = Get<uint8_t>(p, "config", 1);
    port.vendorId = Get<uint16_t>(p, "vid", 0);
    port.productId = Get<uint16_t>(p, "pid", 0);
    port.manufacturer = Get<std::string>(p, "manufacturer", "");
    port.product = Get<std::string>(p, "product", "");
    port.serial = Get<std::string>(p, "serial", "");
    hub->ports.push_back(port);
  }
  machine.devices.push_back(std::move(hub));
}

// A root hub and the chain of hubs below it, tier by tier.
void AddHubTree(Machine& machine, const nlohmann::json& rootHub) {
  std::vector<const nlohmann::json*> tier{&rootHub};
  for (int depth = 0; !tier.empty(); ++depth) {
    if (depth > kMaxHubsBelowRoot)
      throw std::runtime_error("USB hubs nested deeper than " +
                               std::to_string(kMaxHubsBelowRoot) + " below the root hub");
    std::vector<const nlohmann::json*> below;
    for (const nlohmann::json* hub : tier) AddHub(machine, *hub, below);
    tier = std::move(below);
  }
}

}  // namespace

void ParseUsbStack(const nlohmann::json& root, Machine& machine) {
  const nlohmann::json* usb = Object(root, "usb");
  if (!usb) return;
  for (const auto& c : Array(*usb, "controllers")) {
    auto hcd = std::make_unique<UsbHostControllerDevice>();
    const int number = Get<uint8_t>(c, "hcd", 0);
    hcd->id = "HCD" + std::to_string(number);
    hcd->paths.push_back("\\\\.\\HCD" + std::to_string(number));
    hcd->driverKey = Get<std::string>(c, "driverKey", "");
    if (const nlohmann::json* r = Object(c, "rootHub")) {
      hcd->rootHubName = Get<std::string>(*r, "name", "");
      AddHubTree(machine, *r);
    }
    machine.devices.push_back(std::move(hcd));
  }
}

}  // namespace sim
