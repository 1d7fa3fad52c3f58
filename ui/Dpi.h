// The layer's coordinates are logical: pixels of a 96 DPI screen, as the window was
// designed. Each form scales them to the DPI of the monitor it is on; these are the numbers
// and the system's answers it scales with.
#pragma once

#include <windows.h>

namespace ui {

constexpr int kDesignDpi = 96;

// Sent when the window moved to a monitor of another DPI or the user changed the scale
// (wParam: the new DPI twice; lParam: the suggested window rectangle).
constexpr UINT kDpiChangedMessage = 0x02E0;

// Logical coordinates to pixels at `dpi` and back, rounded to the nearest pixel.
int ScaleToDpi(int logical, int dpi);
int ScaleFromDpi(int pixels, int dpi);
// Pixels to logical coordinates, rounded up: the logical size that holds that many pixels.
int ScaleFromDpiUp(int pixels, int dpi);

// The DPI of the monitor the window is on: asked of the window (Windows 10 1607 and later) or
// of its monitor (8.1); on Windows 7 and 8 the system's DPI stands for every monitor.
int WindowDpi(HWND window);
// The DPI the system was started with (the primary screen's).
int SystemDpi();

// AdjustWindowRectEx with the frame of a monitor at `dpi`; before Windows 10 (1607), the
// system's frame.
void AdjustWindowRectForDpi(RECT& rect, DWORD style, DWORD exStyle, int dpi);

}  // namespace ui
