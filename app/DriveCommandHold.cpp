#include "app/DriveCommandHold.h"

#include "app/MainForm.h"

DriveCommandHold::DriveCommandHold(TfrmMainForm& form) : form_(form) { ++form_.driveCommandHolds; }

DriveCommandHold::~DriveCommandHold() { --form_.driveCommandHolds; }
