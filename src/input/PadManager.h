// Game pads: up to four pads in four slots, each driven by a back end (SDL game controllers in the
// XInput role, Sony pads through the platform's pad library, HID pads read through a pad
// description). Every read fills one unified pad state and sends back the pad's vibration request.
// The pad manager finds new pads, replaces or drops those whose read fails, keeps a main and a
// tool pad and merges all pads into a union state. Main thread only.
#pragma once

#include "input/PadDriver.h"
#include "input/PadVibration.h"
#include "kernel/containers/NodeList.h"
#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "maths/Vector.h"
#include "platform/PadLibraries.h"

#include <utility>
#include <vector>

struct qSInputPadDescription;

struct qSInputPadStick
{
    f32 m_fX = 0.0f;
    f32 m_fY = 0.0f;
    f32 m_fDeadZone = 0.24f;

    // Zero inside the radial dead zone, at most 1 long.
    void Set(f32 x, f32 y);
    qCVec2 Get() const { return qCVec2(m_fX, m_fY); }
};

struct qSInputPadAnalog
{
    f32 m_fValue = 0.0f;
    f32 m_fDeadZone = 0.01f;

    void Set(f32 value);
};

struct qSInputPadState
{
    enum EAnalog : u32
    {
        LeftUp,
        LeftDown,
        LeftLeft,
        LeftRight,
        RightUp,
        RightDown,
        RightLeft,
        RightRight,
        Lt,
        Rt,
        DownX,
        DownY,
        DownZ,
        AngularSpeedX,
        AngularSpeedY,
        AngularSpeedZ,
        AnalogCount
    };
    static const char* GetAnalogName(u32 index);

    qSInputPadStick m_oLeftStick;
    qSInputPadStick m_oRightStick;
    qSInputPadStick m_oTriggerAxis;
    qSInputPadAnalog m_aAnalogs[AnalogCount];
    u32 m_uButtons = 0;
    qCInputPadVibrationState m_oVibration;
    qCInputPadTriggerVibrationState m_aTriggerEffects[2]; // left, right

    // The sticks through the stick rule, then the direction amounts 0 to 7 from them.
    void SetSticks(f32 lx, f32 ly, f32 rx, f32 ry);
    void SetDirectionAmounts();
    // Analog 8 and 9 and the trigger axis (right minus left).
    void SetTriggers(f32 left, f32 right);
    // Sticks, analog values and buttons back to rest (dead zones and requests stay).
    void ResetInputs();
    bool IsNeutral() const;
};

class qIInputPadDriver
{
public:
    static constexpr u32 kFamilyCode = 0x084C93F5u;

    virtual ~qIInputPadDriver() = default;
    virtual void Close() {}
    bool SameModel(const qIInputPadDriver& other) const
    {
        return m_uFamily == other.m_uFamily && m_uVendorId == other.m_uVendorId && m_uProductId == other.m_uProductId;
    }
    // "Button 0" to "Button 23".
    virtual const char* GetButtonLabel(u32 index) const;
    // False when the pad is gone.
    virtual bool Read(qSInputPadState& state) = 0;

    u32 m_uFamily = kFamilyCode;
    u16 m_uVendorId = 0;
    u16 m_uProductId = 0;
    qCTString<> m_sApiName;
    qCTString<> m_sModelId;
    qCTString<> m_sModelLabel;
    bool m_bXInput = false;
};

class qCWindowsPadDriver : public qIInputPadDriver
{
public:
    static constexpr u32 kNoXInputIndex = 4;

    qCWindowsPadDriver() = default;
    qCWindowsPadDriver(const qCWindowsPadDriver&) = default;
    qCWindowsPadDriver& operator=(const qCWindowsPadDriver&) = default;

    // Resets the XInput part and closes the Sony handle; the HID device stays open.
    void Close() override;
    const char* GetButtonLabel(u32 index) const override;
    // XInput, else Sony, else HID, else false.
    bool Read(qSInputPadState& state) override;

    bool ReadXInput(qSInputPadState& state);
    bool ReadSony(qSInputPadState& state);
    bool ReadHid(qSInputPadState& state);

    u32 m_uXInputIndex = kNoXInputIndex;
    qSXInputCapabilities m_oCapabilities;
    qSPlatformHidDevice* m_pHidDevice = nullptr;
    const qSInputPadDescription* m_pDescription = nullptr;
    qCTString<> m_sHidPath;
    qCTString<> m_sHidText;
    i32 m_iSonyUserId = -1;
    i32 m_iSonyHandle = -1;
};

class qCInputPadManager
{
public:
    static constexpr u32 kSlotCount = 4;

    struct SPadNode : qCTNodeListNode<SPadNode>
    {
        qCWindowsPadDriver m_oDriver;
        qSInputPadState m_oState;
        qCWindowsPadDriver* m_pDriver = nullptr;
        i32 m_iSlot = -1;
        // Set while its slot listeners hear that it goes: a listener that closes pads again
        // must not drop it a second time.
        bool m_bDropping = false;
    };
    struct SSlotChange
    {
        const qIInputPadDriver* m_pOld;
        const qIInputPadDriver* m_pNew;
        i32 m_iSlot;
    };
    using SlotListener = void (*)(void* context, const SSlotChange& change);
    using CountListener = void (*)(void* context, u32 oldCount, u32 newCount);

    static qCInputPadManager& Get();

    u32 GetEffectivePadCount() const { return m_bIgnorePads ? 0 : m_uRequestedCount; }
    // The count last asked for, whether pads are ignored or not.
    u32 GetRequestedPadCount() const { return m_uRequestedCount; }
    void SetPadCount(u32 count);
    void SetIgnorePads(bool ignore);
    bool GetIgnorePads() const { return m_bIgnorePads; }

    void ReadAllPads();
    void DetectPads(bool force);
    void RemovePad(SPadNode* node);
    // Removes the connected pad with the highest slot until no more than the effective count stay.
    void TrimToCount();
    void CloseAllPads();
    // Empties the slots without closing (module init).
    void ClearSlots();

    SPadNode* GetMainPad() const { return m_pMainPad; }
    SPadNode* GetToolPad() const { return m_pToolPad; }
    SPadNode* GetSlot(u32 slot) const { return slot < kSlotCount ? m_apSlots[slot] : nullptr; }
    u32 GetConnectedCount() const { return m_oConnected.GetCount(); }
    qSInputPadState& GetMainState() { return m_pMainPad ? m_pMainPad->m_oState : m_oNeutral; }
    const qSInputPadState& GetUnionState() const { return m_oUnion; }
    const qSInputPadState& GetNeutralState() const { return m_oNeutral; }
    static qSInputPadState& GetSharedNeutralState();
    // The main pad's left stick with the D-pad and the arrow keys taking over.
    qCVec2 GetMainLeftStickWithKeys() const;

    void EnableVibration(bool on) { m_bVibration = on; }
    bool IsVibrationEnabled() const { return m_bVibration; }
    void SetVibrationStrength(f32 strength) { m_fStrength = strength < 0.0f ? 0.0f : (strength > 1.0f ? 1.0f : strength); }
    f32 GetVibrationStrength() const { return m_fStrength; }

    void AddSlotListener(void* context, SlotListener listener) { m_vSlotListeners.emplace_back(context, listener); }
    void RemoveSlotListener(void* context, SlotListener listener);
    void AddCountListener(void* context, CountListener listener) { m_vCountListeners.emplace_back(context, listener); }
    void RemoveCountListener(void* context, CountListener listener);

    // The device-change flag and the detection call counter.
    static void OnDeviceChange(u32 code);
    static bool HasDeviceChanged() { return qCPadDriver::NeedsDetection(); }

private:
    bool ReadNode(SPadNode& node);
    bool FindNewDevice(qCWindowsPadDriver& driver, bool force);
    bool Add(qCWindowsPadDriver& driver);
    void Drop(SPadNode& node);
    void NotifySlot(const qIInputPadDriver* oldDriver, const qIInputPadDriver* newDriver, i32 slot);
    static void Merge(qSInputPadState& target, const qSInputPadState& pad);

    qSInputPadState m_oNeutral;
    qSInputPadState m_oUnion;
    SPadNode m_aNodes[kSlotCount];
    SPadNode* m_apSlots[kSlotCount] = {};
    qCTNodeList<SPadNode> m_oConnected;
    SPadNode* m_pMainPad = nullptr;
    SPadNode* m_pToolPad = nullptr;
    u32 m_uEffectiveCount = 0;
    u32 m_uRequestedCount = 0;
    bool m_bIgnorePads = false;
    bool m_bVibration = true;
    std::vector<std::pair<void*, SlotListener>> m_vSlotListeners;
    std::vector<std::pair<void*, CountListener>> m_vCountListeners;
    f32 m_fStrength = 1.0f;
    u32 m_uDetectCalls = 0;
};

// The driver of the main pad, the input device in use; null without one. Its model id names its
// kind of pad ("PAD_XONE", "PAD_DS4", ...).
const qIInputPadDriver* GetMainInputDevice();
