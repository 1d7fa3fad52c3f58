// Last error and system messages of the simulated machine. The texts are Windows' own
// messages for the codes the simulation produces, so logs read as they do on a real PC.
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/os.h"
#include "platform/sim/Machine.h"

namespace {

#ifndef _WIN32
thread_local DWORD lastError = 0;
#endif

const char* SystemMessage(DWORD code) {
  switch (code) {
    case 0: return "The operation completed successfully.";
    case 1: return "Incorrect function.";
    case 2: return "The system cannot find the file specified.";
    case 3: return "The system cannot find the path specified.";
    case 5: return "Access is denied.";
    case 6: return "The handle is invalid.";
    case 8: return "Not enough memory resources are available to process this command.";
    case 21: return "The device is not ready.";
    case 23: return "Data error (cyclic redundancy check).";
    case 31: return "A device attached to the system is not functioning.";
    case 32: return "The process cannot access the file because it is being used by another process.";
    case 50: return "The request is not supported.";
    case 87: return "The parameter is incorrect.";
    case 121: return "The semaphore timeout period has expired.";
    case 122: return "The data area passed to a system call is too small.";
    case 234: return "More data is available.";
    case 259: return "No more data is available.";
    case 1117: return "The request could not be performed because of an I/O device error.";
    case 1167: return "The device is not connected.";
    default: return nullptr;
  }
}

}  // namespace

namespace sim {
void SetError(uint32_t error) { os::SetLastError(error); }
}  // namespace sim

namespace os {

#ifdef _WIN32
DWORD GetLastError() { return ::GetLastError(); }
void SetLastError(DWORD error) { ::SetLastError(error); }
#else
DWORD GetLastError() { return lastError; }
void SetLastError(DWORD error) { lastError = error; }
#endif

// Supports the form the program uses: FROM_SYSTEM with ALLOCATE_BUFFER (buffer receives a
// pointer to release with LocalFree), or FROM_SYSTEM into a caller buffer.
DWORD FormatMessageA(DWORD flags, LPCVOID, DWORD messageId, DWORD, LPSTR buffer, DWORD size,
                     void*) {
  const char* message = SystemMessage(messageId);
  if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || !message || !buffer) {
    SetLastError(317);  // ERROR_MR_MID_NOT_FOUND
    return 0;
  }
  std::string text = std::string(message) + "\r\n";
  if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (!copy) return 0;
    std::memcpy(copy, text.c_str(), text.size() + 1);
    *reinterpret_cast<char**>(buffer) = copy;
    return static_cast<DWORD>(text.size());
  }
  if (size <= text.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<DWORD>(text.size());
}

HLOCAL LocalFree(HLOCAL memory) {
  std::free(memory);
  return nullptr;
}

}  // namespace os
