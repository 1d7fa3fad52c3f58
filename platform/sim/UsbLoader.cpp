// Fixture parsing of the simulated USB stack (format in UsbStack.h).
#include "platform/sim/FixtureJson.h"
#include "platform/sim/MachineParts.h"
#include "platform/sim/UsbStack.h"

namespace sim {

namespace {

void AddHub(Machine& machine, const nlohmann::json& j) {
  auto hub = std::make_unique<UsbHubDevice>();
  const std::string name = j.at("name").get<std::string>();
  hub->id = name;
  hub->paths.push_back("\\\\.\\" + name);
  hub->nodeFails = Get<bool>(j, "fails", false);
  std::vector<nlohmann::json> below;
  if (auto ports = j.find("ports"); ports != j.end())
    for (const auto& p : *ports) {
      UsbPortSpec port;
      port.driverKey = Get<std::string>(p, "driverKey", "");
      if (auto h = p.find("hub"); h != p.end()) {
        port.hubName = h->at("name").get<std::string>();
        below.push_back(*h);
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
  for (const auto& h : below) AddHub(machine, h);
}

}  // namespace

void ParseUsbStack(const nlohmann::json& root, Machine& machine) {
  auto usb = root.find("usb");
  if (usb == root.end()) return;
  for (const auto& c : usb->value("controllers", nlohmann::json::array())) {
    auto hcd = std::make_unique<UsbHostControllerDevice>();
    const int number = Get<int>(c, "hcd", 0);
    hcd->id = "HCD" + std::to_string(number);
    hcd->paths.push_back("\\\\.\\HCD" + std::to_string(number));
    hcd->driverKey = Get<std::string>(c, "driverKey", "");
    if (auto r = c.find("rootHub"); r != c.end()) {
      hcd->rootHubName = r->at("name").get<std::string>();
      AddHub(machine, *r);
    }
    machine.devices.push_back(std::move(hcd));
  }
}

}  // namespace sim
