/*
 * Asks the scene's world state for one play state while the component is active and gives the
 * request back afterwards. ResolveLinks finds the world state, OnActivate makes the request, and
 * OnDeactivate, UnresolveLinks or the destructor releases it, whichever comes first. m_iRequested
 * ties them together: -1 means nothing is held, any other value is the state to release.
 */
#include "game/quests/TkWorldStateSetter.h"

#include "entity/Entity.h"
#include "game/core/TkGameScene.h"
#include "game/progression/TkProgressionContexts.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"

namespace
{
void FillWorldStateSetterSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins World State Asker"_qs);
    metaClass->SetVersion(1, qCTkEntityCpntWorldStateSetterSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntWorldStateSetterSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillWorldStateSetterSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntWorldStateSetter, qIEntityCpnt, MetaClassOption_None, nullptr)

bool qCTkEntityCpntWorldStateSetterSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    i32 state = m_iPlayState;
    if (!s.SerializeInt(state, ""))
        return false;
    // Works on the local copy, so a refused read leaves m_iPlayState as it was: 4 is accepted, 5
    // and -1 are not. A negative state would also clash with the -1 that marks no request in the
    // setter.
    if (!s.IsSaving() && (state < 0 || state >= kPlayStateCount))
    {
        qLogError("Tiklins World State Asker '%s': play state %d is not one of the 5 (0 to 4): the settings are refused",
                  m_oName.GetNameString().CStr(), state);
        return false;
    }
    m_iPlayState = state;
    return true;
}

const qIMetaClass* qCTkEntityCpntWorldStateSetterSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntWorldStateSetter::s_pMetaClass;
}

// A setter that goes (unresolved or destroyed) still holding its request gives it back: the world
// state outlives the entity, and a request nobody releases would hold its play state for good.
qCTkEntityCpntWorldStateSetter::~qCTkEntityCpntWorldStateSetter()
{
    if (m_pWorldState && m_iRequested >= 0)
        m_pWorldState->ReleasePlayState(u32(m_iRequested));
}

void qCTkEntityCpntWorldStateSetter::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    auto* scene = m_pEntity ? dynamic_cast<qCTkGameScene*>(m_pEntity->GetScene()) : nullptr;
    // Stays null without an entity or outside a qCTkGameScene, and the setter then requests
    // nothing.
    m_pWorldState = scene ? scene->GetWorldStateSceneContext() : nullptr;
}

void qCTkEntityCpntWorldStateSetter::UnresolveLinks()
{
    if (m_pWorldState && m_iRequested >= 0)
        m_pWorldState->ReleasePlayState(u32(m_iRequested));
    // Reset after the release so that the destructor does not release the same request twice. The
    // release itself needs m_pWorldState, which is therefore cleared last.
    m_iRequested = -1;
    m_pWorldState = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

void qCTkEntityCpntWorldStateSetter::OnActivate()
{
    const auto* settings = static_cast<const qCTkEntityCpntWorldStateSetterSettings*>(m_pSettings);
    if (!settings || !m_pWorldState || m_iRequested >= 0)
        return;
    // Kept apart from the settings: if state 2 is requested and the settings then change to 3, the
    // release is still for 2.
    m_iRequested = settings->m_iPlayState;
    m_pWorldState->RequestPlayState(u32(m_iRequested));
}

void qCTkEntityCpntWorldStateSetter::OnDeactivate()
{
    if (m_pWorldState && m_iRequested >= 0)
        m_pWorldState->ReleasePlayState(u32(m_iRequested));
    m_iRequested = -1;
}

void qCTkEntityCpntWorldStateSetter::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params)
{
    qIEntityCpnt::DebugDraw(renderer, params);
    if (!renderer || !m_pEntity || !m_pWorldState)
        return;
    // Shows the state the world state reports, which can differ from the one this setter
    // requested.
    renderer->DrawText3d(qCTString<qChar>(qCTkWorldStateSceneContext::GetPlayStateName(m_pWorldState->GetPlayState())),
                         m_pEntity->GetPosition(), 1.0f, qSImDrawParams());
}
