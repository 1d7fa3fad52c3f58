// The RAM-cache accelerator's installer: deciphered from the package next to the program into
// a new private folder of the temporary folder, run hidden with one command, and removed
// again. Its answers are the installer's exit codes. It only reads what Load gave it, so a copy
// may ask its questions on a drive lane.
#pragma once

#include <array>
#include <cstdint>
#include <string>

class AcceleratorInstaller {
 public:
  // The program's folder (with a trailing backslash), which holds the packages, their
  // companions and the package key table "data.dat"; and the user's temporary folder.
  void Load(const std::string& programFolder);

  // The installer run with `tail`; its exit code, or -1 when nothing ran or it did not end in
  // time (5 s for a question; 2 minutes for a switch or the uninstall, waited for with the
  // window's messages flowing when `pumpWhileChanging`).
  int Run(const std::string& tail, bool pumpWhileChanging = true) const;
  // 0 when the system can run the package.
  int Check() const;
  // The answer for one disk (its position among the disks): above 0 when it is on.
  int State(int interfaceIndex) const;
  int Enable(int interfaceIndex) const;   // 1 when done
  int Disable(int interfaceIndex) const;  // 1 when done
  // Before the window exists: nothing to pump for.
  void Uninstall() const;

 private:
  std::string programFolder_, tempFolder_;
  std::array<uint8_t, 256> keyTable_{};
};
