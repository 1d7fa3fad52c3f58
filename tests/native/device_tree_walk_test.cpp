// The device-tree walk: the 25 properties of a node in their text forms, the short list of
// a node without class GUID, names, and a failed machine connection.
#include <cstring>

#include <gtest/gtest.h>

#include "platform/os.h"
#include "tests/native/ScanFixture.h"

namespace {

const char kTree[] = R"({"computerName": "BENCH-7", "deviceTree": [
  {"id": "PCI\\VEN_1B4B&DEV_9230\\3&1&0&E0", "class": "HDC", "service": "storahci",
   "description": "Marvell 92xx SATA Controller", "hardwareIds": ["PCI\\VEN_1B4B&DEV_9230", "PCI\\CC_010601"],
   "busNumber": 5, "address": "0x00070001", "uiNumber": 3, "busTypeGuid": "{c8ebdfb0-b510-11d0-80e5-00a0c92542e3}",
   "legacyBusType": 5, "status": "0x0180200a", "problem": 0,
   "children": [
     {"id": "ROOT\\LEGACY_THING\\0000", "noClassGuid": true, "description": "Left-over service", "service": "thing"},
     {"id": "ROOT\\NAMELESS\\0000", "class": "System", "statusFails": true}
   ]}
]})";

const _DEVICE_NODE* Child(const _DEVICE_NODE& node, const std::string& id) {
  for (const auto& child : node.Children)
    if (child.Value(kPropInstanceId) == id) return &child;
  return nullptr;
}

TEST(DeviceTreeWalk, ConvertsEachPropertyType) {
  sim::SetCurrent(sim::ParseMachine(kTree));
  DiskEnumerator enumerator;
  EXPECT_EQ(enumerator.WalkDeviceTree(), CR_SUCCESS);
  EXPECT_EQ(enumerator.RootNode.Name, "BENCH-7");
  ASSERT_EQ(enumerator.RootNode.Children.size(), 1u);
  const _DEVICE_NODE& hdc = enumerator.RootNode.Children[0];
  ASSERT_EQ(hdc.Properties.size(), 25u);
  struct {
    int index;
    const char* label;
    const char* value;
    uint8_t valid;
  } cases[] = {
      {0, "Device Instance: ", "PCI\\VEN_1B4B&DEV_9230\\3&1&0&E0", 1},
      {1, "Status: ", "0x0180200a", 1},
      {2, "Problem: ", "0x00000000", 1},
      {3, "Service: ", "storahci", 1},
      {6, "Manufacturer: ", "", 0},
      {8, "Hardware IDs: ", "PCI\\VEN_1B4B&DEV_9230,PCI\\CC_010601", 1},
      {10, "Class Guid: ", "{4d36e96a-e325-11ce-bfc1-08002be10318}", 1},
      {12, "Bus number: ", "0x00000005", 1},
      {13, "Enumerator name: ", "PCI", 1},
      {18, "UI number: ", "0x00000003", 1},
      // A binary GUID is taken as its bytes up to the first zero and keeps the validity of
      // the property before it (20, "Lower filters", was not read).
      {21, "Bustype GUID: ", "\xb0\xdf\xeb\xc8\x10\xb5\xd0\x11\x80\xe5", 0},
      {22, "Legacy bus type: ", "0x00000005", 1},
      {24, "Device Address: ", "0x00070001", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(hdc.Properties[c.index].Label, c.label);
    EXPECT_EQ(hdc.Properties[c.index].Value, c.value);
    EXPECT_EQ(hdc.Properties[c.index].Valid, c.valid);
  }
  EXPECT_EQ(hdc.Name, "Marvell 92xx SATA Controller");
  EXPECT_EQ(hdc.ParentNode, &enumerator.RootNode);
  EXPECT_GE(hdc.ImageIndex, 0);
}

TEST(DeviceTreeWalk, NodeWithoutClassGuidGetsTheShortList) {
  sim::SetCurrent(sim::ParseMachine(kTree));
  DiskEnumerator enumerator;
  enumerator.WalkDeviceTree();
  const _DEVICE_NODE* legacy = Child(enumerator.RootNode.Children[0], "ROOT\\LEGACY_THING\\0000");
  ASSERT_NE(legacy, nullptr);
  ASSERT_EQ(legacy->Properties.size(), 25u);
  EXPECT_EQ(legacy->Properties[24].Label, "Device Address: ");
  for (size_t i = 3; i < 25; ++i) EXPECT_EQ(legacy->Properties[i].Value, " ") << i;
  for (const auto& property : legacy->Properties) EXPECT_EQ(property.Valid, 0);
  EXPECT_EQ(legacy->ImageIndex, -1);
  EXPECT_EQ(legacy->Name, "Left-over service");

  const _DEVICE_NODE* nameless = Child(enumerator.RootNode.Children[0], "ROOT\\NAMELESS\\0000");
  ASSERT_NE(nameless, nullptr);
  EXPECT_EQ(nameless->Name, "Unknown Device");
  EXPECT_EQ(nameless->Properties[1].Value, "Fail to retrieve Device Status");
  EXPECT_EQ(nameless->Properties[2].Value, "Fail to retrieve Device Problem");
  EXPECT_EQ(nameless->Properties[1].Valid, 0);
}

TEST(DeviceTreeWalk, FailedConnectionGivesNoNodesAndNoDrives) {
  sim::LoadMachine("demo");
  sim::Current().tree.connectFails = true;
  DiskEnumerator enumerator;
  EXPECT_EQ(enumerator.WalkDeviceTree(), CR_MACHINE_UNAVAILABLE);
  EXPECT_TRUE(enumerator.RootNode.Children.empty());
  std::vector<_HARD_DRIVE> drives;
  EXPECT_TRUE(enumerator.Scan(drives));
  EXPECT_TRUE(drives.empty());
}

// UuidFromStringA takes the 36 characters alone; Windows refuses braces (1705). Built for
// Windows this runs against the system's own function.
TEST(DeviceTreeWalk, UuidFromStringTakesTheDigitsAlone) {
  struct Case { const char* text; RPC_STATUS expected; };
  const Case cases[] = {
      {"4d36e967-e325-11ce-bfc1-08002be10318", RPC_S_OK},
      {"4D36E967-E325-11CE-BFC1-08002BE10318", RPC_S_OK},
      {"{4d36e967-e325-11ce-bfc1-08002be10318}", RPC_S_INVALID_STRING_UUID},
      {"4d36e967-e325-11ce-bfc1-08002be10318}", RPC_S_INVALID_STRING_UUID},
      {"4d36e967-e325-11ce-bfc1-08002be1031", RPC_S_INVALID_STRING_UUID},
      {"4d36e967xe325-11ce-bfc1-08002be10318", RPC_S_INVALID_STRING_UUID},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string text = c.text;
    UUID uuid{};
    EXPECT_EQ(os::UuidFromStringA(reinterpret_cast<RPC_CSTR>(&text[0]), &uuid), c.expected);
    if (c.expected == RPC_S_OK) {
      const BYTE data4[8] = {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18};
      EXPECT_EQ(uuid.Data1, 0x4d36e967u);
      EXPECT_EQ(uuid.Data2, 0xe325);
      EXPECT_EQ(uuid.Data3, 0x11ce);
      EXPECT_EQ(std::memcmp(uuid.Data4, data4, sizeof data4), 0);
    }
  }
}

TEST(DeviceTreeWalk, InterfacePathOfAnInstanceId) {
  EXPECT_EQ(DiskEnumerator::MakeInterfacePath("IDE\\DiskQUORVAN_ZR-256T3A\\5&1a2b3c&0&0.0.0",
                                               "#{53f56307-b6bf-11d0-94f2-00a0c91efb8b}"),
            "\\\\?\\IDE#DiskQUORVAN_ZR-256T3A#5&1a2b3c&0&0.0.0#{53f56307-b6bf-11d0-94f2-00a0c91efb8b}");
  EXPECT_EQ(DiskEnumerator::MakeInterfacePath("\\A/B", ""), "\\\\?\\\\A#B");
}

}  // namespace
