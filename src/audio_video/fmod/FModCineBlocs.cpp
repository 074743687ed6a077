/*
 * Drives FMod events from a cinematic's timeline. A play bloc loads its event on activation,
 * creates an instance when the time enters the bloc, may move it on each update, and unloads the
 * event on deactivation. Its 2D and 3D sounds live in two separate holders, and the 3D flag
 * decides which one a start uses. A stop bloc keeps no link to the play blocs: it searches its
 * cinematic and that cinematic's siblings for play blocs with an equal identifier and stops their
 * holders. Object look-ups for the play position go through the object that owns the cinematic, or
 * through the scene when there is none.
 */
#include "audio_video/fmod/FModCineBlocs.h"

#include "audio_video/fmod/FModGameCalls.h"

#include "game_framework/Cinematic.h"
#include "game_framework/GameScene.h"
#include "game_objects/GameObject.h"
#include "kernel/serialize/Serializer.h"
#include "meta/GoPtrMetaClass.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"

// Reflected directly under the cinematic bloc: the duration bloc it is built on only keeps its
// duration, which the bloc's own duration property already shows.
Q_META_CLASS_REGISTER(qCPlayFModEventCineBloc, qICineBloc, MetaClassOption_NoCopy,
                      &qCPlayFModEventCineBloc::_RegisterMembers)
Q_META_CLASS_REGISTER(qCStopFModEventCineBloc, qICineBloc, MetaClassOption_None,
                      &qCStopFModEventCineBloc::_RegisterMembers)

void qCPlayFModEventCineBloc::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCPlayFModEventCineBloc;
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Play FMod event"_qs);
    Q_META_ATTRIBUTE(meta, C, m_oEvent, 0x06A2B21Cu);
    // Registered with a getter alone: the value is worked out from the event, so there is nothing
    // to store.
    if (auto* informative = RegisterMetaProperty<C>(
            meta, 0x06DCE8DBu,
            "qThisType::_qThisUiType::GetInformativeDuration/qThisType::_qThisUiType::SetInformativeDuration"_qs,
            &C::GetInformativeDuration))
        informative->SetLabel("Informative duration"_qs);
    Q_META_ATTRIBUTE(meta, C, m_sInstanceIdentifier, 0x06DCE8EEu);
    RegisterMetaAttribute<C, &C::m_b3d>(meta, 0x06DCE8EFu, "m_b3d"_qs, "3D"_qs);
    RegisterMetaAttribute<C, &C::m_bUpdate3d>(meta, 0x06DCE8F2u, "m_bUpdate3d"_qs, "Update 3D"_qs);
    Q_META_ATTRIBUTE(meta, C, m_bStopOnBlocExit, 0x06DCE8F1u);
    // Goes through the accessor pair instead of a plain attribute, because assigning a new pointer
    // must also resolve it.
    if (auto* position = RegisterMetaProperty<C>(meta, 0x06DCE8F0u, "Ui_GetGo/Ui_SetGo"_qs, &C::Ui_GetGo, &C::Ui_SetGo))
        position->SetLabel("Play position"_qs);
}

void qCPlayFModEventCineBloc::Ui_SetGo(const qCTGoPtrImpl<qCGameObject>& pointer)
{
    m_pPlayPosition.Assign(pointer);
    m_pPlayPosition.Get(GoPtrReason_Other);
}

bool qCPlayFModEventCineBloc::Serialize(qISerializer& s)
{
    if (!qIDurationCineBloc::Serialize(s) || !s.SerializeObject(m_oEvent, "m_oEvent"))
        return false;
    // A field is read only when the stored minor version already had it. Data of minor version 2
    // give the identifier and the play position, and the three flags keep their defaults of false.
    // The order is the stored layout, so a new field goes at the end with its own test and a
    // raised kVersionMinor.
    const u32 minor = StoredMinorVersion(s, kTypeId, kVersionMinor);
    return (minor < 1 || s.SerializeString(m_sInstanceIdentifier, "m_sInstanceIdentifier")) &&
           (minor < 2 || m_pPlayPosition.Serialize(s)) && (minor < 3 || s.SerializeBool(m_b3d, "m_b3d")) &&
           (minor < 4 || s.SerializeBool(m_bStopOnBlocExit, "m_bStopOnBlocExit")) &&
           (minor < 5 || s.SerializeBool(m_bUpdate3d, "m_bUpdate3d"));
}

bool qCPlayFModEventCineBloc::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    // The base class sees the record only when the rename did not apply.
    return RenameLoadedClass(record, qCTString<qChar>("qCCineBlocFModEvent"), qCTString<qChar>("qCPlayFModEventCineBloc")) ||
           qIDurationCineBloc::UpgradeClassInfo(record);
}

bool qCPlayFModEventCineBloc::IsPlayPositionSet() const
{
    // A path that ends in ":" names a context but no object in it, so it counts as unset, like an
    // empty path.
    const qCTString<qChar>& path = m_pPlayPosition.GetPath();
    return !path.IsEmpty() && !path.EndsWith(":"_qs);
}

void qCPlayFModEventCineBloc::GetClassLabel(qCTString<qChar>& out) const
{
    const_cast<qCFModDataDrivenEvent&>(m_oEvent).GetDisplayName(out);
    if (!m_b3d)
    {
        out.Append(" (2D)"_qs);
        return;
    }
    if (!IsPlayPositionSet())
    {
        out.Append(" (3D at 'context position')"_qs);
        return;
    }
    // The path is set from here on; without a target at hand the label ends in "?".
    if (const qCGameObject* target = m_pPlayPosition.PeekTarget())
    {
        out.Append(" (3D at "_qs);
        out.Append(target->GetName());
        out.Append(")"_qs);
        return;
    }
    out.Append(" (3D at ?)"_qs);
}

qIGoPtrOwner* qCPlayFModEventCineBloc::OwnerObject() const
{
    // The look-up is limited to the game object class, which is what makes the downcast valid.
    // Null means no cinematic or no owning object, and the callers then fall back to the scene or
    // do nothing.
    return m_pCinematic ? static_cast<qCGameObject*>(m_pCinematic->FindOwnerOfKind(qCGameObject::GetStaticMetaClass()))
                        : nullptr;
}

qSGoPtrContext qCPlayFModEventCineBloc::GetContext(const qCTStringRef<qChar>& context)
{
    if (qIGoPtrOwner* owner = OwnerObject())
        return owner->GetContext(context);
    // Without an owning object every name is looked up in the scene.
    return qSGoPtrContext::OfScene(dynamic_cast<qCGameScene*>(GetScene()));
}

qCGameObject* qCPlayFModEventCineBloc::FindGo(const qCTStringRef<qChar>& name, const qCTStringRef<qChar>& context)
{
    if (qIGoPtrOwner* owner = OwnerObject())
        return owner->FindGo(name, context);
    // The scene is searched by name alone, so context plays no part here. The result is null
    // without a game scene, or when what is found is not a game object.
    const auto* scene = dynamic_cast<const qCGameScene*>(GetScene());
    return scene ? dynamic_cast<qCGameObject*>(scene->FindGo(name)) : nullptr;
}

void qCPlayFModEventCineBloc::EnumerateContexts(qIGoPtrOwnerContextLister& lister)
{
    if (qIGoPtrOwner* owner = OwnerObject())
        owner->EnumerateContexts(lister);
}

void qCPlayFModEventCineBloc::Activate()
{
    qIDurationCineBloc::Activate();
    if (!m_oEvent.IsLoaded())
        m_oEvent.Load();
    m_pPlayPosition.Get(GoPtrReason_Other);
}

void qCPlayFModEventCineBloc::Deactivate()
{
    if (m_oEvent.IsLoaded())
    {
        // The instances come from this event, so both holders are stopped by force before it
        // unloads. A plain stop could leave a fade-out running on an event that is going away.
        m_o3dInstance.Stop(true);
        m_o2dInstance.Stop(true);
        m_oEvent.Unload();
    }
    m_pPlayPosition.Unresolve();
    qIDurationCineBloc::Deactivate();
}

qCVec3 qCPlayFModEventCineBloc::GetPlayPosition()
{
    // Falls back from the target to the cinematic's own translation, then to the origin when the
    // bloc has no cinematic.
    if (const qCGameObject* target = m_pPlayPosition.GetTarget())
        return target->GetWorldPosition();
    return m_pCinematic ? m_pCinematic->m_mTransform.GetTranslation() : qCVec3(0.0f, 0.0f, 0.0f);
}

void qCPlayFModEventCineBloc::OnStart(const qSTime&)
{
    m_bPlaying = true;
    // Activation may have come before the target could be found, so a path that is set but has no
    // target gets another try before the position is needed.
    if (IsPlayPositionSet() && !m_pPlayPosition.GetTarget())
        m_pPlayPosition._Reresolve();
    if (m_oEvent.GetDescription().IsNull())
        return;
    if (!m_b3d)
    {
        if (m_oEvent.Prepare2d(m_o2dInstance))
            m_o2dInstance.Start();
        return;
    }
    // The instance is created and attached by hand, then given the event's own settings before it
    // starts, so that it is heard with them from the beginning.
    const qStudio::EventInstanceHandle instance = m_oEvent.CreateInstance();
    if (!instance.IsNull())
    {
        m_o3dInstance.Attach(m_oEvent.GetStudio(), instance);
        if (m_o3dInstance.HasInstance())
            m_oEvent.ApplyToInstance(m_o3dInstance.GetInstance());
    }
    if (m_o3dInstance.HasInstance())
        m_o3dInstance.SetPositionAndStart(GetPlayPosition());
}

void qCPlayFModEventCineBloc::OnUpdate(const qSTime&)
{
    // Without the follow flag the sound stays where OnStart put it, even if the target moves.
    if (m_b3d && m_bUpdate3d && m_o3dInstance.HasInstance())
        m_o3dInstance.SetPosition(GetPlayPosition());
}

void qCPlayFModEventCineBloc::OnStop(const qSTime&)
{
    // Both holders are asked whatever m_b3d says now. Without the flag the sound outlives the
    // bloc, until it ends by itself, a stop bloc reaches it or Deactivate cuts it.
    if (m_bStopOnBlocExit)
    {
        m_o3dInstance.Stop(false);
        m_o2dInstance.Stop(false);
    }
    m_bPlaying = false;
}

void qCPlayFModEventCineBloc::Check(u32 pass, qCCheckReport& report, const qIBase* object)
{
    CheckFModEventReference(pass, report, m_oEvent, object);
}

void qCPlayFModEventCineBloc::StopInstances(bool force)
{
    m_o3dInstance.Stop(force);
    m_o2dInstance.Stop(force);
}

f32 qCPlayFModEventCineBloc::GetInformativeDuration() const
{
    if (m_oEvent.GetDescription().IsNull())
        return 0.0f;
    return const_cast<qCFModDataDrivenEvent&>(m_oEvent).GetLength();
}

void qCStopFModEventCineBloc::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCStopFModEventCineBloc;
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Stop FMod event"_qs);
    Q_META_ATTRIBUTE(meta, C, m_sInstanceIdentifier, 0x06DCE984u);
    Q_META_ATTRIBUTE(meta, C, m_bForceStop, 0x06DCE983u);
}

bool qCStopFModEventCineBloc::Serialize(qISerializer& s)
{
    return qICineBloc::Serialize(s) && s.SerializeString(m_sInstanceIdentifier, "m_sInstanceIdentifier") &&
           s.SerializeBool(m_bForceStop, "m_bForceStop");
}

bool qCStopFModEventCineBloc::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    return RenameLoadedClass(record, qCTString<qChar>("qCCineBlocStopFModEvent"), qCTString<qChar>("qCStopFModEventCineBloc")) ||
           qICineBloc::UpgradeClassInfo(record);
}

void qCStopFModEventCineBloc::OnStart(const qSTime&)
{
    m_bPlaying = true;
    if (!m_pCinematic)
        return;
    qCCinematic* const* cinematics = m_pCinematic->m_ppSiblings;
    u32 count = m_pCinematic->m_uSiblingCount;
    qCCinematic* self = m_pCinematic;
    // Without a sibling set, the local pointer serves as an array of one, so the same loop covers
    // both cases.
    if (!cinematics || count == 0)
    {
        cinematics = &self;
        count = 1;
    }
    for (u32 i = 0; i < count; ++i)
    {
        if (!cinematics[i])
            continue;
        // The type id must be equal, so blocs of a class derived from the play bloc are passed
        // over; this test also makes the downcast below valid.
        for (qICineBloc* bloc : cinematics[i]->m_vpBlocs)
            if (bloc && bloc->GetTypeId() == qCPlayFModEventCineBloc::kTypeId)
            {
                auto* play = static_cast<qCPlayFModEventCineBloc*>(bloc);
                // Two empty identifiers are equal too: a stop bloc without one stops the play
                // blocs that have none.
                if (play->m_sInstanceIdentifier == m_sInstanceIdentifier)
                    play->StopInstances(m_bForceStop);
            }
    }
}
