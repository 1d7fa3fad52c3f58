/*
 * Converts between the layer's logical coordinates and monitor pixels with rounded 64-bit
 * arithmetic, and asks the system for DPIs and frame sizes. Newer system calls are looked up once
 * and kept in function-local statics. Each query falls back to an older answer when a call is
 * missing or fails: the window's DPI, then its monitor's, then the system's.
 */
#include "ui/Dpi.h"

namespace ui {

namespace {
// Rounds half away from zero, the same way for negatives: ScaleToDpi(5, 120) is (600 + 48) / 96 =
// 6, and ScaleToDpi(-5, 120) is -6.
int MulDivRounded(int value, int numerator, int denominator) {
  const long long product = static_cast<long long>(value) * numerator;
  const long long half = denominator / 2;
  return static_cast<int>(product >= 0 ? (product + half) / denominator
                                       : -((-product + half) / denominator));
}
}  // namespace

int ScaleToDpi(int logical, int dpi) { return MulDivRounded(logical, dpi, kDesignDpi); }

int ScaleFromDpi(int pixels, int dpi) {
  // A DPI of 0 or less would divide by zero, so the pixels come back unchanged.
  return dpi > 0 ? MulDivRounded(pixels, kDesignDpi, dpi) : pixels;
}

// Rounds up: 2 pixels at 144 DPI give (192 + 143) / 144 = 2, where ScaleFromDpi gives 1. For a
// negative product, C++ division truncates toward zero, which already rounds up.
int ScaleFromDpiUp(int pixels, int dpi) {
  if (dpi <= 0) return pixels;
  const long long product = static_cast<long long>(pixels) * kDesignDpi;
  return static_cast<int>(product >= 0 ? (product + dpi - 1) / dpi : product / dpi);
}

int SystemDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : kDesignDpi;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : kDesignDpi;
}

namespace {
// Bound at run time: Windows 7 and 8 have no such exports, and the program must start there.
template <typename Proc>
Proc User32Export(const char* name) {
  return reinterpret_cast<Proc>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}
}  // namespace

void AdjustWindowRectForDpi(RECT& rect, DWORD style, DWORD exStyle, int dpi) {
  using AdjustProc = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
  static const auto adjustForDpi = User32Export<AdjustProc>("AdjustWindowRectExForDpi");
  if (adjustForDpi && adjustForDpi(&rect, style, FALSE, exStyle, static_cast<UINT>(dpi))) return;
  AdjustWindowRectEx(&rect, style, FALSE, exStyle);
}

int WindowDpi(HWND window) {
  using GetDpiForWindowProc = UINT(WINAPI*)(HWND);
  static const auto getDpiForWindow = User32Export<GetDpiForWindowProc>("GetDpiForWindow");
  if (getDpiForWindow && window) {
    const UINT dpi = getDpiForWindow(window);
    if (dpi > 0) return static_cast<int>(dpi);
  }
  // Windows 8.1 tells the DPI per monitor only (shcore, from System32 alone).
  using GetDpiForMonitorProc = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  // Loaded once and never freed, so the pointer stays valid for the whole process.
  static const auto getDpiForMonitor = [] {
    HMODULE shcore = LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return shcore ? reinterpret_cast<GetDpiForMonitorProc>(
                        reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")))
                  : nullptr;
  }();
  const int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI
  UINT dpiX = 0, dpiY = 0;
  // MONITOR_DEFAULTTONEAREST finds a monitor even for a window that is off every screen.
  if (getDpiForMonitor && window &&
      SUCCEEDED(getDpiForMonitor(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST),
                                 kEffectiveDpi, &dpiX, &dpiY)) &&
      dpiY > 0) {
    return static_cast<int>(dpiY);
  }
  return SystemDpi();
}

}  // namespace ui
