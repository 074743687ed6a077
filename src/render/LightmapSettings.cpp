/*
 * Describes qCLmSettings to the meta system through a callback, handed over by the registration
 * macro at the end, that sets the class's label and version and registers its listed members as
 * attributes.
 */
#include "render/LightmapSettings.h"

#include "meta/MetaClass.h"
#include "meta/MetaField.h"

namespace
{
void FillLmSettings(qIMetaClass* meta)
{
    using C = qCLmSettings;
    // The cast is unchecked, so the callback relies on being given a qCMetaClass; another
    // qIMetaClass implementation here would be undefined behaviour.
    auto* cls = static_cast<qCMetaClass*>(meta);
    cls->SetLabel("Lightmap Settings"_qs);
    cls->SetVersion(C::kVersionMajor, C::kVersionMinor);
    // The member pointer is a template argument, so the compiler catches a renamed member, but not
    // a name string left behind.
    RegisterMetaAttribute<C, &C::m_bAmbientOc>(meta, 0x030ACD13u, "m_bAmbientOc"_qs, "Ambient Occlusion"_qs);
    RegisterMetaAttribute<C, &C::m_bGlobalIllum>(meta, 0x008F0611u, "m_bGlobalIllum"_qs, "Global Illumination"_qs);
    RegisterMetaAttribute<C, &C::m_fGiEmissiveFactor>(meta, 0x008F0612u, "m_fGiEmissiveFactor"_qs,
                                                      "GI Emissive Factor"_qs);
    RegisterMetaAttribute<C, &C::m_fGiDistanceMax>(meta, 0x008F0613u, "m_fGiDistanceMax"_qs, "GI Distance Max"_qs);
    RegisterMetaAttribute<C, &C::m_fLumelRatio>(meta, 0x008F0614u, "m_fLumelRatio"_qs, "Lumel Ratio"_qs);
    RegisterMetaAttribute<C, &C::m_uGiPassCount>(meta, 0x008F0615u, "m_uGiPassCount"_qs, "GI Pass Count"_qs);
    RegisterMetaAttribute<C, &C::m_fAoDistanceMax>(meta, 0x030ACCFEu, "m_fAoDistanceMax"_qs, "AO Distance Max"_qs);
    RegisterMetaAttribute<C, &C::m_fAoContrast>(meta, 0x030AD84Au, "m_fAoContrast"_qs, "AO Contrast"_qs);
    RegisterMetaAttribute<C, &C::m_uAoRaysCount>(meta, 0x030AD84Bu, "m_uAoRaysCount"_qs, "AO Rays Count"_qs);
}
} // namespace

Q_META_CLASS_REGISTER(qCLmSettings, qCNullClass, MetaClassOption_None, &FillLmSettings)
