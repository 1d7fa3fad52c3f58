// Registration of the layer's window classes, once per class and process.
#pragma once

#include <windows.h>

namespace ui {

// Registers `name` with the arrow cursor; later calls for the same name do nothing.
void RegisterWindowClass(const char* name, WNDPROC procedure, UINT style = 0,
                         HBRUSH background = nullptr);

}  // namespace ui
