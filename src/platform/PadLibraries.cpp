#include "platform/PadLibraries.h"

#include <SDL.h>
#include <hidapi.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// How long one rumble request lasts: reads resend it every frame.
constexpr Uint32 kRumbleMilliseconds = 250;

struct SPad
{
    SDL_GameController* m_pController = nullptr;
    SDL_JoystickID m_iInstance = -1;
};

SPad gXInputPads[4];
SPad gSonyPads[4]; // user ids 1 to 4
bool gSonyOpen[4] = {};
bool gbSonyGeneric = false;

bool StartControllers()
{
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER))
        return true;
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    return SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

bool IsSonyType(SDL_GameControllerType type)
{
    return type == SDL_CONTROLLER_TYPE_PS4 || type == SDL_CONTROLLER_TYPE_PS5;
}

bool IsAttached(const SPad& pad)
{
    return pad.m_pController && SDL_GameControllerGetAttached(pad.m_pController);
}

void Release(SPad& pad)
{
    if (pad.m_pController)
        SDL_GameControllerClose(pad.m_pController);
    pad = SPad();
}

bool IsTaken(SDL_JoystickID instance)
{
    for (const SPad& pad : gXInputPads)
        if (pad.m_pController && pad.m_iInstance == instance)
            return true;
    for (const SPad& pad : gSonyPads)
        if (pad.m_pController && pad.m_iInstance == instance)
            return true;
    return false;
}

// Drops pads that left and gives new controllers the free places of their family.
void Refresh()
{
    if (!StartControllers())
        return;
    SDL_GameControllerUpdate();
    for (SPad& pad : gXInputPads)
        if (pad.m_pController && !IsAttached(pad))
            Release(pad);
    for (u32 i = 0; i < 4; ++i)
        if (gSonyPads[i].m_pController && !IsAttached(gSonyPads[i]) && !gSonyOpen[i])
            Release(gSonyPads[i]);
    const int count = SDL_NumJoysticks();
    for (int index = 0; index < count; ++index)
    {
        if (!SDL_IsGameController(index) || IsTaken(SDL_JoystickGetDeviceInstanceID(index)))
            continue;
        const bool sony = IsSonyType(SDL_GameControllerTypeForIndex(index)) && !gbSonyGeneric;
        SPad* places = sony ? gSonyPads : gXInputPads;
        SPad* free = std::find_if(places, places + 4, [](const SPad& p) { return p.m_pController == nullptr; });
        if (free == places + 4)
            continue;
        SDL_GameController* controller = SDL_GameControllerOpen(index);
        if (!controller)
            continue;
        free->m_pController = controller;
        free->m_iInstance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    }
}

i16 Axis(SDL_GameController* c, SDL_GameControllerAxis axis)
{
    return SDL_GameControllerGetAxis(c, axis);
}

bool Button(SDL_GameController* c, SDL_GameControllerButton button)
{
    return SDL_GameControllerGetButton(c, button) != 0;
}

u8 TriggerByte(SDL_GameController* c, SDL_GameControllerAxis axis)
{
    return u8(std::clamp<i32>(Axis(c, axis), 0, 32767) * 255 / 32767);
}

u8 StickByte(i16 value)
{
    return u8((i32(value) + 32768) >> 8);
}

SPad* SonyPad(i32 handle)
{
    return handle >= 0 && handle < 4 && gSonyOpen[handle] ? &gSonyPads[handle] : nullptr;
}

// ---- hidapi

i32 HidInit()
{
    return hid_init();
}

i32 HidExit()
{
    return hid_exit();
}

std::vector<qSPlatformHidDeviceInfo> HidEnumerate(u16 vendorId, u16 productId)
{
    std::vector<qSPlatformHidDeviceInfo> devices;
    hid_device_info* list = hid_enumerate(vendorId, productId);
    for (hid_device_info* info = list; info; info = info->next)
    {
        qSPlatformHidDeviceInfo device;
        device.m_sPath = info->path ? info->path : "";
        device.m_uVendorId = info->vendor_id;
        device.m_uProductId = info->product_id;
        // hidapi's wide text is UTF-32 here.
        for (const wchar_t* c = info->product_string; c && *c; ++c)
        {
            const u32 code = u32(*c);
            if (code < 0x10000)
                device.m_sProduct.push_back(char16_t(code));
            else if (code <= 0x10FFFF)
            {
                device.m_sProduct.push_back(char16_t(0xD800 + ((code - 0x10000) >> 10)));
                device.m_sProduct.push_back(char16_t(0xDC00 + ((code - 0x10000) & 0x3FF)));
            }
        }
        devices.push_back(std::move(device));
    }
    hid_free_enumeration(list);
    return devices;
}

qSPlatformHidDevice* HidOpenPath(const char* path)
{
    return reinterpret_cast<qSPlatformHidDevice*>(hid_open_path(path));
}

i32 HidReadTimeout(qSPlatformHidDevice* device, u8* buffer, u32 size, i32 milliseconds)
{
    return hid_read_timeout(reinterpret_cast<hid_device*>(device), buffer, size, milliseconds);
}

void HidClose(qSPlatformHidDevice* device)
{
    hid_close(reinterpret_cast<hid_device*>(device));
}

const qSPlatformHidCalls kHidapiCalls = {&HidInit, &HidExit, &HidEnumerate, &HidOpenPath, &HidReadTimeout, &HidClose};
qSPlatformHidCalls gHidCalls = kHidapiCalls;
} // namespace

// ---------------------------------------------------------------------------------------------

u32 PlatformXInputGetCapabilities(u32 userIndex, u32 flags, qSXInputCapabilities& out)
{
    (void)flags;
    out = qSXInputCapabilities();
    if (userIndex >= 4)
        return kPlatformPadNotConnected;
    Refresh();
    if (!IsAttached(gXInputPads[userIndex]))
        return kPlatformPadNotConnected;
    out.m_uType = 1;
    out.m_uSubType = 1;
    if (SDL_GameControllerHasRumble(gXInputPads[userIndex].m_pController))
        out.m_uVibrationLeft = out.m_uVibrationRight = 0xFFFF;
    return kPlatformPadSuccess;
}

u32 PlatformXInputGetState(u32 userIndex, qSXInputGamepad& out)
{
    out = qSXInputGamepad();
    if (userIndex >= 4 || !StartControllers())
        return kPlatformPadNotConnected;
    SDL_GameControllerUpdate();
    SDL_GameController* c = gXInputPads[userIndex].m_pController;
    if (!c || !SDL_GameControllerGetAttached(c))
        return kPlatformPadNotConnected;
    static const struct
    {
        SDL_GameControllerButton m_eButton;
        u16 m_uBit;
    } kButtons[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, 0x0001},     {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0x0002},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0x0004},   {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0x0008},
        {SDL_CONTROLLER_BUTTON_START, 0x0010},       {SDL_CONTROLLER_BUTTON_BACK, 0x0020},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, 0x0040},   {SDL_CONTROLLER_BUTTON_RIGHTSTICK, 0x0080},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0x0100}, {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 0x0200},
        {SDL_CONTROLLER_BUTTON_A, 0x1000},           {SDL_CONTROLLER_BUTTON_B, 0x2000},
        {SDL_CONTROLLER_BUTTON_X, 0x4000},           {SDL_CONTROLLER_BUTTON_Y, 0x8000},
    };
    for (const auto& b : kButtons)
        out.m_uButtons = u16(out.m_uButtons | (Button(c, b.m_eButton) ? b.m_uBit : 0));
    out.m_uLeftTrigger = TriggerByte(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
    out.m_uRightTrigger = TriggerByte(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    // SDL's y grows downwards, XInput's upwards.
    auto up = [](i16 y) { return i16(-1 - i32(y)); };
    out.m_iThumbLX = Axis(c, SDL_CONTROLLER_AXIS_LEFTX);
    out.m_iThumbLY = up(Axis(c, SDL_CONTROLLER_AXIS_LEFTY));
    out.m_iThumbRX = Axis(c, SDL_CONTROLLER_AXIS_RIGHTX);
    out.m_iThumbRY = up(Axis(c, SDL_CONTROLLER_AXIS_RIGHTY));
    return kPlatformPadSuccess;
}

u32 PlatformXInputSetState(u32 userIndex, u16 leftMotor, u16 rightMotor)
{
    if (userIndex >= 4 || !IsAttached(gXInputPads[userIndex]))
        return kPlatformPadNotConnected;
    // A pad without motors vibrates nothing, and that is no error.
    SDL_GameControllerRumble(gXInputPads[userIndex].m_pController, leftMotor, rightMotor, kRumbleMilliseconds);
    return kPlatformPadSuccess;
}

i32 PlatformScePadInit()
{
    return StartControllers() ? 0 : -1;
}

i32 PlatformScePadOpen(i32 userId)
{
    if (userId < 1 || userId > 4)
        return -1;
    Refresh();
    const i32 handle = userId - 1;
    if (!IsAttached(gSonyPads[handle]) || gSonyOpen[handle])
        return -1;
    gSonyOpen[handle] = true;
    return handle;
}

i32 PlatformScePadReadState(i32 handle, u8* data)
{
    SPad* pad = SonyPad(handle);
    if (!pad || !data)
        return -1;
    std::memset(data, 0, kScePadDataSize);
    SDL_GameControllerUpdate();
    SDL_GameController* c = pad->m_pController;
    if (!c || !SDL_GameControllerGetAttached(c))
        return 0; // read, but no longer connected
    static const struct
    {
        SDL_GameControllerButton m_eButton;
        u32 m_uBit;
    } kButtons[] = {
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, 0x0002},    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, 0x0004},
        {SDL_CONTROLLER_BUTTON_START, 0x0008},        {SDL_CONTROLLER_BUTTON_DPAD_UP, 0x0010},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0x0020},   {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0x0040},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0x0080},    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0x0400},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 0x0800}, {SDL_CONTROLLER_BUTTON_Y, 0x1000},
        {SDL_CONTROLLER_BUTTON_B, 0x2000},            {SDL_CONTROLLER_BUTTON_A, 0x4000},
        {SDL_CONTROLLER_BUTTON_X, 0x8000},            {SDL_CONTROLLER_BUTTON_TOUCHPAD, 0x100000},
    };
    u32 buttons = 0;
    for (const auto& b : kButtons)
        buttons |= Button(c, b.m_eButton) ? b.m_uBit : 0;
    std::memcpy(data, &buttons, 4);
    data[4] = StickByte(Axis(c, SDL_CONTROLLER_AXIS_LEFTX));
    data[5] = StickByte(Axis(c, SDL_CONTROLLER_AXIS_LEFTY));
    data[6] = StickByte(Axis(c, SDL_CONTROLLER_AXIS_RIGHTX));
    data[7] = StickByte(Axis(c, SDL_CONTROLLER_AXIS_RIGHTY));
    data[8] = TriggerByte(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
    data[9] = TriggerByte(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    float acceleration[3] = {};
    if (SDL_GameControllerHasSensor(c, SDL_SENSOR_ACCEL))
    {
        SDL_GameControllerSetSensorEnabled(c, SDL_SENSOR_ACCEL, SDL_TRUE);
        SDL_GameControllerGetSensorData(c, SDL_SENSOR_ACCEL, acceleration, 3);
        // The library reports gravity in g.
        for (float& a : acceleration)
            a /= SDL_STANDARD_GRAVITY;
    }
    std::memcpy(data + 28, acceleration, sizeof(acceleration));
    data[76] = 1;
    return 0;
}

i32 PlatformScePadSetVibrationMode(i32 handle, i32 mode)
{
    (void)mode;
    return SonyPad(handle) ? 0 : -1;
}

i32 PlatformScePadGetControllerType(i32 handle, i32& outType)
{
    SPad* pad = SonyPad(handle);
    if (!pad || !pad->m_pController)
        return -1;
    outType = SDL_GameControllerGetType(pad->m_pController) == SDL_CONTROLLER_TYPE_PS5 ? kScePadTypeDualSense
                                                                                       : kScePadTypeDualShock4;
    return 0;
}

i32 PlatformScePadSetTriggerEffect(i32 handle, const qSScePadTriggerEffect& effect)
{
    SPad* pad = SonyPad(handle);
    if (!pad || !IsAttached(*pad) || SDL_GameControllerGetType(pad->m_pController) != SDL_CONTROLLER_TYPE_PS5)
        return -1;
    // The DualSense effects record: enable bits, then the right trigger's effect at 10 and the
    // left one's at 21 (mode, then its parameters).
    u8 packet[47] = {};
    packet[0] = u8((effect.m_uTriggerMask & 1 ? 0x08 : 0) | (effect.m_uTriggerMask & 2 ? 0x04 : 0));
    auto put = [](u8* out, const qSScePadTriggerCommand& command) {
        out[0] = u8(command.m_uMode);
        std::memcpy(out + 1, command.m_auParameters, 3);
    };
    put(packet + 21, effect.m_aCommands[0]);
    put(packet + 10, effect.m_aCommands[1]);
    return SDL_GameControllerSendEffect(pad->m_pController, packet, sizeof(packet));
}

i32 PlatformScePadSetVibration(i32 handle, u8 largeMotor, u8 smallMotor)
{
    SPad* pad = SonyPad(handle);
    if (!pad || !IsAttached(*pad))
        return -1;
    return SDL_GameControllerRumble(pad->m_pController, u16(largeMotor * 257), u16(smallMotor * 257),
                                    kRumbleMilliseconds);
}

i32 PlatformScePadClose(i32 handle)
{
    SPad* pad = SonyPad(handle);
    if (!pad)
        return -1;
    gSonyOpen[handle] = false;
    if (!IsAttached(*pad))
        Release(*pad);
    return 0;
}

bool IsPlatformPadDrivenBySdl(u16 vendorId, u16 productId)
{
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER))
        return false;
    const int count = SDL_NumJoysticks();
    for (int index = 0; index < count; ++index)
    {
        if (SDL_JoystickGetDeviceVendor(index) == vendorId && SDL_JoystickGetDeviceProduct(index) == productId)
            return true;
    }
    return false;
}

void SetPlatformSonyPadsGeneric(bool generic)
{
    if (generic == gbSonyGeneric)
        return;
    gbSonyGeneric = generic;
    if (generic)
    {
        for (u32 i = 0; i < 4; ++i)
            if (!gSonyOpen[i])
                Release(gSonyPads[i]);
        return;
    }
    for (SPad& pad : gXInputPads)
        if (pad.m_pController && IsSonyType(SDL_GameControllerGetType(pad.m_pController)))
            Release(pad);
}

bool GetPlatformSonyPadsGeneric()
{
    return gbSonyGeneric;
}

void ResetPlatformPads()
{
    for (SPad& pad : gXInputPads)
        Release(pad);
    for (u32 i = 0; i < 4; ++i)
    {
        Release(gSonyPads[i]);
        gSonyOpen[i] = false;
    }
}

void SetPlatformHidCalls(const qSPlatformHidCalls* calls)
{
    gHidCalls = calls ? *calls : kHidapiCalls;
}

const qSPlatformHidCalls& GetPlatformHidCalls()
{
    return gHidCalls;
}
