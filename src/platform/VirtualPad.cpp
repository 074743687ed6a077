/*
 * Plugs a virtual SDL joystick in and out, feeds it axis and button values, and records the rumble
 * and effects sent to it. SDL keeps the record's address as callback data, so Rumble and
 * SendEffect write straight into it and the record must not move while attached. Attaching stores
 * an open handle that the setters need; without it they do nothing.
 */
#include "platform/VirtualPad.h"

#include <SDL.h>

namespace
{
int Rumble(void* user, Uint16 low, Uint16 high)
{
    auto* pad = static_cast<qSPlatformVirtualPad*>(user);
    // Only the latest strengths are kept; the counter shows that a request came even when the
    // values are the same.
    pad->m_uLowRumble = low;
    pad->m_uHighRumble = high;
    ++pad->m_uRumbleCount;
    return 0;
}

int SendEffect(void* user, const void* data, int size)
{
    auto* pad = static_cast<qSPlatformVirtualPad*>(user);
    const u8* bytes = static_cast<const u8*>(data);
    // The bytes are copied because they belong to the caller; a size of zero or less leaves an
    // empty effect.
    pad->m_vLastEffect.assign(bytes, bytes + (size > 0 ? size : 0));
    ++pad->m_uEffectCount;
    return 0;
}

SDL_Joystick* Find(const qSPlatformVirtualPad& pad)
{
    return static_cast<SDL_Joystick*>(pad.m_pJoystick);
}
} // namespace

bool AttachPlatformVirtualPad(qSPlatformVirtualPad& pad, u16 vendorId, u16 productId, const char* name)
{
    // Without this hint SDL drops joystick input while the program has no focused window.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        return false;
    SDL_VirtualJoystickDesc desc;
    // Callbacks not set below must be null, so that SDL skips them.
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.vendor_id = vendorId;
    desc.product_id = productId;
    desc.name = name;
    desc.userdata = &pad;
    desc.Rumble = &Rumble;
    desc.SendEffect = &SendEffect;
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0)
        return false;
    // Held open so that values can be set before a controller opens it.
    pad.m_iInstanceId = SDL_JoystickGetDeviceInstanceID(index);
    pad.m_pJoystick = SDL_JoystickOpen(index);
    if (!pad.m_pJoystick)
    {
        // The index is still valid here, as no device was added or removed since the attach.
        SDL_JoystickDetachVirtual(index);
        pad.m_iInstanceId = -1;
        return false;
    }
    return true;
}

void DetachPlatformVirtualPad(qSPlatformVirtualPad& pad)
{
    // A pad never attached, or already detached, is left alone.
    if (pad.m_iInstanceId < 0)
        return;
    // Device indices move when pads leave: find ours by its instance.
    const int count = SDL_NumJoysticks();
    for (int index = 0; index < count; ++index)
    {
        if (SDL_JoystickGetDeviceInstanceID(index) == pad.m_iInstanceId)
        {
            SDL_JoystickDetachVirtual(index);
            // Detaching shifts the later indices and makes count stale, so the loop must stop
            // here.
            break;
        }
    }
    SDL_JoystickClose(Find(pad));
    pad.m_pJoystick = nullptr;
    pad.m_iInstanceId = -1;
    SDL_GameControllerUpdate();
}

void SetPlatformVirtualPadAxis(qSPlatformVirtualPad& pad, u32 axis, i16 value)
{
    // SDL only stores the value; it shows up at the next joystick update.
    if (SDL_Joystick* joystick = Find(pad))
        SDL_JoystickSetVirtualAxis(joystick, int(axis), value);
}

void SetPlatformVirtualPadButton(qSPlatformVirtualPad& pad, u32 button, bool down)
{
    if (SDL_Joystick* joystick = Find(pad))
        SDL_JoystickSetVirtualButton(joystick, int(button), down ? 1 : 0);
}

i32 PlatformVirtualPadButtonFromName(const char* name)
{
    return i32(SDL_GameControllerGetButtonFromString(name));
}

u32 PlatformVirtualPadButtonCount()
{
    // Attaching declares this same count, so valid button numbers run from 0 to one less.
    return SDL_CONTROLLER_BUTTON_MAX;
}
