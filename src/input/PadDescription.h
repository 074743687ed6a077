// HID pad descriptions: one "PadHid*.ini" file per pad model in the folder "Input\" of the resource
// root says what each byte of the pad's input reports means. A start hook loads them into a list
// (the first file for a vendor and product pair wins); HID pads are opened only when a description
// matches, and every report is applied through it. Main thread only.
#pragma once

#include "kernel/text/String.h"
#include "platform/Types.h"

#include <string>
#include <vector>

struct qSInputPadState;

struct qSInputPadDescription
{
    enum EStickKind : u32
    {
        StickSignedByte,
        StickUnsignedByte,
        StickTwoBits,
        StickAxisDifference,
        StickNone
    };
    enum EAxisKind : u32
    {
        AxisBigEndian16,
        AxisSignedByte,
        AxisUnsignedByteCentred,
        AxisUnsignedByte,
        AxisBit,
        AxisStickComponent,
        AxisNone
    };
    enum EButtonKind : u32
    {
        ButtonBit,
        ButtonAxis,
        ButtonDirectional,
        ButtonNone
    };
    static constexpr u32 kStickCount = 5;
    static constexpr u32 kAxisCount = 16;
    static constexpr u32 kButtonCount = 24;

    struct SStick
    {
        u32 m_uKind = StickNone;
        u8 m_auBytes[4] = {};
        u32 m_auAxes[2] = {};
    };
    struct SAxis
    {
        u32 m_uKind = AxisNone;
        u32 m_uByte = 0;
        u32 m_uBit = 0;
        u32 m_uStick = 0;
        f32 m_fSign = 1.0f;
        f32 m_fScale = 1.0f;
    };
    struct SButton
    {
        u32 m_uKind = ButtonNone;
        u32 m_uByte = 0;
        u32 m_uBit = 0;
        u32 m_uAxis = 0;
    };
    struct SDirectional
    {
        u32 m_uKind = 1; // 0 configured, 1 none
        u32 m_uByte = 0;
        u32 m_uMask = 0;
        u32 m_uShift = 0;
        u32 m_uBase = 0;
    };

    u16 m_uVendorId = 0;
    u16 m_uProductId = 0;
    qCTString<> m_sModelId;
    qCTString<> m_sModelLabel;
    u32 m_uReportLengthMin = 0;
    SStick m_aSticks[kStickCount];
    SAxis m_aAxes[kAxisCount];
    SButton m_aButtons[kButtonCount];
    SDirectional m_oDirectional;
    qCTString<> m_asLabels[kButtonCount];
};

// Where a description's values come from: an ini file, or ini text in memory.
class qIPadDescriptionSource
{
public:
    virtual ~qIPadDescriptionSource() = default;
    // The key's value; false when the section or key is absent.
    virtual bool Get(const char* section, const char* key, qCTString<>& out) const = 0;
};

// Ini text ("[Section]" lines and "key = value" lines; ";" comments; CR LF or LF).
class qCPadDescriptionText : public qIPadDescriptionSource
{
public:
    explicit qCPadDescriptionText(const char* text, u64 length);
    bool Get(const char* section, const char* key, qCTString<>& out) const override;

private:
    struct SEntry
    {
        std::string m_sSection;
        std::string m_sKey;
        std::string m_sValue;
    };
    std::vector<SEntry> m_vEntries;
};

// False when a `General` key is missing or wrong; malformed optional entries keep their defaults.
bool ParsePadDescription(const qIPadDescriptionSource& source, qSInputPadDescription& out);
// The same over a pad description file.
bool ParsePadDescriptionFile(const qCTStringRef<>& path, qSInputPadDescription& out);
// Applies one report (at least the minimum length; bytes past its end read as 0).
void ApplyPadReport(const qSInputPadDescription& description, const u8* report, u32 length, qSInputPadState& state);

// The list loaded at start-up.
std::vector<qSInputPadDescription>& GetPadDescriptions();
const qSInputPadDescription* FindPadDescription(u16 vendorId, u16 productId);
// Loads every "Input\PadHid*.ini" of the resource root (nothing when the root is empty); returns
// how many descriptions the list holds.
u32 LoadPadDescriptions(const qCTStringRef<>& resourceRoot);
// Appends unless the pair is already described.
bool AddPadDescription(const qSInputPadDescription& description);
