/*
 * Implements timeline blocs that act on entities while a cinematic plays: shadows and
 * sectorization switched off for a duration, teleports, named events, and components activated or
 * deactivated. Activation binds a bloc's entity selector to the scene and deactivation unbinds it;
 * in between, OnStart asks the selector for its entity at that moment. The selector either uses
 * the general entity lookup or, for "this entity", climbs from its bloc to the cinematic and on to
 * the entity component that owns it. Entities and components are looked up anew at each use and
 * may be missing, in which case the bloc does nothing.
 */
#include "cinematics/EntityCineBlocs.h"

#include "cinematics/BlocHelpers.h"
#include "entity/Entity.h"
#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntitySceneContext.h"
#include "game_framework/CheckReport.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "render/pipeline/layers/RenderPass.h"

namespace
{
void FillCineSelector(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(1, 0);
    meta->SetLabel("CineBloc Entity Retriever Selector"_qs);
}

void FillDisableSectorization(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(1, 0);
    meta->SetLabel("Disable sectorization"_qs);
}

void FillDisableShadow(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(1, 0);
    meta->SetLabel("Disable shadows"_qs);
}

void FillTeleport(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(1, 0);
    meta->SetLabel("Entity teleport"_qs);
}

void FillNamedEventSender(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(1, qCEntityNamedEventSenderCineBloc::kVersionMinor);
    meta->SetLabel("Entity named event sender"_qs);
}

void FillActivateCpnt(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(1, qCActivateEntityCpntCineBloc::kVersionMinor);
    meta->SetLabel("Activate entity cpnt"_qs);
}

void FillActivateMode(qIMetaClass* meta)
{
    static const qSMetaEnumValueDesc kValues[] = {
        {qSActivateEntityCpntCineBlocMode::Activate, "Activate", nullptr},
        {qSActivateEntityCpntCineBlocMode::Deactivate, "Deactivate", nullptr},
        {qSActivateEntityCpntCineBlocMode::Link, "Link", nullptr},
    };
    FillEnumMetaClass(meta, "qSActivateEntityCpntCineBlocMode", "Activate EntityCpnt CineBloc Mode", kValues, 3);
}

const char* ModeName(u32 mode)
{
    // Indexed by the mode's number, so the order has to follow the enum. The bound of 3 must grow
    // with the table.
    static const char* const kNames[] = {"Activate", "Deactivate", "Link"};
    return mode < 3 ? kNames[mode] : "";
}

// The display name, else the class name.
void AppendClassLabel(const qISerializable& object, qCTString<qChar>& out)
{
    const qIMetaClass* meta = object.GetMetaClass();
    out.Append(meta->GetLabel().IsEmpty() ? meta->GetName() : meta->GetLabel());
}

// Gives null when the bloc has no cinematic or the cinematic has no scene, so the blocs below test
// the result before using it.
qCEntitySceneContext* ContextOf(const qICineBloc& bloc)
{
    const qCCinematic* cinematic = bloc.GetCinematic();
    return cinematic && cinematic->m_pScene ? GetEntitySceneContext(cinematic->m_pScene) : nullptr;
}
} // namespace

Q_META_CLASS_REGISTER(qCCineEntityRetrieverSelector, qCEntityRetrieverSelector, MetaClassOption_None,
                      &FillCineSelector)
Q_META_CLASS_REGISTER(qCDisableEntitySectorizationCineBloc, qIDurationCineBloc, MetaClassOption_None,
                      &FillDisableSectorization)
Q_META_CLASS_REGISTER(qCDisableShadowCineBloc, qIDurationCineBloc, MetaClassOption_None, &FillDisableShadow)
Q_META_CLASS_REGISTER(qCEntityTeleportCineBloc, qICineBloc, MetaClassOption_NoCopy, &FillTeleport)
Q_META_CLASS_REGISTER(qCEntityNamedEventSenderCineBloc, qICineBloc, MetaClassOption_NoCopy, &FillNamedEventSender)
Q_META_CLASS_REGISTER(qCActivateEntityCpntCineBloc, qICineBloc, MetaClassOption_NoCopy, &FillActivateCpnt)
Q_META_ENUM_REGISTER(qSActivateEntityCpntCineBlocMode::EType, &FillActivateMode)

// ---------------------------------------------------------------------------------------------
// qCCineEntityRetrieverSelector

bool qCCineEntityRetrieverSelector::Serialize(qISerializer& s)
{
    return qCEntityRetrieverSelector::Serialize(s) && s.SerializeBool(m_bThisEntity, "");
}

void qCCineEntityRetrieverSelector::GetClassLabel(qCTString<qChar>& out) const
{
    if (m_bThisEntity)
        out.Assign("This entity"_qs);
    else
        qCEntityRetrieverSelector::GetClassLabel(out);
}

// For "this entity" the path is bloc, cinematic, owning component, entity, and a gap at any point
// gives null. It therefore works only between SetBloc in BindSelector and its reset in
// UnbindSelector.
qCEntity* qCCineEntityRetrieverSelector::Retrieve()
{
    if (!m_bThisEntity)
        return qCEntityRetrieverSelector::Retrieve();
    const qCCinematic* cinematic = m_pBloc ? m_pBloc->GetCinematic() : nullptr;
    if (!cinematic)
        return nullptr;
    // The cast relies on FindOwnerOfKind returning an object of the class asked for; a null result
    // stays null and is tested next.
    auto* cpnt = static_cast<qIEntityCpnt*>(cinematic->FindOwnerOfKind(qIEntityCpnt::GetStaticMetaClass()));
    return cpnt ? cpnt->GetEntity() : nullptr;
}

void qCCineEntityRetrieverSelector::CheckSelector(u32 pass, qCCheckReport& report, const qIBase* object)
{
    if (!m_bThisEntity)
    {
        qCEntityRetrieverSelector::CheckSelector(pass, report, object);
        return;
    }
    if (pass != 0)
        return;
    // The component does not exist while the level is edited: its settings say who will own it.
    const qCCinematic* cinematic = m_pBloc ? m_pBloc->GetCinematic() : nullptr;
    if (!cinematic || !cinematic->FindOwnerOfKind(qIEntityCpntSettings::GetStaticMetaClass()))
        report.AddWarning("Cine is not owned by an entity"_qs, object);
}

// ---------------------------------------------------------------------------------------------
// Blocs

void qCDisableShadowCineBloc::OnStart(const qSTime& time)
{
    qIDurationCineBloc::OnStart(time);
    GetMaterialPassSwitches().m_bShadows = false;
}

void qCDisableShadowCineBloc::OnStop(const qSTime& time)
{
    qIDurationCineBloc::OnStop(time);
    GetMaterialPassSwitches().m_bShadows = true;
}

void qCDisableEntitySectorizationCineBloc::OnStart(const qSTime& time)
{
    qIDurationCineBloc::OnStart(time);
    qCEntitySceneContext* context = ContextOf(*this);
    // A request is sent only if sectorization is not suspended yet, so a bloc starting while it is
    // already off adds nothing.
    if (context && !context->IsSectorizationSuspended())
        context->SetSectorizationRequest(true);
}

void qCDisableEntitySectorizationCineBloc::OnStop(const qSTime& time)
{
    qIDurationCineBloc::OnStop(time);
    qCEntitySceneContext* context = ContextOf(*this);
    // The context keeps no second disable flag: the stop gives sectorization back unconditionally.
    if (context && context->IsSectorizationSuspended())
        context->SetSectorizationRequest(false);
}

// ---------------------------------------------------------------------------------------------
// Blocs with a selector

void qISelectorCineBlocPart::BindSelector()
{
    qIGameScene* scene = m_pBloc->GetScene();
    if (!scene)
        return;
    // The bloc is set before the selector is bound, because "this entity" is found through it. The
    // base version of BindSelector is named explicitly, so no override in the cine selector would
    // be called.
    m_oSelector.SetBloc(m_pBloc);
    m_oSelector.SetRelayTarget(m_pBloc);
    m_oSelector.qCEntityRetrieverSelector::BindSelector(scene);
}

void qISelectorCineBlocPart::UnbindSelector()
{
    // Mirrors the early return in BindSelector, so the bloc must still be able to reach its scene
    // when it is deactivated. Otherwise the selector would stay bound and keep its pointers to the
    // bloc.
    if (!m_pBloc->GetScene())
        return;
    // Unbinding comes first, while relay target and bloc are still set; clearing them afterwards
    // leaves no pointer to the bloc in the selector.
    m_oSelector.qCEntityRetrieverSelector::UnbindSelector();
    m_oSelector.SetRelayTarget(nullptr);
    m_oSelector.SetBloc(nullptr);
}

void qISelectorCineBlocPart::ReresolveSelector()
{
    if (m_pBloc->GetScene())
        m_oSelector.PostLoadSelector();
}

bool qCEntityTeleportCineBloc::Serialize(qISerializer& s)
{
    // Stores the general bloc part, the selector and the target, in that order. The part of
    // qIInstantCineBloc is not called, in line with the class being registered with qICineBloc as
    // its parent.
    return qICineBloc::Serialize(s) && s.SerializeObject(m_oSelector, "m_oSelector") && m_pTarget.Serialize(s);
}

void qCEntityTeleportCineBloc::GetClassLabel(qCTString<qChar>& out) const
{
    // The label depends on a resolved target; until there is one, the plain class label is shown.
    // A target named Door with "this entity" gives: Teleport 'This entity' to 'Door'.
    const qCGameObject* target = m_pTarget.GetTarget();
    if (!target)
    {
        AppendClassLabel(*this, out);
        return;
    }
    // The selector's label is built in a string of its own because GetClassLabel there may assign,
    // which would wipe what the caller already has in out.
    qCTString<qChar> entity;
    m_oSelector.GetClassLabel(entity);
    out.Append("Teleport '"_qs);
    out.Append(entity);
    out.Append("' to '"_qs);
    out.Append(target->GetName());
    out.Append("'"_qs);
}

void qCEntityTeleportCineBloc::Check(u32 pass, qCCheckReport& report, const qIBase* object)
{
    m_oSelector.CheckSelector(pass, report, object);
    if (pass == 0)
        m_pTarget.Check(report, "TeleportCineBloc", object);
}

void qCEntityTeleportCineBloc::Activate()
{
    qIInstantCineBloc::Activate();
    BindSelector();
    // The returned object is not needed here; OnStart and the label read the target later through
    // GetTarget. Deactivate drops it again with Unresolve.
    m_pTarget.Get(GoPtrReason_Other);
}

void qCEntityTeleportCineBloc::OnSceneChanged()
{
    m_pTarget._Reresolve();
}

void qCEntityTeleportCineBloc::Deactivate()
{
    m_pTarget.Unresolve();
    UnbindSelector();
    qIInstantCineBloc::Deactivate();
}

void qCEntityTeleportCineBloc::OnStart(const qSTime& time)
{
    qIInstantCineBloc::OnStart(time);
    qCEntity* entity = m_oSelector.Retrieve();
    const qCGameObject* target = m_pTarget.GetTarget();
    // Both ends are looked up when the bloc fires, so the entity goes to where the target is at
    // that time, not where it was on activation. If either is missing, nothing moves.
    if (entity && target)
        entity->Teleport(target->GetWorldPosition(), target->GetWorldRotation());
}

bool qCEntityNamedEventSenderCineBloc::Serialize(qISerializer& s)
{
    // The scene flag comes ahead of the selector in the stream but is a later addition. Where
    // HasStoredMember reports it absent, it is skipped and m_bToGameScene keeps its value.
    return qICineBloc::Serialize(s) &&
           (!HasStoredMember(s, kTypeId, 1) || s.SerializeBool(m_bToGameScene, "m_bToGameScene")) &&
           s.SerializeObject(m_oSelector, "m_oSelector") && s.SerializeString(m_sEventName, "m_sEventName");
}

void qCEntityNamedEventSenderCineBloc::GetClassLabel(qCTString<qChar>& out) const
{
    if (m_sEventName.IsEmpty())
    {
        AppendClassLabel(*this, out);
        return;
    }
    // Names the same receiver that OnStart will use: the scene flag wins over the selector. An
    // event called Open sent to the scene reads: Send Open event to Game Scene.
    qCTString<qChar> receiver;
    if (m_bToGameScene)
        receiver.Assign("Game Scene"_qs);
    else
        m_oSelector.GetClassLabel(receiver);
    out.Append("Send "_qs);
    out.Append(m_sEventName);
    out.Append(" event to "_qs);
    out.Append(receiver);
}

void qCEntityNamedEventSenderCineBloc::Check(u32 pass, qCCheckReport& report, const qIBase* object)
{
    m_oSelector.CheckSelector(pass, report, object);
    if (pass == 0 && m_sEventName.IsEmpty())
        report.AddWarning("EventName is empty"_qs, object);
}

void qCEntityNamedEventSenderCineBloc::Activate()
{
    qIInstantCineBloc::Activate();
    BindSelector();
}

void qCEntityNamedEventSenderCineBloc::Deactivate()
{
    UnbindSelector();
    qIInstantCineBloc::Deactivate();
}

void qCEntityNamedEventSenderCineBloc::OnStart(const qSTime& time)
{
    qIInstantCineBloc::OnStart(time);
    const qCGameNamedEvent event(m_sEventName);
    // With the scene flag set the selector is not asked at all. An event with no scene context or
    // no entity to receive it is dropped silently.
    if (m_bToGameScene)
    {
        if (qCEntitySceneContext* context = ContextOf(*this))
            context->PostNamedEvent(event);
    }
    else if (qCEntity* entity = m_oSelector.Retrieve())
        entity->PostNamedEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Activate component

bool qCActivateEntityCpntCineBloc::Serialize(qISerializer& s)
{
    if (!qICineBloc::Serialize(s))
        return false;
    // The older layout holds a bool instead of the mode: true loads as Activate and false as Link.
    // Writing that layout from Deactivate also stores false, so it would come back as Link.
    if (!HasStoredMember(s, kTypeId, 1))
    {
        bool activate = m_eMode == qSActivateEntityCpntCineBlocMode::Activate;
        if (!s.SerializeBool(activate, "m_bActivate"))
            return false;
        m_eMode = activate ? qSActivateEntityCpntCineBlocMode::Activate : qSActivateEntityCpntCineBlocMode::Link;
    }
    else
    {
        // Read into a plain number and checked before the cast, so m_eMode never takes a value
        // beyond Link from data. A stored 3 makes loading fail and leaves the mode as it was.
        u32 mode = m_eMode;
        if (!s.SerializeUInt(mode, "m_eMode") || mode > qSActivateEntityCpntCineBlocMode::Link)
            return false;
        m_eMode = qSActivateEntityCpntCineBlocMode::EType(mode);
    }
    if (!s.SerializeFloat(m_fLinkDuration, "m_fLinkDuration") || !s.SerializeObject(m_oCpntPicker, "m_oCpntPicker"))
        return false;
    // Selector and component name were added later still. For data without them loading ends
    // successfully here, and both members keep their values.
    return !HasStoredMember(s, kTypeId, 2) ||
           (s.SerializeObject(m_oSelector, "m_oSelector") && s.SerializeHashId(m_oCpntName));
}

namespace
{
u32 EmptyNameHash()
{
    // Hashed once on first use and kept, since the label and picker checks compare against it
    // repeatedly.
    static const u32 s_uEmpty = qCHashId(""_qs).GetId();
    return s_uEmpty;
}
} // namespace

// The picker has two ids, and the alternative counts only when the main id equals EmptyNameHash().
// A main id of 0 means empty whatever the alternative holds; any other main id means a component
// was picked.
bool qCActivateEntityCpntCineBloc::IsPickerEmpty() const
{
    const u32 main = m_oCpntPicker.m_oMainId.GetId();
    return main == 0 || (main == EmptyNameHash() && m_oCpntPicker.m_oAlternativeId.GetId() == 0);
}

// Two forms, matching the two ways FindTargetCpnt searches. For the own entity, mode Link and a
// component Door give "Link::Door"; for another entity labelled Guard, "Link Guard::Door". If the
// id that applies is 0, the class label is used instead.
void qCActivateEntityCpntCineBloc::GetClassLabel(qCTString<qChar>& out) const
{
    qCTString<qChar> label;
    if (m_oSelector.m_bThisEntity && m_oCpntPicker.m_oMainId.GetId() != 0)
    {
        // Chooses which of the picker's two names to show, by the same rule as IsPickerEmpty.
        const bool alternative = m_oCpntPicker.m_oMainId.GetId() == EmptyNameHash() &&
                                 m_oCpntPicker.m_oAlternativeId.GetId() != 0;
        label.Assign(qCTStringRef<qChar>(ModeName(m_eMode)));
        label.Append("::"_qs);
        label.Append(alternative ? m_oCpntPicker.m_oAlternativeId.GetNameString() : m_oCpntPicker.m_oMainId.GetNameString());
    }
    else if (!m_oSelector.m_bThisEntity && m_oCpntName.GetId() != 0)
    {
        qCTString<qChar> entity;
        m_oSelector.GetClassLabel(entity);
        label.Assign(qCTStringRef<qChar>(ModeName(m_eMode)));
        label.Append(" "_qs);
        label.Append(entity);
        label.Append("::"_qs);
        label.Append(m_oCpntName.GetNameString());
    }
    if (label.IsEmpty())
        AppendClassLabel(*this, out);
    else
        out.Append(label);
}

const qCTString<qChar>& qCActivateEntityCpntCineBloc::GetEditorIcon() const
{
    static const qCTString<qChar> s_sOn("Editor\\Icon\\icon_power_green_32.png");
    static const qCTString<qChar> s_sOff("Editor\\Icon\\icon_power_red_32.png");
    // The strings are static because a reference to them is returned. Link has no icon of its own
    // and gets this default-built path.
    static const qCTString<qChar> s_sNone;
    switch (m_eMode)
    {
    case qSActivateEntityCpntCineBlocMode::Activate:
        return s_sOn;
    case qSActivateEntityCpntCineBlocMode::Deactivate:
        return s_sOff;
    default:
        return s_sNone;
    }
}

// Finds the component settings that own the cinematic, or null when the bloc has no cinematic or
// the cinematic belongs to something else. Check and Activate both have to allow for null.
qIEntityCpntSettings* qCActivateEntityCpntCineBloc::OwnerSettings() const
{
    return m_pCinematic ? static_cast<qIEntityCpntSettings*>(
                              m_pCinematic->FindOwnerOfKind(qIEntityCpntSettings::GetStaticMetaClass()))
                        : nullptr;
}

void qCActivateEntityCpntCineBloc::Check(u32 pass, qCCheckReport& report, const qIBase* object)
{
    m_oSelector.CheckSelector(pass, report, object);
    qIEntityCpntSettings* settings = OwnerSettings();
    // The picker matters only for "this entity", so a selector for another entity gives no warning
    // here. The test for settings also protects the message below, which dereferences them.
    if (pass != 0 || !m_oSelector.m_bThisEntity || !settings || !m_oSelector.Retrieve() || !IsPickerEmpty())
        return;
    qCTString<qChar> message = GetEntityCpntMessagePath(*settings, settings->GetOwner());
    message.Append("::ActivateEntityCpntCineBloc : cpnt picker is empty"_qs);
    report.AddWarning(message, object);
}

void qCActivateEntityCpntCineBloc::Activate()
{
    qICineBloc::Activate();
    BindSelector();
    // The picker learns its owner only when settings own the cinematic; in other cases m_pOwner is
    // left untouched.
    if (qIEntityCpntSettings* settings = OwnerSettings())
        m_oCpntPicker.m_pOwner = settings;
}

void qCActivateEntityCpntCineBloc::OnSceneChanged()
{
    ReresolveSelector();
}

void qCActivateEntityCpntCineBloc::Deactivate()
{
    UnbindSelector();
    qICineBloc::Deactivate();
}

// Searches the retrieved entity in one of two ways: through the picker for the cinematic's own
// entity, by component name for any other. Null covers a missing entity, an empty picker and a
// name id of 0.
qIEntityCpnt* qCActivateEntityCpntCineBloc::FindTargetCpnt() const
{
    // Retrieve is not const, while this search is, hence the cast.
    qCEntity* entity = const_cast<qCCineEntityRetrieverSelector&>(m_oSelector).Retrieve();
    if (!entity)
        return nullptr;
    if (m_oSelector.m_bThisEntity)
        return IsPickerEmpty() ? nullptr : m_oCpntPicker.Pick(entity);
    if (m_oCpntName.GetId() == 0)
        return nullptr;
    const u32 id = m_oCpntName.GetId();
    return entity->FindCpntByName(&id);
}

void qCActivateEntityCpntCineBloc::OnStart(const qSTime& time)
{
    qICineBloc::OnStart(time);
    if (!GetScene())
        return;
    if (qIEntityCpnt* cpnt = FindTargetCpnt())
    {
        // Activate and Link do the same at the start; they differ in OnStop, where Link alone
        // takes the activation back.
        if (m_eMode == qSActivateEntityCpntCineBlocMode::Deactivate)
            cpnt->Deactivate();
        else
            cpnt->Activate();
    }
}

void qCActivateEntityCpntCineBloc::OnStop(const qSTime& time)
{
    qICineBloc::OnStop(time);
    // Activate and Deactivate last beyond the bloc, so only Link has work to do here.
    if (m_eMode != qSActivateEntityCpntCineBlocMode::Link || !GetScene())
        return;
    // The component is searched again rather than remembered from OnStart, so one that has
    // disappeared meanwhile gives null instead of a stale pointer. If the selector now finds
    // another entity, that entity's component is the one deactivated.
    if (qIEntityCpnt* cpnt = FindTargetCpnt())
        cpnt->Deactivate();
}
