// The program binary cache's load decision over a cache file holding the input: framing (at
// least a format word and one byte), the format word against the driver's list, and the driver's
// answer. The driver records calls and accepts binaries that start with 'P'; every program it
// made for a refused file must be deleted again.
#include "FuzzSupport.h"

#include "render/gl/GlslBinaryCache.h"

#include <cstdlib>

namespace
{
struct qSRecordingDriver : qIGlslBinaryDriver
{
    u32 CreateProgram() override { return ++m_uMade; }
    void DeleteProgram(u32) override { ++m_uDeleted; }
    bool ProgramBinary(u32, u32, const u8* data, u32 size) override { return size > 0 && data[0] == 'P'; }
    bool GetProgramBinary(u32, qCTVector<u8>& out, u32& format) override
    {
        out.Append('P');
        format = 0x8742;
        return true;
    }
    u32 m_uMade = 0;
    u32 m_uDeleted = 0;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(false);
    static qCFuzzFile s_File("u_Fuzz.px~UID1.bin");
    static qCGlslBinaryCache* s_pCache = [] {
        qCTVector<i32> formats;
        formats.Append(0x8742);
        formats.Append(-1);
        auto* cache = new qCGlslBinaryCache;
        cache->Init(false, "", "CI-fuzz", "Dev", 0, formats);
        return cache;
    }();
    qSRecordingDriver driver;
    const u32 direct = s_pCache->LoadBytes(data, size, driver);
    u32 loaded = 0;
    if (s_File.Write(data, size))
    {
        loaded = s_pCache->Load(s_File.GetPath(), driver);
        if ((direct == 0) != (loaded == 0))
            abort();
    }
    // Every program made is either handed out or deleted again.
    if (driver.m_uMade != driver.m_uDeleted + (direct ? 1u : 0u) + (loaded ? 1u : 0u))
        abort();
    return 0;
}
