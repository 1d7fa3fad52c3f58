// The volumes Windows runs from: the one of the Windows folder and those holding a page
// file. A drive with any of them must not be erased while Windows runs.
#pragma once

#include <string>
#include <vector>

// Upper-case drive letters, e.g. "C" or "CE"; the Windows folder's first.
std::string SystemVolumeLetters();

// The first root of `roots` ("C:\") whose letter is in `letters`, or "".
std::string FirstSystemRoot(const std::vector<std::string>& roots, const std::string& letters);
