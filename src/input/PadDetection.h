// Pad detection follows the main window's device changes: a start hook (priority 700) joins the
// pad driver's listener to the process-wide device-change list, and at shutdown leaves it and
// frees the driver's HID description table.
#pragma once

#include "app/DeviceChange.h"

void PadDetectionHook(bool start);
// The entry the hook manages.
qSDeviceChangeListener GetPadDetectionListener();
