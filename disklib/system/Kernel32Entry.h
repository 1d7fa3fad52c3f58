// Entry points that not every Windows has, looked up in kernel32 at the time of use.
#pragma once

#include "platform/os.h"

// Null when this Windows lacks the entry point. The cast goes through the generic
// function type, which converts to any other without complaint.
template <typename F>
F Kernel32Entry(const char* name) {
  HMODULE kernel32 = os::GetModuleHandleA("Kernel32.dll");
  if (!kernel32) return nullptr;
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(os::GetProcAddress(kernel32, name)));
}

// An entry point of a loaded library, by name; false when it is missing.
template <typename F>
bool BindEntry(HMODULE module, const char* name, F& entry) {
  entry = reinterpret_cast<F>(reinterpret_cast<void (*)()>(os::GetProcAddress(module, name)));
  return entry != nullptr;
}
