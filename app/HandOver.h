// A second start hands over to the running copy: restores it from the tray and brings it
// to the front. The running copy may be blocked (waiting for an erase to end while it
// closes), so every message to it is sent with a time limit and the second copy goes on.
#pragma once

#include <windows.h>

// How long the second copy waits for the running copy to take one message.
constexpr UINT kHandOverTimeoutMs = 2000;

// Hands over to the running copy's main window `running`.
void HandOverTo(HWND running);

// Finds the running copy's window ("TfrmMainForm", "Kestrel") and hands over to it.
void HandOver();
