// FindIdeChannel: the channel number and the legacy IDE port blocks of a disk, from the
// allocated I/O resources of its channel or controller.
#include <vector>

#include "disklib/discovery/DiskEnumerator.h"
#include "disklib/discovery/Texts.h"
#include "platform/os.h"

namespace {

constexpr size_t kMaxCommandBlocks = 8;
constexpr uint32_t kExtraRangeFlag = 0x2;  // bit 1 of the descriptor flags

struct CommandBlock {
  uint64_t base = 0;
  uint64_t controlBase = 0;
  uint8_t controlLength = 0;
};

struct PortResources {
  std::vector<CommandBlock> commandBlocks;
  bool hasExtra = false;
  uint64_t extraBase = 0, extraLength = 0;
};

// The I/O ranges of a node's allocated configuration: 8-port ranges are command blocks,
// 1 to 4 ports the control block of the command block found last, and a flagged range of
// a multiple of 1024 ports the extra range.
PortResources ReadPortResources(DEVINST node) {
  PortResources resources;
  LOG_CONF conf = 0;
  if (os::CM_Get_First_Log_Conf(&conf, node, ALLOC_LOG_CONF) != CR_SUCCESS) return resources;
  RES_DES current = conf;
  for (;;) {
    RES_DES next = 0;
    RESOURCEID id = 0;
    if (os::CM_Get_Next_Res_Des(&next, current, ResType_IO, &id, 0) != CR_SUCCESS) break;
    if (current != conf) os::CM_Free_Res_Des_Handle(current);
    current = next;
    IO_RESOURCE data{};
    if (os::CM_Get_Res_Des_Data(next, &data, sizeof data, 0) != CR_SUCCESS) continue;
    const uint64_t base = data.IO_Header.IOD_Alloc_Base;
    const uint64_t end = data.IO_Header.IOD_Alloc_End;
    if ((base == 0 && end == 0) || end < base) continue;
    const uint64_t length = end - base + 1;
    if (!(data.IO_Header.IOD_DesFlags & kExtraRangeFlag)) {
      if (length == 8) {
        if (resources.commandBlocks.size() < kMaxCommandBlocks)
          resources.commandBlocks.push_back({base, 0, 0});
      } else if (length >= 1 && length <= 4 && !resources.commandBlocks.empty()) {
        resources.commandBlocks.back().controlBase = base;
        resources.commandBlocks.back().controlLength = static_cast<uint8_t>(length);
      }
    } else if (length % 1024 == 0) {
      resources.hasExtra = true;
      resources.extraBase = base;
      resources.extraLength = length;
    }
  }
  if (current != conf) os::CM_Free_Res_Des_Handle(current);
  os::CM_Free_Log_Conf_Handle(conf);
  return resources;
}

void TakeBlock(_HARD_DRIVE& drive, const CommandBlock& block) {
  drive.HasIdePorts = 1;
  drive.CommandBlockBase = block.base;
  drive.ControlBlockBase = block.controlBase;
  drive.ControlBlockLength = block.controlLength;
}

// The block of the channel: the only one, or the one at the channel index.
const CommandBlock* ChannelBlock(const PortResources& resources, uint8_t channelIndex) {
  if (resources.commandBlocks.size() == 1) return &resources.commandBlocks[0];
  if (channelIndex < resources.commandBlocks.size()) return &resources.commandBlocks[channelIndex];
  return nullptr;
}

void TakeExtraRange(_HARD_DRIVE& drive, const PortResources& resources) {
  if (!resources.hasExtra) return;
  drive.HasExtraRange = 1;
  drive.ExtraRangeBase = resources.extraBase;
  drive.ExtraRangeLength = resources.extraLength;
}

}  // namespace

void DiskEnumerator::FindIdeChannel(_HARD_DRIVE& drive, const _DEVICE_NODE& parent) {
  drive.HasChannel = drive.ChannelNumber = drive.HasIdePorts = drive.HasExtraRange = 0;
  drive.CommandBlockBase = drive.ControlBlockBase = 0;
  drive.ControlBlockLength = 0;
  drive.ExtraRangeBase = drive.ExtraRangeLength = 0;

  // 1. Channel number: from the parent, else from its nearest ancestor that has a UI number.
  for (const _DEVICE_NODE* node = &parent; node; node = node->ParentNode)
    if (node->IsValid(kPropUiNumber)) {
      drive.HasChannel = 1;
      drive.ChannelNumber = static_cast<uint8_t>(node->Number(kPropUiNumber));
      drive.ChannelService = node->Value(kPropService);
      drive.ChannelDescription = node->Value(kPropDescription);
      break;
    }
  // 2. Disks enumerated by a SCSI port take their channel from the path ID.
  if (drive.Enumerator == "SCSI") drive.ChannelIndex = drive.ScsiAddress.PathId;

  // 3, 4. The parent's own port blocks.
  const PortResources own = ReadPortResources(parent.DevInst);
  if (!own.commandBlocks.empty()) {
    drive.ChannelService = parent.Value(kPropService);
    drive.ChannelDescription = parent.Value(kPropDescription);
    TakeExtraRange(drive, own);
    if (const CommandBlock* block = ChannelBlock(own, drive.ChannelIndex)) {
      TakeBlock(drive, *block);
      if (drive.HasUiNumber == 1) drive.IsMaster = drive.UiNumber == 0 ? 1 : 0;
    }
  }

  // 5. The controller above the channel, then the legacy ports of a resource-less channel.
  if (drive.CommandBlockBase == 0 && parent.ParentNode) {
    const _DEVICE_NODE& controller = *parent.ParentNode;
    const PortResources above = ReadPortResources(controller.DevInst);
    if (!above.commandBlocks.empty()) {
      drive.ChannelService = controller.Value(kPropService);
      drive.ChannelDescription = parent.Value(kPropDescription);
      TakeExtraRange(drive, above);
      if (const CommandBlock* block = ChannelBlock(above, drive.ChannelIndex)) {
        TakeBlock(drive, *block);
        if (above.commandBlocks.size() == 1 && controller.Children.size() == 2 &&
            drive.HasUiNumber == 1)
          drive.IsMaster = drive.ParentUiNumber == 0 ? 1 : 0;
        else if (above.commandBlocks.size() > 1 && drive.HasUiNumber == 1)
          drive.IsMaster = drive.UiNumber == 0 ? 1 : 0;
      }
    } else if (drive.HasChannel == 1 && drive.ChannelNumber == 0 &&
               text::Contains(drive.ParentInstanceId, "PCIIDE\\IDECHANNEL")) {
      drive.ChannelService = "atapi";
      drive.ChannelDescription = parent.Value(kPropDescription);
      if (drive.ChannelIndex == 0) {
        TakeBlock(drive, {0x1F0, 0x3F6, 1});
        drive.IsMaster = 1;
      } else if (drive.ChannelIndex == 1) {
        TakeBlock(drive, {0x170, 0x376, 1});
        drive.IsMaster = 0;
      }
    }
  }

  // 6. A block at or below the primary channel's base is channel 0.
  if (drive.CommandBlockBase != 0 && drive.CommandBlockBase <= 0x1F0) {
    drive.HasChannel = 1;
    drive.ChannelNumber = 0;
  }
}
