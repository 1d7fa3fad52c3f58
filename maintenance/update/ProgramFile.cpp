#include "maintenance/update/ProgramFile.h"

#include <cctype>
#include <cstdio>

namespace {

const char* const kCodeExtensions[] = {"exe", "dll", "com", "scr", "cpl", "ocx", "drv", "sys",
                                       "efi", "ax",  "acm", "ime", "tsp", "mui", "msi", "msp"};

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

bool IsProgramFile(const std::string& name, const std::string& firstBytes) {
  if (firstBytes.compare(0, 2, "MZ") == 0) return true;
  std::string base = name.substr(name.find_last_of("\\/") + 1);
  base.erase(base.find_last_not_of(". ") + 1);
  const size_t dot = base.find_last_of('.');
  if (dot == std::string::npos) return false;
  const std::string extension = Lower(base.substr(dot + 1));
  for (const char* code : kCodeExtensions)
    if (extension == code) return true;
  return false;
}

bool IsProgramFileOnDisk(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return true;
  char start[2] = {};
  const size_t read = std::fread(start, 1, sizeof start, file);
  std::fclose(file);
  return IsProgramFile(path, std::string(start, read));
}
