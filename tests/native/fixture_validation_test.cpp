// The simulated machine refuses a broken fixture as it loads, with an error that names the
// member and the disk, instead of silently simulating something else.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "SimFixture.h"

namespace {

// Builds a machine with one disk "d0" at PhysicalDrive0 and pastes members in after a comma.
// members must therefore hold at least one complete JSON member.
std::string OneDisk(const std::string& members) {
  return R"({"disks": [{"id": "d0", "paths": ["\\\\.\\PhysicalDrive0"], )" + members + "}]}";
}

// `levels` device nodes, each the only child of the one before.
std::string DeepTree(int levels) {
  std::string tree;
  for (int i = 0; i < levels; ++i) tree += R"({"id": "N\\)" + std::to_string(i) + R"(", "children": [)";
  for (int i = 0; i < levels; ++i) tree += "]}";
  return R"({"deviceTree": [)" + tree + "]}";
}

// A root hub with `hubs` hubs chained below it.
std::string HubChain(int hubs) {
  // Each hub opens a hub object and a ports array, and the second loop closes them in the same
  // count. HubChain(5) is accepted and HubChain(6) is refused.
  std::string chain = R"({"name": "ROOT", "ports": [)";
  for (int i = 0; i < hubs; ++i) chain += R"({"hub": {"name": "HUB)" + std::to_string(i) + R"(", "ports": [)";
  for (int i = 0; i < hubs; ++i) chain += "]}}";
  return R"({"usb": {"controllers": [{"hcd": 0, "rootHub": )" + chain + "]}}]}}";
}

TEST(FixtureValidation, RefusesWhatItWouldMisread) {
  struct Case {
    const char* label;
    std::string json;
    std::vector<std::string> parts;  // each must appear in the error
  };
  // Numbers in errors appear in decimal: the capability at 0x10 must be reported as 16, and the
  // one at 0xF0 as 240.
  const Case cases[] = {
      {"top-level array", "[]", {"not a JSON object", "array"}},
      {"top-level null", "null", {"not a JSON object"}},
      {"faults not an array", OneDisk(R"("faults": 5)"), {"disk \"d0\"", "\"faults\"", "array"}},
      {"identify not an object", OneDisk(R"("identify": 5)"), {"disk \"d0\"", "\"identify\""}},
      {"ports not an array",
       R"({"usb": {"controllers": [{"hcd": 0, "rootHub": {"name": "R", "ports": 5}}]}})",
       {"\"ports\"", "array"}},
      {"rotation rate above 16 bits", OneDisk(R"("identify": {"rotationRate": 70000})"),
       {"disk \"d0\"", "\"rotationRate\"", "70000", "too large"}},
      {"28-bit maximum above 32 bits", OneDisk(R"("identify": {"max28": "0x100000000"})"),
       {"disk \"d0\"", "\"max28\""}},
      {"attribute id above 8 bits", OneDisk(R"("smart": {"attributes": [{"id": "0x1FF"}]})"),
       {"disk \"d0\"", "\"id\"", "too large"}},
      {"text that is not a number", OneDisk(R"("identify": {"max48": "abc"})"),
       {"disk \"d0\"", "\"max48\"", "\"abc\" is not a number"}},
      {"negative number", OneDisk(R"("identify": {"max48": -5})"), {"\"max48\"", "negative"}},
      {"text where a flag belongs", OneDisk(R"("trim": "yes")"), {"disk \"d0\"", "\"trim\""}},
      {"stall beyond the clock", OneDisk(R"("faults": [{"kind": "stall", "seconds": 1e300}])"),
       {"disk \"d0\"", "\"seconds\""}},
      {"negative stall", OneDisk(R"("faults": [{"kind": "stall", "seconds": -1}])"),
       {"disk \"d0\"", "\"seconds\""}},
      {"negative real-time stall", OneDisk(R"("faults": [{"kind": "stall", "realSeconds": -1}])"),
       {"disk \"d0\"", "\"realSeconds\""}},
      {"real time on a fault that is no stall",
       OneDisk(R"("faults": [{"kind": "error", "realSeconds": 2}])"),
       {"disk \"d0\"", "\"realSeconds\"", "\"stall\""}},
      {"erase time beyond the clock", OneDisk(R"("security": {"eraseSeconds": 1e300})"),
       {"disk \"d0\"", "\"eraseSeconds\""}},
      {"fault that does nothing at its site",
       OneDisk(R"("faults": [{"site": "open", "kind": "replace"}])"),
       {"disk \"d0\"", "\"replace\"", "\"open\""}},
      {"command code above 8 bits", OneDisk(R"("faults": [{"command": 300}])"),
       {"\"command\""}},
      {"capability inside the PCI header",
       R"({"pci": [{"bus": 3, "capabilities": [{"at": "0x10", "id": 1}]}]})",
       {"\"capabilities\"", "16"}},
      {"PCI Express capability whose link status lies beyond the space",
       R"({"pci": [{"bus": 3, "capabilities": [{"at": "0xF0", "id": "0x10"}]}]})",
       {"\"capabilities\"", "240"}},
      {"device tree thousands deep", DeepTree(5000), {"deeper than 64 levels"}},
      {"hub chain deeper than USB allows", HubChain(6), {"nested deeper than 5"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // LoadError returns the loader's error text, or "(accepted)" when the fixture loads, as the
    // next test relies on.
    const std::string error = test::LoadError(c.json);
    for (const auto& part : c.parts) EXPECT_NE(error.find(part), std::string::npos) << error;
  }
}

TEST(FixtureValidation, TakesWhatFitsItsField) {
  // Each field's largest fitting value loads: rotationRate 65535 (70000 is refused), max28
  // 0xFFFFFFFF (0x100000000 is refused), attribute id 0xFF (0x1FF is refused) and command 255 (300
  // is refused). A stall of 0 seconds and the deepest allowed tree and hub chain also load.
  const std::string cases[] = {
      OneDisk(R"("identify": {"rotationRate": 65535, "max28": "0xFFFFFFFF"})"),
      OneDisk(R"("smart": {"attributes": [{"id": "0xFF"}]}, "faults": [{"command": 255}])"),
      OneDisk(R"("faults": [{"kind": "stall", "seconds": 0}, {"site": "ioctl", "kind": "unplug"}])"),
      DeepTree(64),
      HubChain(5),
  };
  for (const auto& json : cases) EXPECT_EQ(test::LoadError(json), "(accepted)") << json.substr(0, 80);
}

// A throw at the command site raises from the driver, as at the other sites: the route
// sees a failed call.
TEST(FixtureValidation, ThrowAtTheCommandSiteRaises) {
  auto& machine = test::UseOneDisk(
      R"("identify": {"model": "X"}, "faults": [{"kind": "throw", "command": "0xEC", "error": 31}])");
  DiskDevice device;
  CommandLog log;
  auto route = test::SataRoute();
  test::OpenDrive drive;
  // The identify call returns failure code 39. The fixture's error 31 shows in the logged message,
  // and the empty receive log shows the throw struck before the drive took the command.
  EXPECT_EQ(device.ATA(drive.handle, log, route, 0xEC, 0, 0, 0, 0, 0, 0, 512, 0), 39);
  EXPECT_EQ(log.back().message,
            "Error Code : <31> -- A device attached to the system is not functioning.");
  EXPECT_TRUE(machine.Disk("d0")->drive.received.empty());
}

#ifndef _WIN32
// Only off Windows, where /dev/zero exists.
TEST(FixtureValidation, EndlessFileIsRefused) {
  try {
    // /dev/zero never reaches end of file, so only the loader's size limit ends the read. The
    // error must mention that limit.
    sim::LoadMachine("/dev/zero");
    FAIL() << "accepted";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("larger than"), std::string::npos) << e.what();
  }
}
#endif

}  // namespace
