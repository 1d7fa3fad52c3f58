// The one rule of every action that changes or writes to a drive: right before each such step
// the drive the user chose is found again with a scan of the action's own, and the step goes
// on only when it is there as the user last confirmed it.
#include "app/MainForm.h"
#include "app/maintenance/DriveDescription.h"
#include "maintenance/DriveTarget.h"

bool TfrmMainForm::ReconfirmTarget(DriveTarget& target, _HARD_DRIVE& found, int goneMessage,
                                   std::vector<_VOLUME>* machineVolumes) {
  for (;;) {
    const DriveTarget sought = target;
    const auto [search, volumes] = lanes->Await<std::pair<TargetSearch, std::vector<_VOLUME>>>(
        DriveLanes::kMachine, [sought](DriveContext& context) {
          TargetSearch found = FindTarget(*context.enumerator, sought, context.log);
          return std::make_pair(std::move(found), context.enumerator->MachineVolumes());
        });
    if (machineVolumes) *machineVolumes = volumes;
    if (search.outcome == TargetSearch::kFound) {
      found = search.drive;
      return true;
    }
    if (search.outcome != TargetSearch::kChanged) {
      ShowMessageBox(Text(goneMessage), goneMessage, "", "", kError);
      return false;
    }
    std::string changes;
    for (const std::string& change : search.changes) changes += "\n" + change;
    if (!ShowMessageBox(Text(121) + "\n" + changes + "\n\n" + DriveDescription(search.drive), 121,
                        "", "", kQuestion, true))
      return false;
    // What the user confirmed now is the target; the question was open long enough for
    // another change, so it is looked for once more.
    target = TargetOf(search.drive);
  }
}
