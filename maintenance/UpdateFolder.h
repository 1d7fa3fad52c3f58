// The folder a firmware package is downloaded and unpacked into. It is made anew for every
// update: the tool loads what lies beside it as its own code, so nothing of an earlier
// package (a refused one least of all) and nothing anyone placed there may be in it.
#pragma once

#include <string>
#include <vector>

// Removes the folder with everything in it (a link or junction inside is removed itself,
// never followed) and makes it again, new, with its missing parents. The new folder is the
// system's and the administrators' to change; users may only read it (the shell shows it to
// them). False, with the reason in `finding`, when the old one cannot go (a file in use)
// or the new one cannot be made.
bool MakeNewUpdateFolder(const std::string& folder, std::string& finding);

// Every file in the folder and its subfolders (links and junctions are not entered), full
// paths.
std::vector<std::string> FilesInFolder(const std::string& folder);

// Removes everything in the folder but the file `keep` (a full path).
void EmptyFolderExcept(const std::string& folder, const std::string& keep);
