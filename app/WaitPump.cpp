#include "app/WaitPump.h"

#include "disklib/system/HiTimer.h"
#include "ui/Application.h"

namespace {
void PumpOnUserInterfaceThread() { ui::Application->ProcessMessages(); }
}  // namespace

void PumpWindowMessagesDuringWaits() { HiTimer::SetMessagePump(&PumpOnUserInterfaceThread); }
