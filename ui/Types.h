// Basic types of the control layer: the VCL-like names the window code is written against.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

namespace ui {

// Colours are 24-bit values in blue-green-red order, like COLORREF (0x0000FF is red).
using TColor = uint32_t;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clNone = 0x1FFFFFFF;

class TObject {
 public:
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* sender)>;

// One window message as the replaceable window procedures see it.
struct TMessage {
  UINT Msg = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
  LRESULT Result = 0;
};
using TWndMethod = std::function<void(TMessage& message)>;

// The mouse enter and leave notifications that windowed controls pass through their
// window procedure, with the numbers the window code expects.
constexpr UINT CM_MOUSEENTER = 0xB013;
constexpr UINT CM_MOUSELEAVE = 0xB014;

enum TCursor { crDefault, crHandPoint, crSizeWE };
enum TAlignment { taLeftJustify, taRightJustify, taCenter };

}  // namespace ui
