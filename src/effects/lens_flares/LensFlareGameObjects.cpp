/*
 * Registers the two level objects with the meta system and gives the spawner its behaviour. The
 * spawner binds itself as the source of its own flare component, so the flare asks for the current
 * world transform instead of being told about each move. Activation is passed on to the
 * component's shown state.
 */
#include "effects/lens_flares/LensFlareGameObjects.h"

#include "effects/LightLensFlare.h"
#include "game_objects/GameObjectClasses.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaMethod.h"

Q_META_CLASS_REGISTER(qCLensFlareSettingsGo, qIImmaterialGo, MetaClassOption_NoCopy,
                      &qCLensFlareSettingsGo::_RegisterMembers)
Q_META_CLASS_REGISTER(qCLensFlareSpawner, qCPosRotGo, MetaClassOption_NoCopy, &qCLensFlareSpawner::_RegisterMembers)

void qCLensFlareSettingsGo::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCLensFlareSettingsGo;
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Lens flare settings"_qs);
    SetClassCategory(meta, MetaCategoryRender());
    RegisterMetaAttribute<C, &C::m_oSettingsGroup>(meta, 0x000D6004u, "m_oSettingsGroup"_qs, "Settings"_qs);
}

bool qCLensFlareSettingsGo::Serialize(qISerializer& s)
{
    // The order is the stream layout: game-object part, then group. A failure in the first stops
    // the second.
    return qCGameObject::Serialize(s) && s.SerializeObject(m_oSettingsGroup, "m_oSettingsGroup");
}

void qCLensFlareSpawner::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCLensFlareSpawner;
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Lens flare"_qs);
    RegisterMetaMethod<C>(meta, 0x0C62007Du, "Sc_Show"_qs, &C::Sc_Show);
    RegisterMetaMethod<C>(meta, 0x0C62007Eu, "Sc_Hide"_qs, &C::Sc_Hide);
}

qCLensFlareSpawner::qCLensFlareSpawner()
{
    AddComponent(&m_oFlare, ""_qs);
    // GetFlareSource casts its user pointer straight back to qCLensFlareSpawner, so exactly this
    // type has to be bound here.
    m_oFlare.SetSource(&qCLensFlareSpawner::GetFlareSource, this, this);
    m_oIcon.Set("Editor"_qs, "Icon\\icon-lens-instance.png"_qs);
}

qCLensFlareSpawner::~qCLensFlareSpawner()
{
    // Members are destroyed before the base destructor runs, so the component is taken out while
    // it still exists.
    RemoveComponent(&m_oFlare);
}

bool qCLensFlareSpawner::Serialize(qISerializer& s)
{
    return qCPosRotGo::Serialize(s) && s.SerializeObject(m_oFlare, "m_oFlare");
}

void qCLensFlareSpawner::SetActive(bool active)
{
    qCPosRotGo::SetActive(active);
    // Compared with the component's own state, not the old active flag, because the flare can also
    // be switched directly through GetFlare.
    if (m_oFlare.IsShown() != active)
        m_oFlare.SetShown(active);
}

void qCLensFlareSpawner::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params)
{
    if (params.m_abRequests[2] || !renderer)
        return;
    const qCVec3 position = GetWorldPosition();
    const f32 radius = m_oFlare.GetQueryRadius();
    const qSImDrawParams draw(params.GetColor());
    // The sphere takes the radius and its square: 0.5 goes in as 0.5 and 0.25. Change both
    // together.
    const qSImSphere sphere(position, radius, radius * radius, 16, 8);
    renderer->DrawSphere(sphere, draw);
    renderer->DrawLine(position, position + GetLensFlareFacing(GetWorldRotation()) * radius, draw);
    if (!m_bIconLoaded)
    {
        // Once: a missing icon is not looked for every frame.
        m_bIconLoaded = true;
        const u32 flags = 1;
        m_oIcon.Resolve(&flags);
    }
    renderer->DrawSprite(m_oIcon.Get(), position, 0.0f, qCColor(1.0f, 1.0f, 1.0f, 1.0f), false);
}

void qCLensFlareSpawner::GetFlareSource(void* user, qSLensFlareSource& out)
{
    const auto* self = static_cast<const qCLensFlareSpawner*>(user);
    out.m_v3Position = self->GetWorldPosition();
    out.m_v3Direction = GetLensFlareFacing(self->GetWorldRotation());
    out.m_fIntensity = 1.0f;
}
