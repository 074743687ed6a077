// Render pipeline settings (the shadow settings among them) and the shadow-map size rule: one
// object of a registered settings class (picked by the first byte) read from object text
// (starting with "//") or binary, then contributed by up to four users of fuzzed weights and
// priorities to a pipeline's settings stack and applied. Nothing may crash, and a blended float
// stays finite when what was blended was finite.
#include "FuzzSupport.h"

#include "kernel/color/Color.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "render/pipeline/RenderPipeline.h"
#include "render/pipeline/shadows/ShadowRenderLayer.h"
#include "serialisation/MemoryStream.h"
#include "serialisation/ObjectBinary.h"
#include "serialisation/ObjectText.h"
// The engine's blocs take the effective objects too.
#include "render/pipeline/SsgiRenderBloc.h"
#include "render/pipeline/blocs/BloomRenderBloc.h"
#include "render/pipeline/blocs/DistortRenderBloc.h"
#include "render/pipeline/blocs/HeatmapRenderBloc.h"
#include "render/pipeline/blocs/InfiniteBlurRenderBloc.h"
#include "render/pipeline/blocs/DofRenderBloc.h"
#include "render/pipeline/blocs/SsaoRenderBloc.h"

#include <cmath>
#include <algorithm>
#include <cstring>
#include <string>

namespace
{
// A settings class with a field of every blended kind, so that blending is fuzzed before the
// engine's own settings classes are registered beside it.
class CFuzzPipelineSettings : public qIRenderPipelineSettings
{
    Q_META_CLASS(CFuzzPipelineSettings, 0x7F0A5E77u)

public:
    void ResetToDefaults() override { *this = CFuzzPipelineSettings(); }
    void Lerp(const qIRenderPipelineSettings& other, f32 t) override
    {
        const auto& o = static_cast<const CFuzzPipelineSettings&>(other);
        m_fValue = qLerpSettingsValue(m_fValue, o.m_fValue, t);
        m_iCount = qLerpSettingsValue(m_iCount, o.m_iCount, t);
        m_uLevel = qLerpSettingsValue(m_uLevel, o.m_uLevel, t);
        m_bSwitch = qLerpSettingsValue(m_bSwitch, o.m_bSwitch, t);
        m_cColor.m_fR = qLerpSettingsValue(m_cColor.m_fR, o.m_cColor.m_fR, t);
        m_cColor.m_fG = qLerpSettingsValue(m_cColor.m_fG, o.m_cColor.m_fG, t);
    }
    bool Serialize(qISerializer& s) override
    {
        return qIRenderPipelineSettings::Serialize(s) && s.SerializeFloat(m_fValue, nullptr) &&
               s.SerializeInt(m_iCount, nullptr) && s.SerializeUInt(m_uLevel, nullptr) &&
               s.SerializeBool(m_bSwitch, nullptr) && s.SerializeFloat(m_cColor.m_fR, nullptr) &&
               s.SerializeFloat(m_cColor.m_fG, nullptr);
    }
    bool IsFinite() const
    {
        return std::isfinite(m_fValue) && std::isfinite(m_cColor.m_fR) && std::isfinite(m_cColor.m_fG);
    }

    f32 m_fValue = 1.0f;
    i32 m_iCount = 4;
    u32 m_uLevel = 2;
    bool m_bSwitch = false;
    qCColor m_cColor{0.5f, 0.5f, 0.5f, 1.0f};
};

class CFuzzOwner : public qIRenderPipelineSettingsOwner
{
public:
    const qCTVector<qIRenderPipelineSettings*>& GetSettings(qCRenderPipelineSettingsStack&, bool) override
    {
        return m_vSettings;
    }
    qCTVector<qIRenderPipelineSettings*> m_vSettings;
};

// Checks every effective object handed to it.
class CCheckingBloc : public qIRenderPipelineBloc
{
public:
    qCPostFxRenderLayer* GetOutputLayer() override { return nullptr; }
    void ApplySettings(qIRenderPipelineSettings* settings) override
    {
        Q_FUZZ_CHECK(settings != nullptr);
        if (auto* fuzz = dynamic_cast<CFuzzPipelineSettings*>(settings); fuzz && m_bInputsFinite)
            Q_FUZZ_CHECK(fuzz->IsFinite());
        ++m_uApplied;
    }
    void OnEnable() override {}
    void OnDisable() override {}
    bool m_bInputsFinite = true;
    u32 m_uApplied = 0;
};

} // namespace

Q_META_CLASS_REGISTER(CFuzzPipelineSettings, qIRenderPipelineSettings, MetaClassOption_None, nullptr)

Q_FUZZ_START_BEFORE_INPUTS(true)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(true);
    if (size < 10 || size > 0xFFFFFFu)
        return 0;
    // The input's start as an ini "ShadowMapSize" value: a bad one gives the default, and every
    // size stays within [16, the device's limit].
    {
        const std::string text(reinterpret_cast<const char*>(data), std::min<size_t>(size, 32));
        bool valid = false;
        const u32 base = ParseShadowMapSize(text.c_str(), &valid);
        Q_FUZZ_CHECK(valid ? base > 0 : base == kDefaultShadowMapSize);
        const u32 mapSize = ComputeShadowMapSize(u32(data[0]) << (data[1] & 31), base, 8192, data[2] & 1 ? base : 0);
        Q_FUZZ_CHECK(mapSize >= kMinShadowMapSize && mapSize <= 8192);
    }
    qCRenderPipeline pipeline;
    qCTVector<qIMetaClass*> classes;
    pipeline.GetSettingsClasses(classes);
    Q_FUZZ_CHECK(!classes.IsEmpty());
    const u8 restricted = data[1];

    // The first byte picks the class tried first; the others follow, so that a seed finds its
    // class whatever the registry's order.
    qIMetaClass* meta = nullptr;
    qIRenderPipelineSettings* settings = nullptr;
    for (u32 i = 0; i < classes.GetCount() && !settings; ++i)
    {
        meta = classes[(data[0] + i) % classes.GetCount()];
        settings = static_cast<qIRenderPipelineSettings*>(meta->CreateInstance());
        if (settings && !FuzzLoadRoot(*settings, data + 10, size - 10))
        {
            meta->DeleteInstance(settings);
            settings = nullptr;
        }
    }
    if (!settings)
        return 0;
    CFuzzOwner owner;
    owner.m_vSettings.Append(settings);
    if (restricted & 2)
        settings->SetRestrictedParticipation(true);

    CCheckingBloc bloc;
    if (auto* fuzz = dynamic_cast<CFuzzPipelineSettings*>(settings))
        bloc.m_bInputsFinite = fuzz->IsFinite();
    pipeline.AddBloc(&bloc);
    // The engine's blocs take every effective object too (without layers: their kernels and
    // derived values are computed, nothing is drawn).
    qCBloomRenderBloc bloom;
    qCSsaoRenderBloc ssao;
    qCSsgiRenderBloc ssgi;
    qCDof2RenderBloc dof2;
    qCDofRenderBloc dof;
    qCInfiniteBlurRenderBloc infiniteBlur;
    qCDistortRenderBloc distort;
    qCHeatmapRenderBloc heat;
    for (qIRenderPipelineBloc* engineBloc : {static_cast<qIRenderPipelineBloc*>(&bloom),
                                             static_cast<qIRenderPipelineBloc*>(&infiniteBlur),
                                             static_cast<qIRenderPipelineBloc*>(&distort),
                                             static_cast<qIRenderPipelineBloc*>(&heat),
                                             static_cast<qIRenderPipelineBloc*>(&ssao),
                                             static_cast<qIRenderPipelineBloc*>(&ssgi),
                                             static_cast<qIRenderPipelineBloc*>(&dof2),
                                             static_cast<qIRenderPipelineBloc*>(&dof)})
        pipeline.AddBloc(engineBloc);
    qCRenderPipelineSettingsUser users[4];
    for (u32 i = 0; i < 4; ++i)
    {
        users[i].m_pOwner = &owner;
        users[i].m_fWeight = f32(data[2 + 2 * i]) / 255.0f;
        users[i].m_iPriority = i32(i8(data[3 + 2 * i]));
        if (data[2 + 2 * i] & 1)
            pipeline.GetSettingsStack().AddUser(&users[i]);
    }
    pipeline.GetSettingsStack().SetRestricted(restricted & 1);
    pipeline.BeginFrame();
    // Every user gone: the effective objects fall back to their defaults and stay.
    for (qCRenderPipelineSettingsUser& user : users)
        pipeline.ReleaseUser(user);
    pipeline.BeginFrame();
    Q_FUZZ_CHECK(pipeline.GetSettingsStack().GetSettings().GetCount() <= 1);
    meta->DeleteInstance(settings);
    return 0;
}
