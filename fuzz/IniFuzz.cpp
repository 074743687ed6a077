// The ini reader and its typed reads over a file holding the input. Every section and key the
// file names is read back through the typed readers, and one value written through the writer
// must read back as it was written.
#include "FuzzSupport.h"

#include "kernel/files/IniFile.h"
#include "kernel/files/MiniIni.h"

#include <cstring>

namespace
{
constexpr u32 kMaxNames = 6;

// One typed read per call, chosen by turn, so every reader sees every kind of value over time.
void TypedRead(const qCIniFile& ini, const char* section, const char* key, u32 turn)
{
    float f[4] = {};
    i32 i[3] = {};
    u32 u = 0;
    u16 s[2] = {};
    bool b = false;
    qCTString<qChar> text;
    switch (turn % 12)
    {
    case 0: ini.GetFloat(section, key, f); break;
    case 1: ini.GetInt(section, key, i); break;
    case 2: ini.GetUInt(section, key, &u); break;
    case 3: ini.GetUShort(section, key, s); break;
    case 4: ini.GetBool(section, key, &b); break;
    case 5: ini.GetInt2(section, key, i, i + 1); break;
    case 6: ini.GetInt3(section, key, i, nullptr, i + 2); break;
    case 7: ini.GetVec2(section, key, f); break;
    case 8: ini.GetVec4(section, key, f); break;
    case 9: ini.GetFloat4(section, key, f, f + 1, f + 2, f + 3); break;
    case 10: ini.GetText(section, key, text); break;
    default: ini.GetValues2(section, key, "%hu,%hu", s, s + 1); break;
    }
}

// Printable and fits one line: what the writer promises to keep.
bool IsKeptValue(const qCTString<qChar>& value)
{
    if (value.IsEmpty() || value.GetLength() > 200)
        return false;
    for (qChar c : value)
        if (u8(c) < 32 || u8(c) > 126)
            return false;
    return true;
}

// The reader gives up at a line longer than its buffer; below that every line is read.
bool HasOnlyShortLines(const uint8_t* data, size_t size)
{
    size_t length = 0;
    for (size_t i = 0; i < size; ++i)
    {
        length = data[i] == '\n' ? 0 : length + 1;
        if (length >= 400)
            return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(false);
    static qCFuzzFile s_File("fuzz.ini");
    if (!s_File.Write(data, size))
        return 0;
    const char* path = s_File.GetPath().CStr();
    qCIniFile ini;
    Q_FUZZ_CHECK(ini.Open(s_File.GetPath()));

    u32 turn = 0;
    char section[600];
    char key[600];
    for (u32 si = 0; si < kMaxNames; ++si)
    {
        const u32 sectionLength = MiniIniGetSectionName(si, section, sizeof section, path);
        Q_FUZZ_CHECK(sectionLength < sizeof section && std::strlen(section) <= sectionLength);
        if (sectionLength == 0 && si > 0)
            break;
        for (u32 ki = 0; ki < kMaxNames; ++ki)
        {
            const u32 keyLength = MiniIniGetKeyName(section, ki, key, sizeof key, path);
            Q_FUZZ_CHECK(keyLength < sizeof key);
            if (keyLength == 0)
                break;
            TypedRead(ini, section, key, turn++);
            char small[4] = {};
            ini.ReadRaw(section, key, small, sizeof small);
            Q_FUZZ_CHECK(std::strlen(small) < sizeof small);
            MiniIniGetInt(section, key, -1, path);
        }
    }
    // Alternatives, and the fixed sections of the typed readers.
    char value[64];
    ini.GetString("Missing|General||ParticleEmitterSettings", "VPID", value, sizeof value);
    u16 vendor = 0, product = 0;
    ini.GetVendorProductIds(&vendor, &product);
    float life[2], vec[3];
    ini.GetParticleDefaultLifeTime(life, life + 1);
    ini.GetParticleVec3("Velocity", vec);
    ini.GetStringOr("General", "Name", "none"_qs);

    // The writer: a value it promises to keep reads back as written.
    qCFuzzInput input(data, size);
    const qCTString<qChar> written = input.Text();
    if (IsKeptValue(written) && HasOnlyShortLines(data, size) && ini.SetString("FuzzSection", "FuzzKey", written.CStr()))
    {
        char back[256];
        Q_FUZZ_CHECK(ini.ReadRaw("FuzzSection", "FuzzKey", back, sizeof back));
        Q_FUZZ_CHECK(std::strcmp(back, written.CStr()) == 0);
    }
    MiniIniPutString(section, nullptr, nullptr, path);
    return 0;
}
