#include "ui/WindowClass.h"

#include <set>
#include <string>

namespace ui {

void RegisterWindowClass(const char* name, WNDPROC procedure, UINT style, HBRUSH background) {
  static std::set<std::string> registered;
  if (!registered.insert(name).second) return;
  WNDCLASSA windowClass = {};
  windowClass.style = style;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.hbrBackground = background;
  windowClass.lpszClassName = name;
  RegisterClassA(&windowClass);
}

}  // namespace ui
