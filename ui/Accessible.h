// What screen readers ask the form (WM_GETOBJECT, OBJID_CLIENT): its windowless controls that
// take focus, each with its name (the caption it shows), its role and its value if it has
// one, the focused one and their places; Enter's action is their click.
#pragma once

#include <windows.h>

namespace ui {

class TForm;

// The answer to WM_GETOBJECT for the form's client area.
LRESULT AccessibleClientResult(TForm& form, WPARAM wParam);

class TControl;
// Tells screen readers that the value of `control`, a child of its form's client, changed
// (nothing while it is not one: hidden, or taking no focus).
void NotifyValueChanged(TControl& control);

}  // namespace ui
