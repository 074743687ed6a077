#include "input/PadDriver.h"

void qCPadDriver::OnDeviceChange(u32 code, u64)
{
    if (code == kDeviceNodesChanged || code == kDeviceArrival || code == kDeviceRemoveComplete)
        s_bNeedsDetection = true;
}

void qCPadDriver::ReleaseHidDescriptions()
{
    if (s_vHidDescriptions.GetCapacity() == 0)
        return;
    s_vHidDescriptions.Clear();
}
