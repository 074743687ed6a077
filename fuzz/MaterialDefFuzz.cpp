// The material-definition reader: an object text file (or the object binary form) holding one
// qCMaterialDef of any class version from 1.0 to 1.18 with its parameter list and passes. A
// definition that loads owns each parameter once, saves in both formats and reads back the same.
#include "FuzzSupport.h"

#include "render/MaterialDef.h"
#include "serialisation/ObjectBinary.h"
#include "serialisation/SerializableText.h"

#include <cstring>

Q_FUZZ_START_BEFORE_INPUTS(true)

namespace
{
void OnePass(qCTVector<i32>& out)
{
    out.Append(0x140BEF78);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(true);
    // Old files take their passes from the main pipeline.
    SetMainPipelineMaterialPassSource(&OnePass);
    static constexpr char kTextHeader[] = "//QPROJECT";
    const bool text = size >= sizeof(kTextHeader) - 1 && std::memcmp(data, kTextHeader, sizeof(kTextHeader) - 1) == 0;
    qCMaterialDef def;
    bool loaded = false;
    if (text)
        loaded = LoadObjectFromTextString(
            &def, qCTString<qChar>(qCTStringRef<qChar>(reinterpret_cast<const qChar*>(data), u32(size))));
    else
    {
        qCTVector<u8> buffer;
        buffer.Resize(u32(size));
        if (size)
            std::memcpy(buffer.GetData(), data, size);
        loaded = LoadObjectFromBinaryBuffer(buffer, &def);
    }
    if (loaded)
    {
        for (const qCMaterialDefParam* param : def.m_oParamList.m_vpParams)
        {
            Q_FUZZ_CHECK(param && param->m_pOwner == &def.m_oParamList);
            Q_FUZZ_CHECK(def.m_oParamList.FindParam(param->m_sName) != nullptr);
        }
        for (const qCMaterialDefRenderPass& pass : def.m_vPasses)
            Q_FUZZ_CHECK(pass.m_pOwner == &def);
        qCMaterialDef fromText;
        qCMaterialDef fromBinary;
        const qSFuzzSavedForms saved = FuzzCheckSavesAreStable(def, fromText, fromBinary);
        Q_FUZZ_CHECK(!saved.m_bText ||
                     fromText.m_oParamList.m_vpParams.GetCount() == def.m_oParamList.m_vpParams.GetCount());
        Q_FUZZ_CHECK(!saved.m_bBinary || fromBinary.m_vPasses.GetCount() == def.m_vPasses.GetCount());
        // The definition applied to a set: every parameter but the Int ones reaches it.
        qCShaderParamSet set;
        def.m_oParamList.ApplyToSet(set);
        Q_FUZZ_CHECK(set.GetCount() <= def.m_oParamList.m_vpParams.GetCount());
    }
    SetMainPipelineMaterialPassSource(nullptr);
    return 0;
}
