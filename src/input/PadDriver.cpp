/*
 * Turns device-change events into one static flag and gives back the description list's memory.
 */
#include "input/PadDriver.h"

#include "input/PadDescription.h"

void qCPadDriver::OnDeviceChange(u32 code, u64)
{
    if (code == kDeviceNodesChanged || code == kDeviceArrival || code == kDeviceRemoveComplete)
        s_bNeedsDetection = true;
}

void qCPadDriver::ReleaseHidDescriptions()
{
    std::vector<qSInputPadDescription>& descriptions = GetPadDescriptions();
    if (descriptions.capacity() == 0)
        return;
    // The swap frees the capacity too; clear() would keep it.
    std::vector<qSInputPadDescription>().swap(descriptions);
}
