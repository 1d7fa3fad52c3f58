// The disk library's waits (open retries, command time-outs) pump the window's messages, so
// that device changes, timers and the tray go on while a drive is waited for. Waits on any
// other thread (the erase worker) leave their queues alone.
#pragma once

void PumpWindowMessagesDuringWaits();
