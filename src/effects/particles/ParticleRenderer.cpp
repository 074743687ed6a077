/*
 * Stores the settings shared by particle renderers and those of the billboard kind, and turns a
 * holder's particle tank into draws when a view is collected. The stored minor of each class
 * decides which fields are read; a field too new for the file keeps its current value.
 * _ApplySettings copies the active flag and the culling distance into the runtime, and Collect
 * combines that distance with the material and orient type into one key of drawing state. A small
 * cloud is then appended to the shared tank found under that key, and any other cloud is submitted
 * as a record of its own.
 */
#include "effects/particles/ParticleRenderer.h"

#include "effects/PartHolder3dObject.h"
#include "effects/framework/VisualEffect.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "render/RenderCollector.h"
#include "render/particles/ParticleBatches.h"
#include "render/scenegraph/SceneGraph.h"

namespace
{
void FillRendererSetting(qIMetaClass* meta)
{
    using C = qI3dParticleRendererSetting;
    static_cast<qCMetaClass*>(meta)->SetVersion(C::kVersionMajor, C::kVersionMinor);
    if (auto* active = RegisterMetaProperty<C>(meta, 0x04BF48B8u, "IsActive/UiSetActive"_qs, &C::IsActive, &C::UiSetActive))
        active->SetLabel("Active"_qs);
    if (auto* culling = RegisterMetaProperty<C>(meta, 0x138A58CCu, "IsMaxDistanceEnabled/UiSetMaxDistanceEnabled"_qs,
                                                &C::IsMaxDistanceEnabled, &C::UiSetMaxDistanceEnabled))
        culling->SetLabel("Distance culling enabled"_qs);
    if (auto* distance = RegisterMetaProperty<C>(meta, 0x138A58D2u, "GetMaxDistance/UiSetMaxDistance"_qs,
                                                 &C::GetMaxDistance, &C::UiSetMaxDistance))
        distance->SetLabel("Max distance"_qs);
}

void FillBillboardSettings(qIMetaClass* meta)
{
    using C = qI3dBillboardParticleRendererSettings;
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Billboard"_qs);
    metaClass->SetVersion(C::kVersionMajor, C::kVersionMinor);
    // Registered through accessors, not as a plain field, so that an edit also resolves the new
    // reference.
    if (auto* material = RegisterMetaProperty<C>(meta, 0x04BF5507u, "Ui_GetMaterialRef/Ui_SetMaterialRef"_qs,
                                                 &C::Ui_GetMaterialRef, &C::Ui_SetMaterialRef))
        material->SetLabel("Material"_qs);
    Q_META_ATTRIBUTE(meta, C, m_eOrientType, 0x10A039B6u);
}
} // namespace

Q_META_CLASS_REGISTER(qI3dParticleRendererSetting, qIRsSettings, MetaClassOption_Abstract, &FillRendererSetting)
Q_META_CLASS_REGISTER(qI3dParticleRenderer, qIRsRuntime, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qI3dBillboardParticleRendererSettings, qI3dParticleRendererSetting, MetaClassOption_NoCopy,
                      &FillBillboardSettings)
Q_META_CLASS_REGISTER(qI3dBillboardParticleRenderer, qI3dParticleRenderer, MetaClassOption_None, nullptr)

// ---- base ---------------------------------------------------------------------------------------

bool qI3dParticleRendererSetting::Serialize(qISerializer& s)
{
    // The minor is asked for the base class by name: derived settings have a minor of their own,
    // and the two count separately.
    const u32 minor = GetEffectClassMinor(s, qI3dParticleRendererSetting::GetStaticMetaClass());
    if (!s.SerializeBool(m_bActive, nullptr))
        return false;
    // For minors 0 and 1 the base part ends here, so culling stays off with distance 0 on a fresh
    // object.
    if (minor >= 2)
        return s.SerializeBool(m_bMaxDistanceEnabled, nullptr) && s.SerializeFloat(m_fMaxDistance, nullptr);
    return true;
}

void qI3dParticleRenderer::_ApplySettings(qIRsSettings* settings)
{
    const auto* s = static_cast<const qI3dParticleRendererSetting*>(settings);
    // Only a change reaches the hooks. A runtime starts enabled, so settings inactive from the
    // outset call OnDisabled once, while active ones call nothing. The flag is stored before the
    // hook runs, so an override already sees the new state.
    if (s->m_bActive != m_bEnabled)
    {
        m_bEnabled = s->m_bActive;
        if (m_bEnabled)
            OnEnabled();
        else
            OnDisabled();
    }
    m_fMaxDistance = s->m_bMaxDistanceEnabled ? s->m_fMaxDistance : 3.4028235e38f;
}

// ---- billboard ----------------------------------------------------------------------------------

bool qI3dBillboardParticleRendererSettings::Serialize(qISerializer& s)
{
    if (!qI3dParticleRendererSetting::Serialize(s))
        return false;
    const bool saving = s.IsSaving();
    const u32 minor = GetEffectClassMinor(s, GetStaticMetaClass());
    if (minor == 0)
    {
        // A texture reference of the first files: read, then dropped (written empty).
        qCResourceRef texture;
        return texture.Serialize(s);
    }
    // The old reference is let go only when reading; on saving it is the very value to be written.
    if (!saving)
        m_oMaterial.Release();
    if (!m_oMaterial.Serialize(s))
        return false;
    if (!saving && !m_oMaterial.IsEmpty())
        m_oMaterial.Resolve();
    if (minor < 2)
        return true;
    // The enum passes through an i32 so that it can be checked before the cast: 4 is accepted,
    // while 5 or -1 fails and leaves m_eOrientType as it was.
    i32 orient = i32(m_eOrientType);
    if (!s.SerializeInt(orient, nullptr))
        return false;
    // A negative value names no type either.
    if (orient < 0 || orient >= i32(qSParticleOrientType::Count))
    {
        s.ReportError("qI3dBillboardParticleRendererSettings: orient type %d is not one of 0 to 4", orient);
        return false;
    }
    m_eOrientType = qSParticleOrientType::EType(orient);
    return true;
}

bool qI3dBillboardParticleRendererSettings::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    if (qI3dParticleRendererSetting::UpgradeClassInfo(record))
        return true;
    if (!(record.m_sFileName == qCTString<qChar>("qI3dParticleRendererBillboardSettings")))
        return false;
    // Name and id change together, so the record then means this class by either of them.
    record.m_sFileName.Assign("qI3dBillboardParticleRendererSettings"_qs);
    record.m_uFileId = kTypeId;
    return true;
}

qIMetaClass* qI3dBillboardParticleRendererSettings::GetRuntimeMetaClass() const
{
    return qI3dBillboardParticleRenderer::GetStaticMetaClass();
}

void qI3dBillboardParticleRendererSettings::Ui_SetMaterialRef(const qCResourceRef& ref)
{
    m_oMaterial = ref;
    if (!m_oMaterial.IsEmpty())
        m_oMaterial.Resolve();
}

bool qI3dBillboardParticleRenderer::Collect(qIRenderCollector& collector, qCPartHolder3dObject& holder)
{
    qCParticleTank* tank = holder.GetTank();
    const auto* settings = static_cast<const qI3dBillboardParticleRendererSettings*>(GetSettings());
    qCMaterial* material = settings ? settings->m_oMaterial.Get() : nullptr;
    if (!tank || tank->GetCount() == 0 || !material)
        return false;
    const qI3dGraphNode* node = holder.GetNode();
    const u32 nodeFlags = node ? node->GetFlags() : 0;
    // The record below stores the address of this matrix, and the collector keeps such pointers
    // until the frame is drawn, so it must not refer to a local copy.
    const qCMatrix4& world = node ? node->GetWorldMatrix() : qCMatrix4::Identity;
    // Two clouds can share a tank only when everything in this key agrees, since the merged
    // particles are drawn with one state. Without a node, nodeFlags is 0 and both node-dependent
    // flags stay off.
    qSParticleBatchKey key;
    key.m_pMaterial = material;
    key.m_fMaxDistance = m_fMaxDistance;
    key.m_iOrientType = i32(settings->m_eOrientType);
    key.m_uUnlit = material->m_uPassModeA != 0;
    key.m_uReceiveShadow = material->m_uPassModeC != 0 && (nodeFlags & 0x20) != 0;
    key.m_uNodeFlag = (nodeFlags & 0x10) != 0 && material->m_uPassModeB == 1;

    // The limit is exclusive: 49 particles may merge, 50 draw alone. A null map, or a null entry
    // below, also leads to the separate draw.
    qCParticleBatchMap* batches =
        kParticleBatching && tank->GetCount() < kParticleBatchLimit && m_bBatchable ? collector.GetParticleBatches() : nullptr;
    if (qCParticleBatchMap::Entry* entry = batches ? batches->FindOrCreate(key, *tank) : nullptr)
    {
        qCParticleTank& shared = *entry->m_pTank;
        // Each cloud appended overwrites the offset, so the shared tank ends up with that of the
        // last one.
        for (u32 i = 0; i < 3; ++i)
            shared.m_afViewOffset[i] = tank->m_afViewOffset[i];
        // Clouds under different nodes meet in this tank, so no single matrix could place them
        // all; each is moved to world space as it is appended.
        shared.AppendTransformed(*tank, world);
        return false;
    }

    qSRenderDrawRecord record;
    record.m_pParticleTank = tank;
    record.m_pMaterial = material;
    record.m_pWorldMatrix = &world;
    // The state is taken from the key, so a cloud looks the same whether it merges or draws alone.
    record.m_iOrientType = key.m_iOrientType;
    record.m_bSelfIllumination = key.m_uUnlit != 0;
    record.m_bFlagA = key.m_uNodeFlag != 0;
    record.m_bFlagB = key.m_uReceiveShadow != 0;
    record.m_fMaxDrawDistance = m_fMaxDistance;
    record.m_pWorldBox = &holder.GetWorldBox();
    return collector.Submit(record, false, nullptr);
}
