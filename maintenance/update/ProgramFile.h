// Which files of an update package are code: the files that must carry the maker's
// signature before the package's tool may start, since the tool loads what lies beside it
// as readily as its own code.
#pragma once

#include <string>

// True for a file Windows starts or loads as code. By its name: programs and libraries
// (.exe .dll .com .scr .cpl .ocx .drv .sys .efi), the libraries of DirectShow, audio
// codecs, input methods and telephony (.ax .acm .ime .tsp), resource libraries (.mui) and
// Windows Installer packages (.msi .msp); Windows drops trailing dots and blanks of a name,
// so "x.dll." counts as "x.dll". Whatever its name: a file that begins with "MZ", the mark
// of an executable image, which a program can load under any name. `firstBytes` is the
// file's beginning (two bytes are enough).
bool IsProgramFile(const std::string& name, const std::string& firstBytes);

// The same for a file on disk: its beginning is read here; a file that cannot be read
// counts as code (it cannot be shown to be anything else).
bool IsProgramFileOnDisk(const std::string& path);
