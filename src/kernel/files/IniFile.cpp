#include "kernel/files/IniFile.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "kernel/files/File.h"
#include "kernel/files/MiniIni.h"
#include "kernel/system/Log.h"

namespace
{
constexpr u32 kValueSize = 128;
constexpr u32 kTextSize = 1024;

void CopyCut(qChar* buffer, u32 size, const char* text, u32 n)
{
    const u32 m = n < size - 1 ? n : size - 1;
    std::memcpy(buffer, text, m);
    buffer[m] = 0;
}

// "%d" stored into a u32: leading blanks, a sign, digits, anything after them ignored; "-1" gives
// 0xFFFFFFFF. A number outside -2147483648..4294967295 does not parse: "%d" has no defined result
// there and would hand back a wrapped or clamped value.
bool ParseU32(const char* text, u32& out)
{
    while (std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    if (!std::isdigit(static_cast<unsigned char>(*text)))
        return false;
    const u64 limit = negative ? 0x80000000ull : 0xFFFFFFFFull;
    u64 value = 0;
    for (; std::isdigit(static_cast<unsigned char>(*text)); ++text)
    {
        value = value * 10 + u64(*text - '0');
        if (value > limit)
            return false;
    }
    out = negative ? u32(0u - u32(value)) : u32(value);
    return true;
}

template <class T, u32 N>
bool ScanValues(const qCIniFile& ini, const qChar* sections, const qChar* key, const char* format, T* const (&outs)[N])
{
    if (!outs[0] || !format)
        return false;
    char text[kValueSize];
    if (!ini.GetString(sections, key, text, sizeof text))
        return false;
    T values[N] = {};
    int parsed = 0;
    if constexpr (N == 2)
        parsed = std::sscanf(text, format, &values[0], &values[1]);
    else if constexpr (N == 3)
        parsed = std::sscanf(text, format, &values[0], &values[1], &values[2]);
    else
        parsed = std::sscanf(text, format, &values[0], &values[1], &values[2], &values[3]);
    u32 nulls = 0;
    for (u32 i = 0; i < N; ++i)
        nulls += outs[i] ? 0 : 1;
    if (parsed < 0 || u32(parsed) + nulls != N)
        return false;
    for (u32 i = 0; i < N; ++i)
        if (outs[i])
            *outs[i] = values[i];
    return true;
}

template <class T>
bool ScanOne(const qCIniFile& ini, const qChar* sections, const qChar* key, const char* format, T* out)
{
    if (!out)
        return false;
    char text[kValueSize];
    T value{};
    if (!ini.GetString(sections, key, text, sizeof text) || std::sscanf(text, format, &value) != 1)
        return false;
    *out = value;
    return true;
}
} // namespace

bool qCIniFile::Open(const qCTStringRef<qChar>& path)
{
    const qEOptionalFile found = CheckOptionalFile(path);
    if (found == qEOptionalFile::Absent)
        return false;
    FILE* file = nullptr;
    if (found == qEOptionalFile::Refused ||
        !OpenFile(file, path, qSFileOpenMode(qSFileOpenMode::Existing, qSFileOpenMode::Read, false)))
    {
        const qCTString<qChar> name(path);
        qLogError("%s cannot be read; its settings are not used", name.CStr());
        return false;
    }
    CloseFile(file);
    m_FileName = path;
    return true;
}

bool qCIniFile::ReadRaw(const qChar* section, const qChar* key, qChar* buffer, u32 size) const
{
    if (!IsOpen() || !key || !buffer || size == 0)
        return false;
    // The marker must always fit, so small buffers read through a scratch one.
    char scratch[16];
    const bool useScratch = size < sizeof scratch;
    qChar* target = useScratch ? scratch : buffer;
    const u32 length =
        MiniIniGetString(section, key, kNotFound, target, useScratch ? u32(sizeof scratch) : size, m_FileName.GetData());
    if (std::strcmp(target, kNotFound) == 0)
        return false;
    if (useScratch)
        CopyCut(buffer, size, scratch, length);
    return length < size - 2;
}

bool qCIniFile::GetString(const qChar* sections, const qChar* key, qChar* buffer, u32 size) const
{
    if (!sections || !std::strchr(sections, '|'))
        return ReadRaw(sections, key, buffer, size);
    char piece[kTextSize];
    const char* at = sections;
    for (;;)
    {
        const char* bar = std::strchr(at, '|');
        const size_t n = bar ? size_t(bar - at) : std::strlen(at);
        // A section name cannot be longer than a line, so a longer piece names nothing.
        if (n > 0 && n < sizeof piece)
        {
            std::memcpy(piece, at, n);
            piece[n] = 0;
            if (ReadRaw(piece, key, buffer, size))
                return true;
        }
        if (!bar)
            return false;
        at = bar + 1;
    }
}

u32 qCIniFile::ReadWithMarker(const qChar* section, const qChar* key, qChar* buffer, u32 size) const
{
    return MiniIniGetString(section, key, kNotFound, buffer, size, m_FileName.GetData());
}

bool qCIniFile::GetText(const qChar* sections, const qChar* key, qCTString<qChar>& out) const
{
    char text[kTextSize];
    if (!GetString(sections, key, text, sizeof text))
        return false;
    out = text;
    return true;
}

qCTString<qChar> qCIniFile::GetStringOr(const qChar* sections, const qChar* key,
                                        const qCTStringRef<qChar>& defaultText) const
{
    char text[kTextSize];
    if (!IsOpen() || !GetString(sections, key, text, sizeof text))
        return qCTString<qChar>(defaultText);
    return qCTString<qChar>(text);
}

bool qCIniFile::SetString(const qChar* section, const qChar* key, const qChar* value) const
{
    if (value && std::strcmp(value, kNotFound) == 0)
    {
        qLogError("%s: [%s] %s: the value %s is the reader's mark of an absent key; it is not written",
                  m_FileName.CStr(), section ? section : "", key ? key : "", kNotFound);
        return false;
    }
    return MiniIniPutString(section, key, value, m_FileName.GetData());
}

float qCIniFile::GetFloatOr(const qChar* sections, const qChar* key, float defaultValue) const
{
    float value = defaultValue;
    GetFloat(sections, key, &value);
    return value;
}

bool qCIniFile::GetFloat(const qChar* sections, const qChar* key, float* out) const
{
    return ScanOne(*this, sections, key, "%f", out);
}

bool qCIniFile::GetInt(const qChar* sections, const qChar* key, i32* out) const
{
    return ScanOne(*this, sections, key, "%d", out);
}

bool qCIniFile::GetUInt(const qChar* sections, const qChar* key, u32* out) const
{
    char text[kValueSize];
    u32 value = 0;
    if (!out || !GetString(sections, key, text, sizeof text) || !ParseU32(text, value))
        return false;
    *out = value;
    return true;
}

bool qCIniFile::GetUShort(const qChar* sections, const qChar* key, u16* out) const
{
    return ScanOne(*this, sections, key, "%hu", out);
}

bool qCIniFile::GetBool(const qChar* sections, const qChar* key, bool* out) const
{
    int value = 0;
    if (!out || !ScanOne(*this, sections, key, "%d", &value))
        return false;
    *out = value != 0;
    return true;
}

bool qCIniFile::GetInt2(const qChar* sections, const qChar* key, i32* a, i32* b) const
{
    return GetValues2(sections, key, "%d %d", a, b);
}

bool qCIniFile::GetInt3(const qChar* sections, const qChar* key, i32* a, i32* b, i32* c) const
{
    return GetValues3(sections, key, "%d %d %d", a, b, c);
}

bool qCIniFile::GetVec2(const qChar* sections, const qChar* key, float* out) const
{
    char text[kValueSize];
    float x = 0.0f, y = 0.0f;
    if (!out || !GetString(sections, key, text, sizeof text))
        return false;
    const int parsed = std::sscanf(text, "%f %f", &x, &y);
    if (parsed < 1)
        return false;
    out[0] = x;
    out[1] = parsed == 1 ? x : y;
    return true;
}

bool qCIniFile::GetVec4(const qChar* sections, const qChar* key, float* out) const
{
    return out && GetValues4(sections, key, "%f %f %f %f", out, out + 1, out + 2, out + 3);
}

bool qCIniFile::GetFloat4(const qChar* sections, const qChar* key, float* a, float* b, float* c, float* d) const
{
    return a && b && c && d && GetValues4(sections, key, "%f %f %f %f", a, b, c, d);
}

bool qCIniFile::GetVendorProductIds(u16* vendor, u16* product) const
{
    return vendor && product && GetValues2("General", "VPID", "%hx %hx", vendor, product);
}

bool qCIniFile::GetParticleDefaultLifeTime(float* a, float* b) const
{
    return a && b && GetValues2("ParticleEmitterSettings", "DefaultLifeTime", "%f %f", a, b);
}

bool qCIniFile::GetParticleVec3(const qChar* key, float* out) const
{
    return out && GetValues3("ParticleEmitterSettings", key, "%f %f %f", out, out + 1, out + 2);
}

bool qCIniFile::GetValues2(const qChar* sections, const qChar* key, const char* format, i32* a, i32* b) const
{
    return ScanValues<i32, 2>(*this, sections, key, format, {a, b});
}

bool qCIniFile::GetValues2(const qChar* sections, const qChar* key, const char* format, float* a, float* b) const
{
    return ScanValues<float, 2>(*this, sections, key, format, {a, b});
}

bool qCIniFile::GetValues2(const qChar* sections, const qChar* key, const char* format, u16* a, u16* b) const
{
    return ScanValues<u16, 2>(*this, sections, key, format, {a, b});
}

bool qCIniFile::GetValues3(const qChar* sections, const qChar* key, const char* format, i32* a, i32* b,
                           i32* c) const
{
    return ScanValues<i32, 3>(*this, sections, key, format, {a, b, c});
}

bool qCIniFile::GetValues3(const qChar* sections, const qChar* key, const char* format, float* a, float* b,
                           float* c) const
{
    return ScanValues<float, 3>(*this, sections, key, format, {a, b, c});
}

bool qCIniFile::GetValues4(const qChar* sections, const qChar* key, const char* format, float* a, float* b,
                           float* c, float* d) const
{
    return ScanValues<float, 4>(*this, sections, key, format, {a, b, c, d});
}

// ---- lists

namespace
{
template <class F>
bool FirstParsed(const qCTVector<qCIniFile>& files, const qChar* sections, const qChar* key, F&& parse)
{
    char text[kValueSize];
    for (const qCIniFile& file : files)
        if (file.IsOpen() && file.GetString(sections, key, text, sizeof text) && parse(text))
            return true;
    return false;
}
} // namespace

bool qCIniFileList::GetString(const qChar* section, const qChar* key, qCTString<>& out) const
{
    constexpr u32 kMaxValue = 1024;
    qChar buffer[kMaxValue + 2];
    for (const qCIniFile& file : m_Files)
        if (file.ReadRaw(section, key, buffer, sizeof buffer))
        {
            out = buffer;
            return true;
        }
    return false;
}

bool qCIniFileList::GetInt(const qChar* sections, const qChar* key, i32* out) const
{
    return out && FirstParsed(m_Files, sections, key, [out](const char* text) {
               i32 value = 0;
               if (std::sscanf(text, "%d", &value) != 1)
                   return false;
               *out = value;
               return true;
           });
}

bool qCIniFileList::GetUInt(const qChar* sections, const qChar* key, u32* out) const
{
    return out && FirstParsed(m_Files, sections, key, [out](const char* text) {
               u32 value = 0;
               if (!ParseU32(text, value))
                   return false;
               *out = value;
               return true;
           });
}

bool qCIniFileList::GetBool(const qChar* sections, const qChar* key, bool* out) const
{
    return out && FirstParsed(m_Files, sections, key, [out](const char* text) {
               int value = 0;
               if (std::sscanf(text, "%d", &value) != 1)
                   return false;
               *out = value != 0;
               return true;
           });
}

bool qCIniFileList::GetFactor(const qChar* sections, float* out) const
{
    return out && FirstParsed(m_Files, sections, "Factor", [out](const char* text) {
               float value = 0.0f;
               if (std::sscanf(text, "%f", &value) != 1)
                   return false;
               *out = value;
               return true;
           });
}
