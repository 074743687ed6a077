// Virtual game pads for tests and demos on machines without a pad: an SDL virtual joystick of the
// game-controller kind with the given vendor and product (a DualSense is 0x054C/0x0CE6), whose
// rumble and effect requests are recorded. Main thread only.
#pragma once

#include "platform/Types.h"

#include <vector>

struct qSPlatformVirtualPad
{
    i32 m_iInstanceId = -1;
    void* m_pJoystick = nullptr; // held open while attached
    u16 m_uLowRumble = 0;
    u16 m_uHighRumble = 0;
    u32 m_uRumbleCount = 0;
    std::vector<u8> m_vLastEffect;
    u32 m_uEffectCount = 0;
};

// Attaches a pad with the six controller axes and fifteen buttons in SDL's controller order;
// false when SDL refuses. The record must outlive the attachment.
bool AttachPlatformVirtualPad(qSPlatformVirtualPad& pad, u16 vendorId, u16 productId, const char* name);
void DetachPlatformVirtualPad(qSPlatformVirtualPad& pad);
// SDL controller axis (0 left x ... 5 right trigger) and button numbers.
void SetPlatformVirtualPadAxis(qSPlatformVirtualPad& pad, u32 axis, i16 value);
void SetPlatformVirtualPadButton(qSPlatformVirtualPad& pad, u32 button, bool down);
// The SDL controller button a name gives ("a", "dpright", "leftshoulder"...); -1 for none.
i32 PlatformVirtualPadButtonFromName(const char* name);
// The number of buttons SetPlatformVirtualPadButton takes.
u32 PlatformVirtualPadButtonCount();
