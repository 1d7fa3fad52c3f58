// Keeps the window's drive records in place while one of its drive commands runs. The
// commands wait in places that pump messages (an open's retries, a message box), and a
// device change served there would rebuild `drives` under the record the command reads and
// writes. While any hold lives the deferred rescan waits (tmrRescan stays armed); it runs
// once the last hold has gone.
#pragma once

class TfrmMainForm;

class DriveCommandHold {
 public:
  explicit DriveCommandHold(TfrmMainForm& form);
  ~DriveCommandHold();
  DriveCommandHold(const DriveCommandHold&) = delete;
  DriveCommandHold& operator=(const DriveCommandHold&) = delete;

 private:
  TfrmMainForm& form_;
};
