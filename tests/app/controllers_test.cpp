// Storage controllers on the simulated PCI bus and the PCIe link of a drive.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <utility>

#include "disklib/system/TMemAcc.h"
#include "disklib/system/TNtPort.h"
#include "maintenance/PciConfig.h"
#include "platform/sim/Machine.h"
#include "tests/app/AppTest.h"

using apptest::AppTest;
using nlohmann::json;

namespace {

using Config = std::array<uint8_t, 256>;

// A configuration image: class code, and a capability list of (offset, id) entries in list
// order, the PCI Express one with `linkStatus`.
Config MakeConfig(uint16_t vendor, uint16_t device, uint32_t classCode,
                  const std::vector<std::pair<uint8_t, uint8_t>>& capabilities,
                  uint16_t linkStatus = 0) {
  Config c{};
  c[0] = vendor & 0xFF, c[1] = vendor >> 8, c[2] = device & 0xFF, c[3] = device >> 8;
  c[9] = classCode & 0xFF, c[10] = classCode >> 8 & 0xFF, c[11] = classCode >> 16 & 0xFF;
  if (!capabilities.empty()) c[0x34] = capabilities[0].first;
  for (size_t i = 0; i < capabilities.size(); ++i) {
    const uint8_t at = capabilities[i].first;
    c[at] = capabilities[i].second;
    c[at + 1] = i + 1 < capabilities.size() ? capabilities[i + 1].first : 0;
    if (c[at] == 0x10) c[at + 0x12] = linkStatus & 0xFF, c[at + 0x13] = linkStatus >> 8;
  }
  return c;
}

std::string Hex(const Config& c) {
  std::string text;
  char byte[4];
  for (uint8_t b : c) std::snprintf(byte, sizeof(byte), "%02x", b), text += byte;
  return text;
}

json Function(int bus, int device, int function, const Config& config) {
  return {{"bus", bus}, {"device", device}, {"function", function}, {"config", Hex(config)}};
}

// The demo PC with these PCI functions.
std::string DemoWithPci(const json& functions) {
  return apptest::DemoWith([&](json& machine) { machine["pci"] = functions; });
}

class ControllersTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    TNtPort::installState = 0;  // each window installs the port library on its own machine
    TMemAcc::installState = 0;
  }
  void TearDown() override {
    AppTest::TearDown();
    TNtPort::installState = 0;
    TMemAcc::installState = 0;
  }
};

}  // namespace

TEST(FindPcieLinkTest, LinkFromTheCapabilityList) {
  struct Case {
    const char* name;
    Config config;
    bool found;
    int speed, width;
  };
  Config looping = MakeConfig(0x1E4B, 0x1202, 0x010802, {{0x40, 0x01}, {0x50, 0x05}});
  looping[0x51] = 0x40;  // the second entry points back to the first
  Config selfLoop = MakeConfig(0x1E4B, 0x1202, 0x010802, {{0x40, 0x01}});
  selfLoop[0x41] = 0x40;
  Config endsInOnes = MakeConfig(0x1E4B, 0x1202, 0x010802, {{0x40, 0x01}});
  endsInOnes[0x41] = 0xFF;
  const Case cases[] = {
      {"Gen2x2", MakeConfig(1, 2, 0x010601, {{0x40, 0x01}, {0x70, 0x10}}, 0x0022), true, 2, 2},
      {"Gen1x4", MakeConfig(1, 2, 0x010601, {{0x80, 0x10}}, 0x0041), true, 1, 4},
      {"Gen3x4 after three others",
       MakeConfig(1, 2, 0x010400, {{0x40, 0x01}, {0x50, 0x05}, {0x60, 0x11}, {0xA0, 0x10}},
                  0x1043),
       true, 3, 4},
      {"no capability list", MakeConfig(1, 2, 0x010601, {}), false, 0, 0},
      {"list without PCI Express", MakeConfig(1, 2, 0x010601, {{0x40, 0x01}, {0x50, 0x05}}),
       false, 0, 0},
      {"looping list", looping, false, 0, 0},
      {"entry pointing at itself", selfLoop, false, 0, 0},
      {"next pointer 0xFF", endsInOnes, false, 0, 0},
  };
  for (const Case& c : cases) {
    int speed = -1, width = -1;
    EXPECT_EQ(FindPcieLink(c.config.data(), speed, width), c.found) << c.name;
    if (c.found) {
      EXPECT_EQ(speed, c.speed) << c.name;
      EXPECT_EQ(width, c.width) << c.name;
    }
  }
}

namespace {

// Room for one configuration image that ends where a page the process may not read
// begins: a walk that reads past the image's 256 bytes faults instead of reading whatever
// lies beside it.
class ImageBeforeNoAccessPage {
 public:
  ImageBeforeNoAccessPage() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    page_ = info.dwPageSize;
    base_ = static_cast<uint8_t*>(
        VirtualAlloc(nullptr, 2 * page_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD previous;
    if (base_) VirtualProtect(base_ + page_, page_, PAGE_NOACCESS, &previous);
  }
  ~ImageBeforeNoAccessPage() {
    if (base_) VirtualFree(base_, 0, MEM_RELEASE);
  }
  bool Ready() const { return base_ != nullptr; }
  const uint8_t* Holding(const Config& config) {
    uint8_t* image = base_ + page_ - config.size();
    std::copy(config.begin(), config.end(), image);
    return image;
  }

 private:
  uint8_t* base_ = nullptr;
  DWORD page_ = 0;
};

}  // namespace

// A controller that vanished reads all ones; a broken list points past the image or into
// the header, or loops. None of them has a link, and the walk stays inside the image.
TEST(FindPcieLinkTest, BrokenListsStayInsideTheImage) {
  Config allOnes;
  allOnes.fill(0xFF);
  Config pointerFF = MakeConfig(1, 2, 0x010601, {});
  pointerFF[0x34] = 0xFF;
  Config lastEntryAtTheEnd = MakeConfig(1, 2, 0x010601, {{0x40, 0x01}, {0xFC, 0x05}});
  lastEntryAtTheEnd[0xFD] = 0xFF;
  Config intoTheHeader = MakeConfig(1, 2, 0x010601, {{0x40, 0x01}});
  intoTheHeader[0x41] = 0x08;
  intoTheHeader[0x08] = 0x10;  // a revision ID that reads like the PCI Express capability
  Config loopThroughTheEnd = MakeConfig(1, 2, 0x010601, {{0x40, 0x01}, {0xFC, 0x05}});
  loopThroughTheEnd[0xFD] = 0x40;
  const std::pair<const char*, Config> cases[] = {
      {"all ones", allOnes},
      {"capability pointer 0xFF", pointerFF},
      {"last entry in the image's last dword, next 0xFF", lastEntryAtTheEnd},
      {"next pointer into the header", intoTheHeader},
      {"loop through the image's last dword", loopThroughTheEnd},
  };
  ImageBeforeNoAccessPage memory;
  ASSERT_TRUE(memory.Ready());
  for (const auto& [name, config] : cases) {
    int speed = -1, width = -1;
    EXPECT_FALSE(FindPcieLink(memory.Holding(config), speed, width)) << name;
    EXPECT_EQ(speed, 0) << name;
    EXPECT_EQ(width, 0) << name;
  }
}

TEST_F(ControllersTest, ListsStorageControllersAndTheFirstLinkOnABus) {
  const json functions = json::array({
      Function(0, 23, 0, MakeConfig(0x8086, 0xA102, 0x010601, {{0x80, 0x01}})),  // AHCI
      Function(0, 31, 2, MakeConfig(0x8086, 0xA352, 0x010185, {})),               // IDE: ATA
      Function(0, 31, 3, MakeConfig(0x8086, 0xA323, 0x0C0500, {})),               // SMBus
      // Bus 3: a RAID function without PCI Express capability, then an AHCI one with it,
      // then another with a different link: the first with a capability counts.
      Function(3, 0, 0, MakeConfig(0x1B4B, 0x9230, 0x010400, {{0x40, 0x01}})),
      Function(3, 0, 1, MakeConfig(0x1B4B, 0x9235, 0x010601, {{0x40, 0x01}, {0x70, 0x10}},
                                   0x0022)),
      Function(3, 0, 2, MakeConfig(0x1B4B, 0x9235, 0x010601, {{0x70, 0x10}}, 0x0041)),
      Function(4, 0, 0, MakeConfig(0x1E4B, 0x1202, 0x010802, {{0x70, 0x10}}, 0x0043)),  // NVMe
  });
  apptest::UseMachine(DemoWithPci(functions));
  Start();
  ASSERT_TRUE(form->myIo && form->myIo->portReady);
  std::vector<std::string> entries;
  for (int i = 0; i < form->cboPci->Count(); ++i) entries.push_back(form->cboPci->Item(i));
  EXPECT_EQ(entries, (std::vector<std::string>{
                         "BUS 00 DEV 17 FUNC 00 - 8086:A102 (AHCI)",
                         "BUS 00 DEV 1F FUNC 02 - 8086:A352 (ATA)",
                         "BUS 03 DEV 00 FUNC 00 - 1B4B:9230 (RAID)",
                         "BUS 03 DEV 00 FUNC 01 - 1B4B:9235 (AHCI)",
                         "BUS 03 DEV 00 FUNC 02 - 1B4B:9235 (AHCI)",
                     }));
  ASSERT_EQ(form->pciFunctions.size(), entries.size());
  EXPECT_EQ(form->cboPci->ItemIndex(), 0);
  EXPECT_EQ(form->PcieLinkText(3), "Gen2x2");
  EXPECT_EQ(form->PcieLinkText(0), "---") << "bus 0's controllers have no PCI Express link";
  EXPECT_EQ(form->PcieLinkText(4), "---") << "an NVMe controller is not listed";
  for (const auto& entry : sim::Current().journal)
    EXPECT_NE(entry.event, "configuration write") << "no BAR is written to size it";
}

// Without the port library nothing is listed and the link can come only from the device
// properties: the demo's controller on bus 3 has them on Windows 10; Windows 7 keeps none,
// so there every link text is "---".
TEST_F(ControllersTest, WithoutThePortLibraryOnlyWindowsKnowsTheLink) {
  for (const bool windows7 : {false, true}) {
    SCOPED_TRACE(windows7 ? "Windows 7" : "Windows 10");
    json machine = json::parse(DemoWithPci(json::array(
        {Function(3, 0, 0, MakeConfig(0x1B4B, 0x9235, 0x010601, {{0x70, 0x10}}, 0x0041))})));
    if (windows7) machine["os"]["major"] = 6, machine["os"]["minor"] = 1;
    apptest::UseMachine(machine.dump());
    TNtPort::installState = 2;  // the driver could not be installed
    Start();
    ASSERT_FALSE(form->myIo->portReady);
    EXPECT_EQ(form->cboPci->Count(), 0);
    EXPECT_TRUE(form->pciFunctions.empty());
    EXPECT_EQ(form->PcieLinkText(3), windows7 ? "---" : "Gen2x2");
    for (int bus : {0, 1, 255}) EXPECT_EQ(form->PcieLinkText(bus), "---") << bus;
    ui::Application->MainForm = nullptr;  // the next case builds its own window
    form.reset();
    TNtPort::installState = TMemAcc::installState = 0;
  }
}

namespace {

// The first device node on `bus`, depth first.
json* NodeOnBus(json& nodes, int bus) {
  for (json& node : nodes) {
    if (node.value("busNumber", -1) == bus) return &node;
    if (node.contains("children"))
      if (json* found = NodeOnBus(node["children"], bus)) return found;
  }
  return nullptr;
}

}  // namespace

// The device properties answer only when the port route finds nothing, and only with a
// link that fits the Link Status fields, of the type Windows gives, from a storage
// controller on the bus asked for.
TEST_F(ControllersTest, DevicePropertiesWhenThePortRouteFindsNothing) {
  struct Case {
    const char* label;
    bool portLink;  // the controller's configuration space carries the PCI Express capability
    std::function<void(json& controller, json& machine)> edit;
    const char* expected;
  };
  const json uint16Width = {{"type", 5}, {"hex", "0400"}};
  const json int32Speed = {{"type", 6}, {"hex", "03000000"}};
  const Case cases[] = {
      {"port route first", true, [](json& c, json&) { c["currentLinkSpeed"] = 3, c["currentLinkWidth"] = 4; },
       "Gen2x2"},
      {"properties when the capability is missing", false,
       [](json& c, json&) { c["currentLinkSpeed"] = 3, c["currentLinkWidth"] = 4; }, "Gen3x4"},
      {"properties when nothing is listed on the bus", false,
       [](json& c, json& m) {
         c["currentLinkSpeed"] = 1, c["currentLinkWidth"] = 1;
         m["pci"] = json::array();
       },
       "Gen1x1"},
      {"width of another type", false, [&](json& c, json&) { c["currentLinkWidth"] = uint16Width; },
       "---"},
      {"speed of another type", false, [&](json& c, json&) { c["currentLinkSpeed"] = int32Speed; },
       "---"},
      {"width missing", false, [](json& c, json&) { c.erase("currentLinkWidth"); }, "---"},
      {"no link (speed 0)", false, [](json& c, json&) { c["currentLinkSpeed"] = 0; }, "---"},
      {"width beyond its field", false, [](json& c, json&) { c["currentLinkWidth"] = 64; }, "---"},
      {"a bridge's link is the one below it", false,
       [](json& c, json&) { c["class"] = "System"; }, "---"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    json machine = json::parse(*sim::EmbeddedMachine("demo"));
    for (json& function : machine["pci"])
      if (function["bus"] == 3 && !c.portLink) function.erase("capabilities");
    json* controller = NodeOnBus(machine["deviceTree"], 3);
    ASSERT_NE(controller, nullptr);
    c.edit(*controller, machine);
    apptest::UseMachine(machine.dump());
    Start();
    ASSERT_TRUE(form->myIo->portReady);
    EXPECT_EQ(form->PcieLinkText(3), c.expected);
    ui::Application->MainForm = nullptr;  // the next case builds its own window
    form.reset();
    TNtPort::installState = TMemAcc::installState = 0;  // and installs its own port library
  }
}

// The demo PC's PCIe drive: its AHCI function on bus 3 (behind a root port) carries the
// link, and choosing the drive shows it in blue where the SATA speed would be.
TEST_F(ControllersTest, DemoPcieDriveShowsItsLinkInBlue) {
  apptest::UseMachine("demo");
  Start();
  std::vector<std::string> entries;
  for (int i = 0; i < form->cboPci->Count(); ++i) entries.push_back(form->cboPci->Item(i));
  EXPECT_EQ(entries, (std::vector<std::string>{"BUS 00 DEV 17 FUNC 00 - 8086:A102 (AHCI)",
                                               "BUS 03 DEV 00 FUNC 00 - 1F2B:5120 (AHCI)"}))
      << "the root port and the USB controller are not storage controllers";

  int pcie = -1;
  for (size_t i = 0; i < form->Drives().size(); ++i)
    if (form->Drives()[i].Identify.model.rfind("QUORVAN ZR-512T3NM", 0) == 0) pcie = static_cast<int>(i);
  ASSERT_GE(pcie, 0);
  ASSERT_EQ(form->Drives()[pcie].PciBusNumber, 3);

  struct Shown {
    bool visible, dash;
    uint32_t colour;
    std::string link, label, hint;
    bool formatOffered;
  };
  auto shown = [this](int index) {
    form->cboDrives->SetItemIndex(index);
    form->cboDrivesChange(form->cboDrives);
    apptest::Settle(*form);
    return Shown{form->lblLinkSpeed->Visible, form->imgDash->Visible, static_cast<uint32_t>(form->lblLinkSpeed->Font.Color),
                 form->lblLinkSpeed->Caption, form->Label4->Caption, form->Label4->Hint,
                 form->lbFormat->Visible};
  };
  const Shown onPcie = shown(pcie);
  EXPECT_TRUE(form->isPcie);
  EXPECT_TRUE(onPcie.visible);
  EXPECT_FALSE(onPcie.dash) << "the link label takes the place of the dash";
  EXPECT_EQ(onPcie.colour, 0xE89F00u);
  EXPECT_EQ(onPcie.link, "Gen2x2");
  EXPECT_EQ(onPcie.label, "PCIe SPEED");
  EXPECT_EQ(onPcie.hint.find("SATA"), std::string::npos) << onPcie.hint;
  EXPECT_NE(onPcie.hint.find("PCIe"), std::string::npos) << onPcie.hint;
  EXPECT_FALSE(onPcie.formatOffered) << "the erase commands are ATA ones";
  EXPECT_NE(std::string(form->lbFormatInfo->Caption).find(form->Text(73)), std::string::npos);

  // On the USB enclosure the label and the colour are the SATA ones again, and the dash
  // stands for the speed no one reads.
  const Shown onUsb = shown(3);
  ASSERT_EQ(form->Drives()[3].BusName, "USB");
  EXPECT_FALSE(form->isPcie);
  EXPECT_FALSE(onUsb.visible);
  EXPECT_TRUE(onUsb.dash);
  EXPECT_EQ(onUsb.label, "SATA SPEED");
  EXPECT_NE(onUsb.colour, 0xE89F00u);
  EXPECT_EQ(std::string(form->lbFormatInfo->Caption).find(form->Text(73)), std::string::npos);
}
