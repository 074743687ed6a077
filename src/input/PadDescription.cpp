/*
 * Reads text descriptions of HID pads and uses them to decode raw input reports into a
 * qSInputPadState. The text comes from an ini file or from memory, both behind
 * qIPadDescriptionSource, so ParsePadDescription handles them alike. The General section is
 * mandatory, while a later entry that does not fit is skipped and the rest still load. Accepted
 * descriptions collect in one global list without a lock, where the first for a vendor and product
 * pair wins. ApplyPadReport then decodes in stages whose order matters, because sticks can be
 * built from axes and axes from sticks.
 */
#include "input/PadDescription.h"

#include "input/PadManager.h"
#include "kernel/files/File.h"
#include "kernel/files/IniFile.h"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <cstring>

namespace
{
// ApplyPadReport relies on this order: 0 and 1 are the left stick's Y and X, 2 and 3 the right
// stick's, and 4 the combined trigger axis.
constexpr const char* kStickNames[qSInputPadDescription::kStickCount] = {"LeftUpDown", "LeftLeftRight", "RightUpDown",
                                                                         "RightLeftRight", "LtRt"};
// The index is also the analog slot in the pad state. Up to "Rt" the names come in minus and plus
// pairs, which ParseAxes uses to derive a stick and a sign from the index.
constexpr const char* kAxisNames[qSInputPadDescription::kAxisCount] = {
    "LeftUp",    "LeftDown",  "LeftLeft", "LeftRight", "RightUp", "RightDown",     "RightLeft",     "RightRight",
    "Lt",        "Rt",        "DownX",    "DownY",     "DownZ",   "AngularSpeedX", "AngularSpeedY", "AngularSpeedZ"};
// The position is the bit number in the button word, so reordering names would change what every
// description means. Entries 12 to 15 are the ones that may follow the directional control.
constexpr const char* kButtonNames[qSInputPadDescription::kButtonCount] = {
    "ButtonQuadDown",   "ButtonQuadRight", "ButtonQuadLeft",  "ButtonQuadUp",     "ShoulderLeft",  "ShoulderRight",
    "TriggerLeft",      "TriggerRight",    "Back",            "Start",            "LeftStickThumb", "RightStickThumb",
    "DirectionalUp",    "DirectionalDown", "DirectionalLeft", "DirectionalRight", "LeftStickUp",   "LeftStickDown",
    "LeftStickLeft",    "LeftStickRight",  "RightStickUp",    "RightStickDown",   "RightStickLeft", "RightStickRight"};

// The keyword and every number of the form must be there; what follows them is not read.
template <class... T>
bool Scan(const qCTString<>& value, const char* format, u32 expected, T*... outputs)
{
    // The literal text must match before a number is converted, so "BufferInt8 %u" finds nothing
    // in "BufferInt8Signed 3" and the next form gets its turn. Empty text returns EOF, which never
    // equals the expected count.
    return std::sscanf(value.GetData(), format, outputs...) == int(expected);
}

void ParseSticks(const qIPadDescriptionSource& source, qSInputPadDescription& d)
{
    const u32 length = d.m_uReportLengthMin;
    for (u32 i = 0; i < qSInputPadDescription::kStickCount; ++i)
    {
        qCTString<> value;
        if (!source.Get("PadStickComponents", kStickNames[i], value))
            continue;
        qSInputPadDescription::SStick& stick = d.m_aSticks[i];
        // An entry that is present but matches no form therefore leaves the stick at its defaults.
        stick = qSInputPadDescription::SStick();
        u32 a = 0, b = 0, c = 0, e = 0;
        // A negative number read with %u wraps to a huge value, and the limit of 255 rejects it.
        // The same limit lets the number fit the u8 fields it is stored in.
        auto byteOk = [length](u32 byte) { return byte <= 255 && byte <= length; };
        if (Scan(value, "BufferInt8 %u", 1, &a) && byteOk(a))
        {
            stick.m_uKind = qSInputPadDescription::StickSignedByte;
            stick.m_auBytes[0] = u8(a);
        }
        else if (Scan(value, "BufferUInt8 %u", 1, &a) && byteOk(a))
        {
            stick.m_uKind = qSInputPadDescription::StickUnsignedByte;
            stick.m_auBytes[0] = u8(a);
        }
        else if (Scan(value, "BufferBits %u %u %u %u", 4, &a, &b, &c, &e) && byteOk(a) && byteOk(c) && b <= 7 && e <= 7)
        {
            stick.m_uKind = qSInputPadDescription::StickTwoBits;
            stick.m_auBytes[0] = u8(a);
            stick.m_auBytes[1] = u8(b);
            stick.m_auBytes[2] = u8(c);
            stick.m_auBytes[3] = u8(e);
        }
        else if (Scan(value, "Axis %u %u", 2, &a, &b) && a <= 15 && b <= 15 && a <= length && b <= length)
        {
            stick.m_uKind = qSInputPadDescription::StickAxisDifference;
            // These are axis numbers, not report bytes. The subtraction waits until ApplyPadReport
            // has decoded all axes.
            stick.m_auAxes[0] = a;
            stick.m_auAxes[1] = b;
        }
    }
}

void ParseAxes(const qIPadDescriptionSource& source, qSInputPadDescription& d)
{
    const u32 length = d.m_uReportLengthMin;
    for (u32 i = 0; i < qSInputPadDescription::kAxisCount; ++i)
    {
        qCTString<> value;
        if (!source.Get("PadAxises", kAxisNames[i], value))
            continue;
        qSInputPadDescription::SAxis& axis = d.m_aAxes[i];
        axis = qSInputPadDescription::SAxis();
        u32 byte = 0, bit = 0;
        // Guards the length - 1 in the two forms below: with a minimum length of 0 it would wrap
        // around and accept every byte up to 255.
        const bool below = length > 0;
        if (Scan(value, "BufferUInt16Signed %u", 1, &byte) && byte <= 255 && below && byte <= length - 1)
            axis.m_uKind = qSInputPadDescription::AxisBigEndian16;
        else if (Scan(value, "BufferInt8Signed %u", 1, &byte) && byte <= 255 && below && byte <= length - 1)
            axis.m_uKind = qSInputPadDescription::AxisSignedByte;
        else if (Scan(value, "BufferUInt8Signed %u", 1, &byte) && byte <= 255 && byte <= length)
            axis.m_uKind = qSInputPadDescription::AxisUnsignedByteCentred;
        else if (Scan(value, "BufferUInt8Unsigned %u", 1, &byte) && byte <= 255 && byte <= length)
            axis.m_uKind = qSInputPadDescription::AxisUnsignedByte;
        else if (Scan(value, "BufferBit %u %u", 2, &byte, &bit) && byte <= 255 && byte <= length && bit <= 7)
        {
            axis.m_uKind = qSInputPadDescription::AxisBit;
            axis.m_uBit = bit;
        }
        else if (std::strncmp(value.GetData(), "StickComponent", 14) == 0)
        {
            axis.m_uKind = qSInputPadDescription::AxisStickComponent;
            // Each pair of axes shares a stick component, the even one taking its negative half
            // and the odd one its positive half. "LeftDown" is index 1, so it reads stick 0 with
            // sign 1; "Lt" is index 8 and reads stick 4 with sign -1.
            axis.m_uStick = i < 10 ? i / 2 : 0;
            axis.m_fSign = (i < 10 && (i & 1)) ? 1.0f : -1.0f;
        }
        else
            continue;
        axis.m_uByte = byte;
        qCTString<> scaleText;
        // The scale has its own key, such as "LtScale". If it is missing or does not parse, the
        // axis keeps its default scale, and an axis whose own entry was rejected never gets this
        // far.
        std::string scaleKey = std::string(kAxisNames[i]) + "Scale";
        f32 scale = 1.0f;
        // A scale of inf or nan would make every reading of the axis meaningless.
        if (source.Get("PadAxises", scaleKey.c_str(), scaleText) && Scan(scaleText, "%f", 1, &scale) &&
            std::isfinite(scale))
            axis.m_fScale = scale;
    }
}

void ParseButtons(const qIPadDescriptionSource& source, qSInputPadDescription& d)
{
    const u32 length = d.m_uReportLengthMin;
    for (u32 i = 0; i < qSInputPadDescription::kButtonCount; ++i)
    {
        qCTString<> value;
        if (!source.Get("PadButtons", kButtonNames[i], value))
            continue;
        qSInputPadDescription::SButton& button = d.m_aButtons[i];
        u32 byte = 0, bit = 0;
        if (Scan(value, "BufferBit %u %u", 2, &byte, &bit) && byte <= 255 && byte <= length && bit <= 8)
        {
            button = {qSInputPadDescription::ButtonBit, byte, bit, 0};
        }
        else if (std::strncmp(value.GetData(), "Axis ", 5) == 0)
        {
            // The rest of the value must equal an axis name exactly, so "Axis Lt" matches while
            // trailing text makes the entry fail and leaves the button as it was.
            for (u32 a = 0; a < qSInputPadDescription::kAxisCount; ++a)
            {
                if (std::strcmp(value.GetData() + 5, kAxisNames[a]) == 0)
                    button = {qSInputPadDescription::ButtonAxis, 0, 0, a};
            }
        }
        else if (std::strcmp(value.GetData(), "Directional") == 0 && i >= 12 && i <= 15)
            button = {qSInputPadDescription::ButtonDirectional, 0, 0, 0};
    }
}

void ParseDirectional(const qIPadDescriptionSource& source, qSInputPadDescription& d)
{
    qCTString<> value;
    u32 byte = 0, mask = 0, shift = 0, base = 0;
    // All four numbers must be valid or the control is left alone. Kind 0 is what ApplyPadReport
    // checks before it decodes a direction.
    if (source.Get("PadDirectional", "Mode", value) &&
        Scan(value, "BufferUInt8ClockwiseStartUp %u %u %u %u", 4, &byte, &mask, &shift, &base) && byte <= 255 &&
        byte <= d.m_uReportLengthMin && mask <= 255 && shift <= 8 && base <= 7)
        d.m_oDirectional = {0, byte, mask, shift, base};
}

void ParseLabels(const qIPadDescriptionSource& source, qSInputPadDescription& d)
{
    for (u32 i = 0; i < qSInputPadDescription::kButtonCount; ++i)
    {
        qCTString<> value;
        if (source.Get("PadButtonLabels", kButtonNames[i], value))
            d.m_asLabels[i] = value;
    }
}

std::string Trim(const std::string& text)
{
    // Carriage returns are stripped as well, so text with Windows line ends gives clean keys and
    // values. Text of blanks alone becomes empty.
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return "";
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// An ini file through the engine's reader.
class qCPadDescriptionFile : public qIPadDescriptionSource
{
public:
    // Only a reference is kept, so the ini object has to outlive this adapter.
    explicit qCPadDescriptionFile(const qCIniFile& ini) : m_rIni(ini) {}
    bool Get(const char* section, const char* key, qCTString<>& out) const override
    {
        return m_rIni.GetText(section, key, out);
    }

private:
    const qCIniFile& m_rIni;
};

// AddPadDescription keeps the id pairs unique. Growing the vector moves its elements, so a pointer
// from FindPadDescription must not be kept across a later add.
std::vector<qSInputPadDescription> gDescriptions;
} // namespace

// The length bounds the text, which needs no terminator. Entries are kept in file order, and keys
// ahead of the first section header belong to the section with the empty name.
qCPadDescriptionText::qCPadDescriptionText(const char* text, u64 length)
{
    std::string section;
    u64 start = 0;
    while (start < length)
    {
        u64 end = start;
        while (end < length && text[end] != '\n')
            ++end;
        const std::string line = Trim(std::string(text + start, text + end));
        // Steps over the newline. For a last line without one, start ends up past length and the
        // loop stops.
        start = end + 1;
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line[0] == '[')
        {
            const size_t close = line.find(']');
            // A header that lacks its closing bracket takes the rest of the line as its name.
            section = close == std::string::npos ? line.substr(1) : line.substr(1, close - 1);
            continue;
        }
        // The first equals sign splits the line, so a value may contain further ones. A comment
        // sign after a value is not special and stays part of it.
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        // Embedded zeros end a value, as in a file read as text.
        std::string value = Trim(line.substr(equals + 1));
        value = value.substr(0, std::strlen(value.c_str()));
        m_vEntries.push_back({section, Trim(line.substr(0, equals)), value});
    }
}

bool qCPadDescriptionText::Get(const char* section, const char* key, qCTString<>& out) const
{
    // The first match wins when a key is repeated in a section. Names are compared with case.
    for (const SEntry& entry : m_vEntries)
    {
        if (entry.m_sSection == section && entry.m_sKey == key)
        {
            out = entry.m_sValue.c_str();
            return true;
        }
    }
    return false;
}

// The output is reset first and filled step by step, so after a false return it may be partly
// filled and should not be used.
bool ParsePadDescription(const qIPadDescriptionSource& source, qSInputPadDescription& out)
{
    out = qSInputPadDescription();
    qCTString<> api, vpid, length;
    u16 vendor = 0, product = 0;
    u32 minimum = 0;
    if (!source.Get("General", "API", api) || std::strcmp(api.GetData(), "HID") != 0)
        return false;
    // The ids are hexadecimal without needing a prefix: "1a2b 3c4d" gives vendor 0x1A2B and
    // product 0x3C4D. Both must be present.
    if (!source.Get("General", "VPID", vpid) || std::sscanf(vpid.GetData(), "%hx %hx", &vendor, &product) != 2)
        return false;
    if (!source.Get("General", "ModelId", out.m_sModelId) || !source.Get("General", "ModelLabel", out.m_sModelLabel))
        return false;
    // A minus sign is refused separately because %u would wrap "-1" to a huge length, and unlike
    // the byte numbers this one has no upper limit to catch it.
    if (!source.Get("General", "ReportLengthMin", length) || !Scan(length, "%u", 1, &minimum) ||
        length.GetData()[0] == '-')
        return false;
    out.m_uVendorId = vendor;
    out.m_uProductId = product;
    // Has to be stored before the section parsers run, since they check their byte numbers against
    // it.
    out.m_uReportLengthMin = minimum;
    ParseSticks(source, out);
    ParseAxes(source, out);
    ParseButtons(source, out);
    ParseDirectional(source, out);
    ParseLabels(source, out);
    return true;
}

// Sticks read directly from bytes come first, then axes, buttons, and last the sticks formed from
// axes. An axis that refers to a stick of that last kind therefore sees 0.
void ApplyPadReport(const qSInputPadDescription& d, const u8* report, u32 length, qSInputPadState& state)
{
    // A description may name bytes up to its minimum length; never read past the report.
    auto byteAt = [report, length](u32 index) -> u8 { return index < length ? report[index] : 0; };
    auto clamp = [](f32 v, f32 lo, f32 hi) { return std::min(hi, std::max(lo, v)); };

    f32 sticks[qSInputPadDescription::kStickCount] = {};
    for (u32 i = 0; i < qSInputPadDescription::kStickCount; ++i)
    {
        const qSInputPadDescription::SStick& s = d.m_aSticks[i];
        switch (s.m_uKind)
        {
        case qSInputPadDescription::StickSignedByte:
            // Dividing by 127.5 takes -128 slightly past -1, which the clamp corrects, while 127
            // reaches about 0.996.
            sticks[i] = clamp(f32(i8(byteAt(s.m_auBytes[0]))) / 127.5f, -1.0f, 1.0f);
            break;
        case qSInputPadDescription::StickUnsignedByte:
            sticks[i] = clamp(f32(byteAt(s.m_auBytes[0])) / 127.5f - 1.0f, -1.0f, 1.0f);
            break;
        case qSInputPadDescription::StickTwoBits:
        {
            const bool minus = (byteAt(s.m_auBytes[0]) >> s.m_auBytes[1]) & 1;
            const bool plus = (byteAt(s.m_auBytes[2]) >> s.m_auBytes[3]) & 1;
            // Both bits set, like neither set, gives the centre.
            sticks[i] = minus == plus ? 0.0f : (minus ? -1.0f : 1.0f);
            break;
        }
        default: break;
        }
    }

    f32 axes[qSInputPadDescription::kAxisCount] = {};
    for (u32 i = 0; i < qSInputPadDescription::kAxisCount; ++i)
    {
        const qSInputPadDescription::SAxis& a = d.m_aAxes[i];
        f32 v = 0.0f;
        switch (a.m_uKind)
        {
        case qSInputPadDescription::AxisBigEndian16:
            // The byte at the lower index is the high one: 0x00 0x00 gives -1, 0xFF 0xFF gives 1,
            // and 0x80 0x00 lies just above 0.
            v = clamp(f32(256 * byteAt(a.m_uByte) + byteAt(a.m_uByte + 1)) / 32767.5f - 1.0f, -1.0f, 1.0f);
            break;
        case qSInputPadDescription::AxisSignedByte: v = clamp(f32(i8(byteAt(a.m_uByte))) / 127.5f, -1.0f, 1.0f); break;
        case qSInputPadDescription::AxisUnsignedByteCentred:
            v = clamp(f32(byteAt(a.m_uByte)) / 127.5f - 1.0f, -1.0f, 1.0f);
            break;
        case qSInputPadDescription::AxisUnsignedByte: v = clamp(f32(byteAt(a.m_uByte)) / 255.0f, 0.0f, 1.0f); break;
        case qSInputPadDescription::AxisBit: v = f32((byteAt(a.m_uByte) >> (a.m_uBit & 7)) & 1); break;
        case qSInputPadDescription::AxisStickComponent:
            // Only the half of the stick that matches the sign remains. A left Y of -0.6 gives 0.6
            // for "LeftUp" and 0 for "LeftDown".
            v = std::max(0.0f, a.m_fSign * sticks[a.m_uStick < qSInputPadDescription::kStickCount ? a.m_uStick : 0]);
            break;
        default: break;
        }
        // The scale comes after the clamp, so the result can leave the range, and a negative scale
        // flips the axis.
        axes[i] = v * a.m_fScale;
    }

    i32 direction = -1;
    if (d.m_oDirectional.m_uKind == 0)
    {
        const u8 raw = u8((byteAt(d.m_oDirectional.m_uByte) & d.m_oDirectional.m_uMask) >> d.m_oDirectional.m_uShift);
        // The subtraction wraps in eight bits, so values under the base become large and count as
        // centred. With base 1, raw 0 gives 255 and no direction, while raw 1 gives 0, up. An idle
        // value of 8 with base 0 is dropped by the same test.
        const u8 value = u8(raw - d.m_oDirectional.m_uBase);
        direction = value <= 7 ? i32(value) : -1;
    }

    u32 buttons = 0;
    for (u32 i = 0; i < qSInputPadDescription::kButtonCount; ++i)
    {
        const qSInputPadDescription::SButton& b = d.m_aButtons[i];
        bool down = false;
        switch (b.m_uKind)
        {
        case qSInputPadDescription::ButtonBit: down = b.m_uBit < 8 && ((byteAt(b.m_uByte) >> b.m_uBit) & 1); break;
        case qSInputPadDescription::ButtonAxis:
            down = state.m_aAnalogs[b.m_uAxis % qSInputPadDescription::kAxisCount].m_fValue > 0.5f;
            break;
        case qSInputPadDescription::ButtonDirectional:
            switch (i)
            {
            // Directions run clockwise from up in eighths, and each button covers three of them.
            // Direction 1 therefore presses both up (12) and right (15).
            case 12: down = direction == 0 || direction == 1 || direction == 7; break;
            case 13: down = direction == 3 || direction == 4 || direction == 5; break;
            case 14: down = direction == 5 || direction == 6 || direction == 7; break;
            case 15: down = direction == 1 || direction == 2 || direction == 3; break;
            default: break;
            }
            break;
        default: break;
        }
        buttons |= down ? 1u << i : 0u;
    }

    for (u32 i = 0; i < qSInputPadDescription::kStickCount; ++i)
    {
        const qSInputPadDescription::SStick& s = d.m_aSticks[i];
        // With "Axis 9 8" the trigger axis is Rt minus Lt, the same sense as in SetTriggers: 0.75
        // and 0.25 give 0.5. Scales are already included, and the mask keeps the index within the
        // 16 axes.
        if (s.m_uKind == qSInputPadDescription::StickAxisDifference)
            sticks[i] = axes[s.m_auAxes[0] & 15] - axes[s.m_auAxes[1] & 15];
    }
    // The vertical component has the lower index, so the pairs are passed in swapped order.
    state.m_oLeftStick.Set(sticks[1], sticks[0]);
    state.m_oRightStick.Set(sticks[3], sticks[2]);
    state.m_oTriggerAxis.Set(sticks[4], 0.0f);
    // This also fills the eight stick direction amounts, which for HID pads come from the
    // described axes and not from SetDirectionAmounts.
    for (u32 i = 0; i < qSInputPadDescription::kAxisCount; ++i)
        state.m_aAnalogs[i].Set(axes[i]);
    state.m_uButtons = buttons;
}

std::vector<qSInputPadDescription>& GetPadDescriptions()
{
    return gDescriptions;
}

const qSInputPadDescription* FindPadDescription(u16 vendorId, u16 productId)
{
    for (const qSInputPadDescription& d : gDescriptions)
    {
        if (d.m_uVendorId == vendorId && d.m_uProductId == productId)
            return &d;
    }
    return nullptr;
}

bool AddPadDescription(const qSInputPadDescription& description)
{
    // A second description for the same ids is refused and the first stays, so whatever is added
    // earlier takes precedence.
    if (FindPadDescription(description.m_uVendorId, description.m_uProductId))
        return false;
    gDescriptions.push_back(description);
    return true;
}

bool ParsePadDescriptionFile(const qCTStringRef<>& path, qSInputPadDescription& out)
{
    qCIniFile ini;
    return ini.Open(path) && ParsePadDescription(qCPadDescriptionFile(ini), out);
}

u32 LoadPadDescriptions(const qCTStringRef<>& resourceRoot)
{
    // An empty root loads nothing and just reports the present count.
    if (resourceRoot.GetLength() == 0)
        return u32(gDescriptions.size());
    qCTString<> folder(resourceRoot);
    // The folder is joined without adding a separator, so the root has to end in one.
    folder.Append("Input\\"_qs);
    qCFileList files;
    ListFolder(folder, files, "PadHid*.ini"_qs, false, true);
    // The listing's order decides between two files of one pad: sort by name to make it stable.
    std::sort(files.begin(), files.end(),
              [](const qSFileListEntry& a, const qSFileListEntry& b) { return std::strcmp(a.m_Name.GetData(), b.m_Name.GetData()) < 0; });
    for (const qSFileListEntry& file : files)
    {
        qSInputPadDescription description;
        // A file that does not parse is skipped without stopping the others. With names sorted,
        // "PadHidA.ini" wins over "PadHidB.ini" for the same pad.
        if (ParsePadDescriptionFile(file.m_Path, description))
            AddPadDescription(description);
    }
    // The total includes descriptions added before this call, so it is not the number of files
    // just read.
    return u32(gDescriptions.size());
}
