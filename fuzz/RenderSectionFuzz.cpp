// The "Render" application settings section on any bytes, as object text and as the binary form,
// whatever minor version (0 to 10) the file records. A section that loads holds V-sync choices
// only, and saves, loads back and saves again to the same text and bytes.
#include "FuzzSupport.h"

#include "render/RenderSettings.h"
#include "serialisation/MemoryStream.h"
#include "serialisation/ObjectBinary.h"
#include "serialisation/ObjectText.h"

Q_FUZZ_START_BEFORE_INPUTS(true)

namespace
{
void CheckLoaded(qCRenderApplicationSettingsSection& section)
{
    for (u32 profile = 0; profile < kPerformanceProfileCount; ++profile)
        Q_FUZZ_CHECK(u32(section.m_oVSync.GetForProfile(profile)) < qSVSync::_Count);
    qCRenderApplicationSettingsSection fromText;
    qCRenderApplicationSettingsSection fromBinary;
    FuzzCheckSavesAreStable(section, fromText, fromBinary);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(true);
    {
        qCMemoryTextStream stream;
        stream.m_sText.Assign(qCTStringRef<qChar>(reinterpret_cast<const char*>(data), u32(size)));
        qCTextLoader loader;
        qCRenderApplicationSettingsSection section;
        if (loader.Open(stream) && loader.SerializeRoot(&section, "Object"))
            CheckLoaded(section);
    }
    {
        qCTVector<u8> bytes;
        bytes.Resize(u32(size));
        for (size_t i = 0; i < size; ++i)
            bytes[u32(i)] = data[i];
        qCRenderApplicationSettingsSection section;
        if (LoadObjectFromBinaryBuffer(&section, bytes))
            CheckLoaded(section);
    }
    return 0;
}
