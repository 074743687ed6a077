// Pad states, the pad driver's three back ends and the candidate lists.
#include "input/PadCandidates.h"
#include "input/PadDescription.h"
#include "input/PadManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// A NaN fails the comparison inside std::max and comes out as lo, so the integer conversions fed
// by this never see one.
f32 Clamp(f32 v, f32 lo, f32 hi)
{
    return std::min(hi, std::max(lo, v));
}

// Entry i names button 10 + i, so button 16 reads kCommonLabels[6], "Left stick up". The first ten
// buttons differ between families and have their own tables below.
constexpr const char* kCommonLabels[14] = {"Left stick thumb", "Right stick thumb", "D-pad up",         "D-pad down",
                                           "D-pad left",       "D-pad right",       "Left stick up",    "Left stick down",
                                           "Left stick left",  "Left stick right",  "Right stick up",   "Right stick down",
                                           "Right stick left", "Right stick right"};
constexpr const char* kXInputLabels[10] = {"A", "B", "X", "Y", "LB", "RB", "LT", "RT", "Back", "Start"};
constexpr const char* kSonyLabels[10] = {"Cross", "Circle", "Square", "Triangle", "L1",
                                         "R1",    "L2",     "R2",     "Share",    "Options"};

// Buttons 16 to 23 from the direction amounts of the sticks, before the analog dead zones.
u32 StickDirectionButtons(const qSInputPadState& state)
{
    // Negative Y is up and negative X is left, so the order up, down, left, right gives bits 16 to
    // 19 for the left stick and 20 to 23 for the right. The sticks must already be set for the
    // current reading.
    const f32 amounts[8] = {std::max(0.0f, -state.m_oLeftStick.m_fY),  std::max(0.0f, state.m_oLeftStick.m_fY),
                            std::max(0.0f, -state.m_oLeftStick.m_fX),  std::max(0.0f, state.m_oLeftStick.m_fX),
                            std::max(0.0f, -state.m_oRightStick.m_fY), std::max(0.0f, state.m_oRightStick.m_fY),
                            std::max(0.0f, -state.m_oRightStick.m_fX), std::max(0.0f, state.m_oRightStick.m_fX)};
    u32 buttons = 0;
    for (u32 i = 0; i < 8; ++i)
        buttons |= amounts[i] > 0.5f ? 1u << (16 + i) : 0u;
    return buttons;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Pad states

void qSInputPadStick::Set(f32 x, f32 y)
{
    const f32 squared = x * x + y * y;
    // The dead zone is a circle around the centre, compared squared to spare the root. With 0.2,
    // (0.1, 0.1) gives 0.02 against 0.04 and becomes zero, while (0.15, 0.15) gives 0.045 and
    // passes unscaled. A NaN fails the first comparison, so the finite test is what catches it,
    // along with an overflowing square.
    if (m_fDeadZone * m_fDeadZone > squared || !std::isfinite(squared))
    {
        m_fX = m_fY = 0.0f;
        return;
    }
    const f32 length = std::sqrt(squared);
    if (length > 1.0f)
    {
        // A corner reading is pulled back to the unit circle with its direction kept: (1, 1)
        // becomes about (0.707, 0.707).
        x /= length;
        y /= length;
    }
    m_fX = x;
    m_fY = y;
}

// The value is not limited to a range, since acceleration is stored through here too. The dead
// zone works on the magnitude, so negative readings are treated like positive ones.
void qSInputPadAnalog::Set(f32 value)
{
    m_fValue = m_fDeadZone > std::fabs(value) || !std::isfinite(value) ? 0.0f : value;
}

// The order has to match the analog slots: four directions for the left stick, four for the right,
// then triggers and motion. HID descriptions use the same order for their axis names, and
// ApplyPadReport copies axis i into slot i.
const char* qSInputPadState::GetAnalogName(u32 index)
{
    static const char* const kNames[AnalogCount] = {
        "LeftUp", "LeftDown", "LeftLeft", "LeftRight", "RightUp", "RightDown", "RightLeft", "RightRight",
        "Lt",     "Rt",       "DownX",    "DownY",     "DownZ",   "AngularSpeedX", "AngularSpeedY", "AngularSpeedZ"};
    return index < AnalogCount ? kNames[index] : "";
}

void qSInputPadState::SetSticks(f32 lx, f32 ly, f32 rx, f32 ry)
{
    m_oLeftStick.Set(lx, ly);
    m_oRightStick.Set(rx, ry);
    SetDirectionAmounts();
}

// Splits each signed stick axis into two amounts that are zero or more, so at most one of an
// opposite pair is non-zero. It reads the stored stick values, which is why SetSticks calls it
// last; each amount then passes its own dead zone as well.
void qSInputPadState::SetDirectionAmounts()
{
    const qSInputPadStick* sticks[2] = {&m_oLeftStick, &m_oRightStick};
    for (u32 s = 0; s < 2; ++s)
    {
        m_aAnalogs[s * 4 + 0].Set(std::max(0.0f, -sticks[s]->m_fY));
        m_aAnalogs[s * 4 + 1].Set(std::max(0.0f, sticks[s]->m_fY));
        m_aAnalogs[s * 4 + 2].Set(std::max(0.0f, -sticks[s]->m_fX));
        m_aAnalogs[s * 4 + 3].Set(std::max(0.0f, sticks[s]->m_fX));
    }
}

// The combined axis is right minus left, taken from the arguments before the analog dead zones.
// Left 0.25 and right 0.75 give 0.5, and two triggers held equally cancel to 0.
void qSInputPadState::SetTriggers(f32 left, f32 right)
{
    m_aAnalogs[Lt].Set(left);
    m_aAnalogs[Rt].Set(right);
    m_oTriggerAxis.Set(right - left, 0.0f);
}

// Fields are zeroed directly so that dead zones, vibration requests and trigger effects survive
// the reset.
void qSInputPadState::ResetInputs()
{
    m_oLeftStick.m_fX = m_oLeftStick.m_fY = 0.0f;
    m_oRightStick.m_fX = m_oRightStick.m_fY = 0.0f;
    m_oTriggerAxis.m_fX = m_oTriggerAxis.m_fY = 0.0f;
    for (qSInputPadAnalog& analog : m_aAnalogs)
        analog.m_fValue = 0.0f;
    m_uButtons = 0;
}

// Exact comparison with zero works because Set stores exactly 0 inside a dead zone. The stick
// direction amounts and the motion values are not looked at, so a pad reporting acceleration can
// still be neutral.
bool qSInputPadState::IsNeutral() const
{
    return m_oLeftStick.m_fX == 0.0f && m_oLeftStick.m_fY == 0.0f && m_oRightStick.m_fX == 0.0f &&
           m_oRightStick.m_fY == 0.0f && m_aAnalogs[Lt].m_fValue == 0.0f && m_aAnalogs[Rt].m_fValue == 0.0f &&
           m_uButtons == 0;
}

// ---------------------------------------------------------------------------------------------
// Drivers

const char* qIInputPadDriver::GetButtonLabel(u32 index) const
{
    static const char* const kLabels[24] = {"Button 0",  "Button 1",  "Button 2",  "Button 3",  "Button 4",
                                            "Button 5",  "Button 6",  "Button 7",  "Button 8",  "Button 9",
                                            "Button 10", "Button 11", "Button 12", "Button 13", "Button 14",
                                            "Button 15", "Button 16", "Button 17", "Button 18", "Button 19",
                                            "Button 20", "Button 21", "Button 22", "Button 23"};
    return index < 24 ? kLabels[index] : "";
}

// Each handle is reset once it is closed, so a second call closes nothing again. The description
// pointer is left as it is, which is why GetButtonLabel tests the HID device before using it.
void qCWindowsPadDriver::Close()
{
    m_uXInputIndex = kNoXInputIndex;
    m_oCapabilities = qSXInputCapabilities();
    if (m_iSonyHandle != -1)
        PlatformScePadClose(m_iSonyHandle);
    m_iSonyUserId = m_iSonyHandle = -1;
    // A dropped HID pad's device is closed too, so that it does not stay open for the whole run.
    if (m_pHidDevice)
        GetPlatformHidCalls().m_pClose(m_pHidDevice);
    m_pHidDevice = nullptr;
}

// A HID label is a pointer into the description's own string, so it lasts only as long as that
// description stays in place.
const char* qCWindowsPadDriver::GetButtonLabel(u32 index) const
{
    if (index >= 24)
        return "<undefined button label>";
    if (m_uXInputIndex != kNoXInputIndex || m_iSonyUserId != -1)
    {
        if (index >= 10)
            return kCommonLabels[index - 10];
        return m_uXInputIndex != kNoXInputIndex ? kXInputLabels[index] : kSonyLabels[index];
    }
    if (m_pHidDevice && m_pDescription)
        return m_pDescription->m_asLabels[index].GetData();
    return "<undefined button label>";
}

// The back ends are tried in a fixed order and the first one held decides the result. False means
// that the pad could not be read or that no back end is held.
bool qCWindowsPadDriver::Read(qSInputPadState& state)
{
    if (m_uXInputIndex != kNoXInputIndex)
        return ReadXInput(state);
    if (m_iSonyUserId != -1)
        return ReadSony(state);
    if (m_pHidDevice)
        return ReadHid(state);
    return false;
}

// Sends the motor speeds first and then reads the pad. If either call fails, the input values in
// the state are left as they were.
bool qCWindowsPadDriver::ReadXInput(qSInputPadState& state)
{
    const f32 strength = qCInputPadManager::Get().GetVibrationStrength();
    const qCInputPadVibrationState& request = state.m_oVibration;
    u16 left, right;
    if (request.m_bXInputStateSet)
    {
        // An explicit request is already in motor units, so only the strength is applied: 40000 at
        // strength 0.5 gives 20000. Clamping before the cast matters, as converting an
        // out-of-range float to u16 is undefined.
        left = u16(Clamp(f32(request.m_oXInputState.m_uLeftMotorSpeed) * strength, 0.0f, 65535.0f));
        right = u16(Clamp(f32(request.m_oXInputState.m_uRightMotorSpeed) * strength, 0.0f, 65535.0f));
    }
    else
    {
        // The default request is a fraction instead, scaled to the motor range after clamping: 0.5
        // at full strength gives 32767.
        left = u16(Clamp(request.m_fDefaultLeft * strength, 0.0f, 1.0f) * 65535.0f);
        right = u16(Clamp(request.m_fDefaultRight * strength, 0.0f, 1.0f) * 65535.0f);
    }
    qSXInputGamepad pad;
    if (PlatformXInputSetState(m_uXInputIndex, left, right) != 0 || PlatformXInputGetState(m_uXInputIndex, pad) != 0)
        return false;
    // The offset makes both ends exact: -32768 maps to -1 and 32767 to 1. The price is that a raw
    // 0 gives about 0.000015, which becomes a true zero only through a dead zone.
    auto axis = [](i16 t) { return Clamp((f32(t) + 32768.0f) / 32767.5f - 1.0f, -1.0f, 1.0f); };
    // XInput reports up as positive Y, while the pad state has up as negative, so both Y axes are
    // negated.
    state.SetSticks(axis(pad.m_iThumbLX), -axis(pad.m_iThumbLY), axis(pad.m_iThumbRX), -axis(pad.m_iThumbRY));
    const f32 lt = f32(pad.m_uLeftTrigger) / 255.0f, rt = f32(pad.m_uRightTrigger) / 255.0f;
    state.SetTriggers(lt, rt);
    // Entry b is the XInput mask for button b, in the order of the label tables. The two zero
    // entries are the triggers, which have no bit in the word and are added below from their
    // analog values.
    static const u16 kBits[16] = {0x1000, 0x2000, 0x4000, 0x8000, 0x0100, 0x0200, 0, 0,
                                  0x0020, 0x0010, 0x0040, 0x0080, 0x0001, 0x0002, 0x0004, 0x0008};
    u32 buttons = 0;
    for (u32 b = 0; b < 16; ++b)
        buttons |= (kBits[b] && (pad.m_uButtons & kBits[b])) ? 1u << b : 0u;
    buttons |= pad.m_uLeftTrigger > 30 ? 1u << 6 : 0u;
    buttons |= pad.m_uRightTrigger > 30 ? 1u << 7 : 0u;
    // The direction buttons depend on the sticks set above, so this has to come after SetSticks.
    state.m_uButtons = buttons | StickDirectionButtons(state);
    return true;
}

bool qCWindowsPadDriver::ReadSony(qSInputPadState& state)
{
    u8 data[kScePadDataSize] = {};
    // A zero in byte 76 counts as not connected, the same test EnumerateSony applies before it
    // lists a pad.
    if (PlatformScePadReadState(m_iSonyHandle, data) != 0 || data[76] == 0)
        return false;
    // Maps 0 to -1 and 255 to 1. No byte lands on 0: 127 and 128 give about -0.004 and 0.004. Y is
    // not negated here.
    auto axis = [](u8 b) { return Clamp(f32(b) / 127.5f - 1.0f, -1.0f, 1.0f); };
    state.SetSticks(axis(data[4]), axis(data[5]), axis(data[6]), axis(data[7]));
    const f32 lt = Clamp(f32(data[8]) / 255.0f, 0.0f, 1.0f), rt = Clamp(f32(data[9]) / 255.0f, 0.0f, 1.0f);
    state.m_aAnalogs[qSInputPadState::Lt].Set(lt);
    state.m_aAnalogs[qSInputPadState::Rt].Set(rt);
    u32 bits = 0;
    std::memcpy(&bits, data, 4);
    static const u32 kBits[16] = {0x4000, 0x2000, 0x8000, 0x1000, 0x0400, 0x0800, 0, 0,
                                  0x100000, 0x0008, 0x0002, 0x0004, 0x0010, 0x0040, 0x0080, 0x0020};
    u32 buttons = 0;
    for (u32 b = 0; b < 16; ++b)
        buttons |= (kBits[b] && (bits & kBits[b])) ? 1u << b : 0u;
    // The test is on the scaled value, so byte 128 (about 0.502) presses the trigger button and
    // 127 (about 0.498) does not.
    buttons |= lt > 0.5f ? 1u << 6 : 0u;
    buttons |= rt > 0.5f ? 1u << 7 : 0u;
    state.m_uButtons = buttons | StickDirectionButtons(state);
    f32 acceleration[3];
    std::memcpy(acceleration, data + 28, sizeof(acceleration));
    for (u32 i = 0; i < 3; ++i)
        state.m_aAnalogs[qSInputPadState::DownX + i].Set(acceleration[i]);

    qSScePadTriggerEffect effect;
    for (u32 t = 0; t < 2; ++t)
    {
        const qCInputPadTriggerVibrationState& request = state.m_aTriggerEffects[t];
        qSScePadTriggerCommand& command = effect.m_aCommands[t];
        if (!request.m_bSceStateSet)
            continue; // off
        const u8* p = request.m_oSceState.m_auBytes;
        command.m_uMode = p[0];
        // The parameters of each mode sit one after another behind the mode byte: mode 1 uses
        // bytes 1 and 2, mode 2 bytes 3 to 5, and other modes bytes 6 to 8.
        const u32 first = p[0] == 1 ? 1 : (p[0] == 2 ? 3 : 6);
        const u32 count = p[0] == 1 ? 2 : 3;
        for (u32 i = 0; i < count; ++i)
            command.m_auParameters[i] = p[first + i];
    }
    PlatformScePadSetTriggerEffect(m_iSonyHandle, effect);

    const f32 strength = qCInputPadManager::Get().GetVibrationStrength();
    const qCInputPadVibrationState& request = state.m_oVibration;
    u8 large, small;
    if (request.m_bSceStateSet)
    {
        large = u8(Clamp(f32(request.m_oSceState.m_uLeftMotor) * strength / 255.0f, 0.0f, 1.0f) * 255.0f);
        small = u8(Clamp(f32(request.m_oSceState.m_uRightMotor) * strength / 255.0f, 0.0f, 1.0f) * 255.0f);
    }
    else
        large = small = u8(Clamp(std::max(request.m_fDefaultLeft, request.m_fDefaultRight) * strength, 0.0f, 1.0f) * 255.0f);
    // The results of the effect and vibration calls are ignored, so a pad that refuses output
    // still counts as read.
    PlatformScePadSetVibration(m_iSonyHandle, large, small);
    return true;
}

// The zero timeout keeps the call from waiting for the pad. At most one report is taken per call.
bool qCWindowsPadDriver::ReadHid(qSInputPadState& state)
{
    u8 report[512];
    const i32 length = GetPlatformHidCalls().m_pReadTimeout(m_pHidDevice, report, sizeof(report), 0);
    if (length < 0)
        return false;
    // No new report, or one shorter than the description needs, is not an error: the state keeps
    // its previous values and the pad stays in use.
    if (length == 0 || !m_pDescription || u32(length) < m_pDescription->m_uReportLengthMin)
        return true;
    ApplyPadReport(*m_pDescription, report, u32(std::min<i32>(length, sizeof(report))), state);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Candidates

bool PassesHidInterfaceCheck(const char* path)
{
    const char* marker = path ? std::strstr(path, "&ig_") : nullptr;
    if (!marker || marker[4] != '0')
        return true;
    // "&ig_01" passes and "&ig_00" does not. A path ending right after the 0 gives the terminator
    // here, which is below '1' and fails too.
    const u8 next = u8(marker[5]);
    return next >= '1' && next <= 127;
}

qSPadCandidates& qSPadCandidates::Get()
{
    static qSPadCandidates candidates;
    return candidates;
}

// Any handle still in a list is closed, so whoever takes a device must first remove its handle
// from the entry or lose it here.
void qSPadCandidates::Clear()
{
    for (u32 i = 0; i < kMax; ++i)
        m_aXInput[i] = qSXInputCandidate();
    m_uXInputCount = 0;
    for (u32 i = 0; i < m_uHidCount; ++i)
    {
        if (m_aHid[i].m_pDevice)
            GetPlatformHidCalls().m_pClose(m_aHid[i].m_pDevice);
        m_aHid[i] = qSHidCandidate();
    }
    m_uHidCount = 0;
    // Sony handles nobody took are closed: the library opens a user id once at a time.
    for (u32 i = 0; i < kMax; ++i)
    {
        if (m_aSony[i].m_iHandle >= 0)
            PlatformScePadClose(m_aSony[i].m_iHandle);
        m_aSony[i] = qSSonyCandidate();
    }
    m_uSonyCount = 0;
}

// The lists are appended to, not replaced. Clear has to run first, or old entries stay and use up
// the kMax places.
void qSPadCandidates::Rebuild()
{
    // Without the Sony family its pads are read as generic ones: buttons, sticks, triggers, rumble.
    SetPlatformSonyPadsGeneric(!s_bSonyEnabled);
    EnumerateXInput();
    if (s_bHidEnabled)
        EnumerateHid();
    if (s_bSonyEnabled)
        EnumerateSony();
}

void qSPadCandidates::EnumerateXInput()
{
    for (u32 index = 0; index < 4 && m_uXInputCount < kMax; ++index)
    {
        qSXInputCapabilities capabilities;
        if (PlatformXInputGetCapabilities(index, 1, capabilities) == 0 && capabilities.m_uType < 2 &&
            capabilities.m_uSubType == 1)
            m_aXInput[m_uXInputCount++] = {index, capabilities};
    }
}

void qSPadCandidates::EnumerateHid()
{
    if (!s_bHidStarted)
        return;
    const qSPlatformHidCalls& hid = GetPlatformHidCalls();
    for (const qSInputPadDescription& description : GetPadDescriptions())
    {
        if (m_uHidCount >= kMax)
            break;
        // A pad SDL drives is read there, never twice.
        if (IsPlatformPadDrivenBySdl(description.m_uVendorId, description.m_uProductId))
            continue;
        const std::vector<qSPlatformHidDeviceInfo> devices = hid.m_pEnumerate(description.m_uVendorId, description.m_uProductId);
        for (const qSPlatformHidDeviceInfo& info : devices)
        {
            if (m_uHidCount >= kMax)
                break;
            // The lookup uses the ids the device itself reports. hidapi treats an id of 0 as a
            // wildcard, so the enumeration alone does not prove that this description fits.
            const qSInputPadDescription* matched = FindPadDescription(info.m_uVendorId, info.m_uProductId);
            if (!matched)
                continue;
            qSPlatformHidDevice* device = hid.m_pOpenPath(info.m_sPath.c_str());
            if (!device)
                continue;
            if (!PassesHidInterfaceCheck(info.m_sPath.c_str()))
            {
                hid.m_pClose(device);
                continue;
            }
            qSHidCandidate& candidate = m_aHid[m_uHidCount++];
            candidate.m_pDevice = device;
            candidate.m_pDescription = matched;
            candidate.m_sPath = info.m_sPath.c_str();
            // The product text keeps the low byte of each code unit.
            candidate.m_sText.Clear();
            for (const char16_t unit : info.m_sProduct)
                candidate.m_sText.AppendChar(qChar(u8(unit & 0xFF)));
            // One past the last XInput user index, 0 to 3, so it stands for no index.
            candidate.m_uXInputIndex = 4;
        }
    }
}

// A pad that answers stays open and its handle passes to the list; one that opens but does not
// read as connected is closed at once.
void qSPadCandidates::EnumerateSony()
{
    for (i32 userId = 1; userId <= 4 && m_uSonyCount < kMax; ++userId)
    {
        const i32 handle = PlatformScePadOpen(userId);
        if (handle < 0)
            continue;
        u8 data[kScePadDataSize] = {};
        if (PlatformScePadReadState(handle, data) == 0 && data[76] != 0)
        {
            m_aSony[m_uSonyCount++] = {userId, handle};
            PlatformScePadSetVibrationMode(handle, 3);
        }
        else
            PlatformScePadClose(handle);
    }
}

void qSPadCandidates::CloseSony()
{
    for (qSSonyCandidate& candidate : m_aSony)
    {
        if (candidate.m_iUserId != -1 && candidate.m_iHandle != -1)
            PlatformScePadClose(candidate.m_iHandle);
        candidate = qSSonyCandidate();
    }
    m_uSonyCount = 0;
}
