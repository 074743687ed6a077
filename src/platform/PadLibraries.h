// The pad libraries the input module's back ends call, built over SDL2 and hidapi:
// - an XInput-style layer: user indices 0 to 3 are the attached SDL game controllers other than
//   Sony's (each keeps its index while attached); rumble through SDL_GameControllerRumble;
// - a Sony pad library layer: user ids 1 to 4 are the attached SDL controllers of PS4 and PS5
//   type; reads give the library's pad data record, trigger effects go out through
//   SDL_GameControllerSendEffect (PS5 pads only);
// - hidapi for other HID pads, through a table of calls that tests replace with a double.
// SDL's game-controller subsystem starts on first use. Main thread only.
#pragma once

#include "platform/Types.h"

#include <string>
#include <vector>

// ---- XInput-style layer

struct qSXInputCapabilities
{
    u8 m_uType = 0;    // 1 gamepad
    u8 m_uSubType = 0; // 1 gamepad
    u16 m_uFlags = 0;
    u16 m_uVibrationLeft = 0;
    u16 m_uVibrationRight = 0;
};

struct qSXInputGamepad
{
    u16 m_uButtons = 0; // XInput button bits (A 0x1000, D-pad up 0x0001...)
    u8 m_uLeftTrigger = 0;
    u8 m_uRightTrigger = 0;
    i16 m_iThumbLX = 0;
    i16 m_iThumbLY = 0; // up is positive
    i16 m_iThumbRX = 0;
    i16 m_iThumbRY = 0;
};

inline constexpr u32 kPlatformPadSuccess = 0;
inline constexpr u32 kPlatformPadNotConnected = 1167;

// 0 on success; kPlatformPadNotConnected for an index without a pad.
u32 PlatformXInputGetCapabilities(u32 userIndex, u32 flags, qSXInputCapabilities& out);
u32 PlatformXInputGetState(u32 userIndex, qSXInputGamepad& out);
u32 PlatformXInputSetState(u32 userIndex, u16 leftMotor, u16 rightMotor);

// ---- Sony pad library layer

inline constexpr u32 kScePadDataSize = 128;
inline constexpr i32 kScePadTypeDualShock4 = 1;
inline constexpr i32 kScePadTypeDualSense = 2;

struct qSScePadTriggerCommand
{
    u32 m_uMode = 0; // 0 off, 1 feedback, 2 weapon, 3 vibration
    u8 m_auParameters[3] = {};
};

struct qSScePadTriggerEffect
{
    u8 m_uTriggerMask = 3;
    qSScePadTriggerCommand m_aCommands[2]; // L2, R2
};

i32 PlatformScePadInit();
// A handle (0 or more) for the user id's pad, negative when there is none.
i32 PlatformScePadOpen(i32 userId);
// Fills the 128-byte pad data record: button bits at 0, sticks at 4 to 7, triggers at 8 and 9,
// acceleration floats at 28, 32 and 36, the connected flag at 76. 0 on success.
i32 PlatformScePadReadState(i32 handle, u8* data);
i32 PlatformScePadSetVibrationMode(i32 handle, i32 mode);
i32 PlatformScePadGetControllerType(i32 handle, i32& outType);
i32 PlatformScePadSetTriggerEffect(i32 handle, const qSScePadTriggerEffect& effect);
i32 PlatformScePadSetVibration(i32 handle, u8 largeMotor, u8 smallMotor);
i32 PlatformScePadClose(i32 handle);

// With generic on (the Sony family is off), PS4 and PS5 pads take XInput places like any other
// pad, so that they still play; off, they wait for the Sony layer. Pads already placed in the
// family that no longer serves them are let go (open Sony handles stay until closed).
void SetPlatformSonyPadsGeneric(bool generic);
bool GetPlatformSonyPadsGeneric();

// Whether SDL drives a pad of this vendor and product (HID never takes such a pad).
bool IsPlatformPadDrivenBySdl(u16 vendorId, u16 productId);
// Forgets every XInput index and Sony handle and closes their controllers (tests, shutdown).
void ResetPlatformPads();

// ---- HID

struct qSPlatformHidDevice;

struct qSPlatformHidDeviceInfo
{
    std::string m_sPath;
    u16 m_uVendorId = 0;
    u16 m_uProductId = 0;
    std::u16string m_sProduct;
};

struct qSPlatformHidCalls
{
    i32 (*m_pInit)() = nullptr;
    i32 (*m_pExit)() = nullptr;
    std::vector<qSPlatformHidDeviceInfo> (*m_pEnumerate)(u16 vendorId, u16 productId) = nullptr;
    qSPlatformHidDevice* (*m_pOpenPath)(const char* path) = nullptr;
    // The report's length, 0 when none is waiting, negative when the device is gone.
    i32 (*m_pReadTimeout)(qSPlatformHidDevice* device, u8* buffer, u32 size, i32 milliseconds) = nullptr;
    void (*m_pClose)(qSPlatformHidDevice* device) = nullptr;
};

// hidapi's calls by default; a table replaces them (null restores hidapi).
void SetPlatformHidCalls(const qSPlatformHidCalls* calls);
const qSPlatformHidCalls& GetPlatformHidCalls();
