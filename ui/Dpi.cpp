#include "ui/Dpi.h"

namespace ui {

namespace {
int MulDivRounded(int value, int numerator, int denominator) {
  const long long product = static_cast<long long>(value) * numerator;
  const long long half = denominator / 2;
  return static_cast<int>(product >= 0 ? (product + half) / denominator
                                       : -((-product + half) / denominator));
}
}  // namespace

int ScaleToDpi(int logical, int dpi) { return MulDivRounded(logical, dpi, kDesignDpi); }

int ScaleFromDpi(int pixels, int dpi) {
  return dpi > 0 ? MulDivRounded(pixels, kDesignDpi, dpi) : pixels;
}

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

int WindowDpi(HWND window) {
  // Bound at run time: Windows 7 and 8 have no such export, and the program must start there.
  using GetDpiForWindowProc = UINT(WINAPI*)(HWND);
  static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowProc>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (getDpiForWindow && window) {
    const UINT dpi = getDpiForWindow(window);
    if (dpi > 0) return static_cast<int>(dpi);
  }
  return SystemDpi();
}

}  // namespace ui
