/*
 * Registers the reflected classes of the beam emitter base and the three settings groups, and
 * implements what emitters have in common. An emitter keeps a pointer to its random state, either
 * one handed to it or the single state held here. Whether it is active is read from its setting,
 * which also checks its own data as it is serialized.
 */
#include "effects/BeamSettingsGroups.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

namespace
{
void FillBeamEmitterSetting(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(1, 0);
}
} // namespace

Q_META_CLASS_REGISTER(qI3dBeamEmitterSetting, qIRsSettings, MetaClassOption_Abstract, &FillBeamEmitterSetting)
Q_META_CLASS_REGISTER(qI3dBeamEmitter, qIRsRuntime, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qCBeamEmittersSettings, qIRsSettingsGroup, MetaClassOption_NoCopy, &FillEmittersGroupClass)
Q_META_CLASS_REGISTER(qCBeamModifiersSettings, qIRsSettingsGroup, MetaClassOption_NoCopy, &FillEffectorsGroupClass)
Q_META_CLASS_REGISTER(qCBeamRenderersSettings, qIRsSettingsGroup, MetaClassOption_NoCopy, &FillRenderersGroupClass)

namespace
{
u32 gSharedEmitterState = 1;
} // namespace

u32& GetSharedBeamEmitterRandomState()
{
    return gSharedEmitterState;
}

void qI3dBeamEmitter::SetRandomState(u32* state)
{
    // The pointer itself is kept, so a state passed in must outlive the emitter or be replaced by
    // a later call with null.
    m_pRandomState = state ? state : &GetSharedBeamEmitterRandomState();
}

bool qI3dBeamEmitter::IsActive() const
{
    // An emitter without settings counts as inactive.
    const auto* s = static_cast<const qI3dBeamEmitterSetting*>(GetSettings());
    return s && s->m_bActive;
}

bool qI3dBeamEmitterSetting::Serialize(qISerializer& s)
{
    // Goes through a signed copy so that a stored -1 is caught by the range test as well as a 2;
    // in both cases m_uTextureMode keeps its former value.
    i32 mode = i32(m_uTextureMode);
    if (!s.SerializeBool(m_bActive, nullptr) || !s.SerializeFloat(m_fPointSize, nullptr) ||
        !s.SerializeInt(mode, nullptr))
        return false;
    if (mode < 0 || mode > 1)
    {
        s.ReportError("qI3dBeamEmitterSetting: texture mode %d is not 0 (stretched) or 1 (fixed length)", mode);
        return false;
    }
    m_uTextureMode = u32(mode);
    return s.SerializeFloat(m_fTextureLength, nullptr) && s.SerializeFloat(m_oColor.m_fR, nullptr) &&
           s.SerializeFloat(m_oColor.m_fG, nullptr) && s.SerializeFloat(m_oColor.m_fB, nullptr) &&
           s.SerializeFloat(m_oColor.m_fA, nullptr);
}
