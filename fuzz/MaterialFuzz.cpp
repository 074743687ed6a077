// The material reader: a "*.mat.ot" object text file, or the object binary form, holding one
// qCMaterial of any class version from 1.0 to 1.25 (the text header picks the format). A material
// that loads must save in both formats and read back with the same fields.
#include "FuzzSupport.h"

#include "render/Material.h"
#include "serialisation/ObjectBinary.h"
#include "serialisation/SerializableText.h"

#include <cstring>

Q_FUZZ_START_BEFORE_INPUTS(true)

namespace
{
// Passes and parameters are compared by count and the shader by name only, so a pass or parameter
// whose content changed on the way still counts as the same. A field added to the material goes
// unchecked until it is listed here.
bool SameFields(const qCMaterial& a, const qCMaterial& b)
{
    return a.m_eTransparency == b.m_eTransparency && a.m_eShadowMode == b.m_eShadowMode &&
           a.m_eCullMode == b.m_eCullMode && a.m_uPassModeA == b.m_uPassModeA && a.m_uPassModeB == b.m_uPassModeB &&
           a.m_uPassModeC == b.m_uPassModeC && a.m_bBinaryDiscard == b.m_bBinaryDiscard &&
           a.m_bWireframe == b.m_bWireframe && a.m_bFog == b.m_bFog && a.m_bAdditiveFog == b.m_bAdditiveFog &&
           a.m_bInstancing == b.m_bInstancing && a.m_bFullVertexInputs == b.m_bFullVertexInputs &&
           a.m_auExtra[0] == b.m_auExtra[0] && a.m_auExtra[1] == b.m_auExtra[1] &&
           a.m_vPasses.GetCount() == b.m_vPasses.GetCount() && a.m_oParams.GetCount() == b.m_oParams.GetCount() &&
           a.m_oShader.GetName() == b.m_oShader.GetName();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(true);
    static constexpr char kTextHeader[] = "//QPROJECT";
    // The length test comes first so that memcmp never reads past a short input. The header counts
    // 10 characters without its terminator, so an input of 9 bytes takes the binary path.
    const bool text = size >= sizeof(kTextHeader) - 1 && std::memcmp(data, kTextHeader, sizeof(kTextHeader) - 1) == 0;
    qCMaterial material;
    bool loaded = false;
    if (text)
        loaded = LoadObjectFromTextString(&material, qCTString<qChar>(qCTStringRef<qChar>(
                                                         reinterpret_cast<const qChar*>(data), u32(size))));
    else
    {
        qCTVector<u8> buffer;
        buffer.Resize(u32(size));
        // An empty input may come with a null pointer, which memcpy must not be given even for
        // zero bytes.
        if (size)
            std::memcpy(buffer.GetData(), data, size);
        loaded = LoadObjectFromBinaryBuffer(buffer, &material);
    }
    if (loaded)
    {
        // These hold for whatever the input said: a load that succeeds must not leave the retired
        // transparency, an empty shader or a locked material.
        Q_FUZZ_CHECK(material.m_eTransparency != MaterialTransparency_Retired);
        Q_FUZZ_CHECK(!material.m_oShader.IsEmpty());
        Q_FUZZ_CHECK(!material.IsLocked());
        (void)qCMaterial::GetTransparencyName(material.m_eTransparency);
        (void)qCMaterial::GetShadowModeHelp(material.m_eShadowMode);
        // The collected references are not looked at; the call only has to survive any loaded
        // material.
        qCTVector<qCResourceRef> used;
        material.CollectReferences(used);

        // Both formats are saved from the first material and read into fresh objects, so a loss in
        // one cannot hide in the other.
        qCTVector<u8> saved;
        Q_FUZZ_CHECK(SaveObjectToBinaryBuffer(&material, saved));
        qCMaterial again;
        Q_FUZZ_CHECK(LoadObjectFromBinaryBuffer(saved, &again));
        Q_FUZZ_CHECK(SameFields(material, again));
        qCTString<qChar> written;
        Q_FUZZ_CHECK(SaveObjectToTextString(&material, written));
        qCMaterial fromText;
        Q_FUZZ_CHECK(LoadObjectFromTextString(&fromText, written));
        Q_FUZZ_CHECK(SameFields(material, fromText));
    }
    // Runs after a failed load too, so a partly filled material must also reset cleanly and then
    // be destroyed.
    material.Reset();
    return 0;
}
