/*
 * Drives the pause and volume of event buses from prioritised mixes. A mix owns setups that each
 * refer to a category object; applying the mix puts its setups on their categories' lists, and the
 * last matching unapply takes them off. On its game steps a category picks one winning setup,
 * moves its current volume towards it and sends the result to its bus, whose handle is found by
 * name and dropped when a project unloads. Setups and categories hold raw pointers to each other,
 * so a setup must leave its category before it is deleted.
 */
#include "audio_video/fmod/Mix.h"

#include "audio_video/fmod/DrivenEvent.h"
#include "audio_video/fmod/EventProject.h"
#include "audio_video/fmod/FModModule.h"
#include "audio_video/studio/StudioSystem.h"
#include "game_framework/StateSaveOwnership.h"
#include "game_objects/GameObjectClasses.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "meta/CollectionMetaClass.h"
#include "meta/MetaClass.h"
#include "meta/MetaConstraint.h"
#include "meta/MetaField.h"
#include "meta/MetaMethod.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
// Null while the module is missing or inactive, and also when it runs the core alone, so callers
// need just one test before a bus call.
qStudio::StudioSystem* ActiveStudio()
{
    qCFModModule* module = qCFModModule::GetInstance();
    return module && module->IsActive() ? module->GetStudioSystem() : nullptr;
}

void FillCategory(qIMetaClass* meta)
{
    meta->SetLabel("FMod event category"_qs);
    Q_META_ATTRIBUTE(meta, qCFModEventCategory, m_sName, 0x2301u);
}
} // namespace

Q_META_CLASS_REGISTER(qCFModEventCategorySetup, qCNullClass, MetaClassOption_None, &qCFModEventCategorySetup::_RegisterMembers)
Q_META_CLASS_REGISTER(qCFModEventCategory, qISerializable, MetaClassOption_NoCopy, &FillCategory)
Q_META_CLASS_REGISTER(qCFModEventMixSetup, qISerializable, MetaClassOption_NoCopy, &qCFModEventMixSetup::_RegisterMembers)
Q_META_CLASS_REGISTER(qCFModEventMixGo, qIImmaterialGo, MetaClassOption_NoCopy, &qCFModEventMixGo::_RegisterMembers)
Q_META_CLASS_REGISTER(qCFModEventCategoryGo, qIImmaterialGo, MetaClassOption_NoCopy, &qCFModEventCategoryGo::_RegisterMembers)
// The editor's "Categories" list: the mix links what is added and unlinks what is removed.
using MixSetupHooks = qSTOwnedVectorItemHooks<qCFModEventMixGo, qCFModEventMixSetup, &qCFModEventMixGo::AppendSetup,
                                              &qCFModEventMixGo::RemoveSetup>;
Q_META_HOOKED_COLLECTION_INSTANCE(MixSetupHooks, qCFModEventMixSetup*)

// ---------------------------------------------------------------------------------------------
// Setup

void qCFModEventCategorySetup::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCFModEventCategorySetup;
    Q_META_ATTRIBUTE(meta, C, m_bStopAllEvents, 0x22F9u);
    if (auto* m = Q_META_ATTRIBUTE(meta, C, m_bApplyMute, 0x22FEu))
        m->SetLabel("Use mute"_qs);
    Q_META_ATTRIBUTE(meta, C, m_bMute, 0x22FAu);
    if (auto* m = Q_META_ATTRIBUTE(meta, C, m_bApplyPause, 0x22FFu))
        m->SetLabel("Use pause"_qs);
    Q_META_ATTRIBUTE(meta, C, m_bPause, 0x22FBu);
    if (auto* m = Q_META_ATTRIBUTE(meta, C, m_bApplyPitch, 0x22F5u))
        m->SetLabel("Use pitch (FMOD4 only)"_qs);
    Q_META_ATTRIBUTE(meta, C, m_fPitch, 0x22FCu);
    if (auto* m = Q_META_ATTRIBUTE(meta, C, m_bApplyVolume, 0x22F4u))
        m->SetLabel("Use volume"_qs);
    if (auto* m = Q_META_ATTRIBUTE(meta, C, m_fVolume, 0x22FDu))
        m->AddConstraint(new qCTClampMetaConstraint<f32>(0.0f, 1.0f));
}

// The order of the calls is the stored format: version, seven flags, then pitch and volume. The
// flags are written without names, so moving an entry in the list would make existing data load
// into the wrong flag.
bool qCFModEventCategorySetup::Serialize(qISerializer& s)
{
    u32 zero = 0;
    if (!s.SerializeUInt(zero, "Version"))
        return false;
    for (bool* flag : {&m_bStopAllEvents, &m_bApplyMute, &m_bApplyPause, &m_bApplyPitch, &m_bApplyVolume, &m_bMute, &m_bPause})
        if (!s.SerializeBool(*flag, nullptr))
            return false;
    return s.SerializeFloat(m_fPitch, "m_fPitch") && s.SerializeFloat(m_fVolume, "m_fVolume");
}

// ---------------------------------------------------------------------------------------------
// Bus reference

bool qCFModEventCategory::Serialize(qISerializer& s)
{
    u32 zero = 0;
    if (!s.SerializeUInt(zero, "Version") || !s.SerializeString(m_sName, "m_sName"))
        return false;
    // A load may bring another name, so a registered reference looks its bus up again. An
    // unregistered one keeps the name alone until Register.
    if (!s.IsSaving() && m_bRegistered)
        m_hBus = Resolve();
    return true;
}

// Looks the name up on each call and stores nothing; the callers keep the result. An empty name,
// one ending in "/" or one beginning with "master/" gives an empty handle without asking the
// module: "master/music" stops here, while "bus:/music" goes on to FindBus.
qStudio::BusHandle qCFModEventCategory::Resolve() const
{
    if (m_sName.IsEmpty() || m_sName.EndsWith("/"_qs) || std::strncmp(m_sName.CStr(), "master/", 7) == 0)
        return {};
    qCFModModule* module = qCFModModule::GetInstance();
    return module ? module->FindBus(m_sName) : qStudio::BusHandle{};
}

// Connects to the project events once and resolves on every call. A false result is not final: the
// reference stays connected, and OnProjectLoaded tries again when a project arrives later.
bool qCFModEventCategory::Register()
{
    if (!m_bRegistered)
    {
        m_bRegistered = true;
        qCFModEventProject::GetLoadedListeners().ConnectMember<&qCFModEventCategory::OnProjectLoaded>(this);
        qCFModEventProject::GetUnloadingListeners().ConnectMember<&qCFModEventCategory::OnProjectUnloading>(this);
    }
    m_hBus = Resolve();
    return HasBus();
}

// Drops the connections only if Register made them, so a second call does no more than clear the
// handle. Afterwards neither a project load nor SetName resolves the bus until Register is called
// again.
void qCFModEventCategory::Unregister()
{
    if (m_bRegistered)
    {
        qCFModEventProject::GetLoadedListeners().RemoveMember<&qCFModEventCategory::OnProjectLoaded>(this);
        qCFModEventProject::GetUnloadingListeners().RemoveMember<&qCFModEventCategory::OnProjectUnloading>(this);
    }
    m_hBus = {};
    m_bRegistered = false;
}

void qCFModEventCategory::SetName(const qCTStringRef<qChar>& name)
{
    m_sName.Assign(name);
    if (m_bRegistered)
        m_hBus = Resolve();
}

void qCFModEventCategory::OnProjectLoaded(qCFModEventProject*)
{
    // A handle already found is kept. After an unload it is empty, so this load is the one that
    // fills it again.
    if (!HasBus())
        m_hBus = Resolve();
}

void qCFModEventCategory::OnProjectUnloading(qCFModEventProject*)
{
    // Told before the banks go, and an unload takes every bank of the event system with it: the
    // handle would dangle. The next load resolves again.
    m_hBus = {};
}

// Sends just the parts whose flag is set; a part without its flag leaves the bus as it was. A set
// m_bApplyPause with m_bPause false therefore actively resumes the bus. Without an active event
// system or a bus nothing is sent, and the caller is not told.
void qCFModEventCategory::Apply(const qCFModEventCategorySetup& setup) const
{
    qStudio::StudioSystem* studio = ActiveStudio();
    if (!studio || !HasBus())
        return;
    if (setup.m_bStopAllEvents)
        studio->BusStopAllEvents(m_hBus, qStudio::StopMode::Immediate);
    if (setup.m_bApplyMute)
        studio->BusSetMute(m_hBus, setup.m_bMute);
    if (setup.m_bApplyPause)
        studio->BusSetPaused(m_hBus, setup.m_bPause);
    if (setup.m_bApplyVolume)
        studio->BusSetVolume(m_hBus, setup.m_fVolume);
}

void qCFModEventCategory::StopAllEvents(bool immediate) const
{
    qStudio::StudioSystem* studio = ActiveStudio();
    if (studio && HasBus())
        studio->BusStopAllEvents(m_hBus, immediate ? qStudio::StopMode::Immediate : qStudio::StopMode::AllowFadeOut);
}

// ---------------------------------------------------------------------------------------------
// Mix setup

qCFModEventMixSetup::qCFModEventMixSetup()
{
    m_oSetup.m_bApplyPause = true;
    m_oSetup.m_bPause = false;
}

void qCFModEventMixSetup::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(1, 0);
    meta->SetLabel("FMod mix category"_qs);
}

bool qCFModEventMixSetup::Serialize(qISerializer& s)
{
    return m_pCategory.Serialize(s) && m_oSetup.Serialize(s);
}

// Data stored under the class name "qCFModMixCategory" loads as this class; any other record goes
// on to the base class.
bool qCFModEventMixSetup::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    return RenameLoadedClass(record, qCTString<qChar>("qCFModMixCategory"), qCTString<qChar>("qCFModEventMixSetup")) ||
           qISerializable::UpgradeClassInfo(record);
}

// Builds the text from the category path and the setting, a pause hiding the volume. With path
// "combat", volume 0.5 gives "combat 50%", 0.05 gives "combat 05%" and a pause gives "combat
// pause". A path that is empty or ends in ":" names no category, so the label stays empty.
void qCFModEventMixSetup::GetClassLabel(qCTString<qChar>& out) const
{
    const qCTString<qChar>& path = m_pCategory.GetPath();
    out.Clear();
    if (path.IsEmpty() || path.EndsWith(":"_qs))
        return;
    out = path;
    if (m_oSetup.m_bPause)
    {
        out.Append(" pause");
        return;
    }
    char percent[32];
    std::snprintf(percent, sizeof percent, " %02.f%%", double(m_oSetup.m_fVolume) * 100.0);
    out.Append(percent);
}

// The category reads the priority through this link, and without it the setup counts as priority
// 0. The relay target is set along with it so that both name the same mix.
void qCFModEventMixSetup::SetMix(qCFModEventMixGo* mix)
{
    m_pMix = mix;
    SetRelayTarget(mix);
}

// ---------------------------------------------------------------------------------------------
// Mix

void qCFModEventMixGo::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCFModEventMixGo;
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("FMod event mix"_qs);
    SetClassCategory(meta, GetAudioCategory());
    // Keeping edited priorities at 1 or more leaves 0 to setups without a mix, so an owned setup
    // outranks those.
    if (auto* priority = Q_META_ATTRIBUTE(meta, C, m_uPriority, 0x7800259u))
        priority->AddConstraint(new qCTClampMetaConstraint<u32>(1u, 4294967294u));
    if (auto* setups = Q_META_ATTRIBUTE(meta, C, m_vpMixSetups, 0x7800256u))
        setups->SetLabel("Categories"_qs);
    RegisterMetaMethod<C>(meta, 0x7800257u, "Sc_Apply"_qs, &C::Sc_Apply);
    RegisterMetaMethod<C>(meta, 0x7800258u, "Sc_Unapply"_qs, &C::Sc_Unapply);
}

qCFModEventMixGo::~qCFModEventMixGo()
{
    // The categories list these setups by raw pointer, so all must be off the lists before
    // DeleteOwned frees them.
    for (qCFModEventMixSetup* setup : m_vpMixSetups)
        if (setup)
            LeaveCategory(*setup);
    DeleteOwned(m_vpMixSetups);
}

bool qCFModEventMixGo::Serialize(qISerializer& s)
{
    // A load refills the vector, so the setups in it leave their categories first; otherwise a
    // category could go on listing one that is gone.
    if (!s.IsSaving() && !s.IsReleasing())
        for (qCFModEventMixSetup* setup : m_vpMixSetups)
            if (setup)
                LeaveCategory(*setup);
    if (!qIImmaterialGo::Serialize(s) || !s.SerializeUInt(m_uPriority, "m_uPriority") ||
        !SerializeOwnedVector(s, m_vpMixSetups, this))
        return false;
    // The back link is not part of a setup's own data, so it is set again after the vector has
    // been read.
    for (qCFModEventMixSetup* setup : m_vpMixSetups)
        if (setup)
            setup->SetMix(this);
    return true;
}

// Puts the setup on its category's list, moving it there if it was on another. Joining the same
// category again changes nothing, which lets the scene callbacks repeat the call without listing a
// setup twice. When no category is found, an existing link stays as it is.
void qCFModEventMixGo::JoinCategory(qCFModEventMixSetup& setup)
{
    auto* category = dynamic_cast<qCFModEventCategoryGo*>(setup.m_pCategory.PeekTarget());
    if (!category)
        category = dynamic_cast<qCFModEventCategoryGo*>(setup.m_pCategory.Get());
    if (!category)
    {
        // The flag belongs to the mix, not to the setup: after one missing category is reported, a
        // second one in the same mix is skipped without a message.
        if (!m_bReportedUnresolved)
            qLogWarn("FMod event mix '%s': the category '%s' is not found; its setting is skipped", GetName().CStr(),
                     setup.m_pCategory.GetPath().CStr());
        m_bReportedUnresolved = true;
        return;
    }
    if (setup.m_pAppliedTo == category)
        return;
    LeaveCategory(setup);
    category->AddAppliedSetup(&setup);
    setup.m_pAppliedTo = category;
}

void qCFModEventMixGo::LeaveCategory(qCFModEventMixSetup& setup)
{
    if (setup.m_pAppliedTo)
        setup.m_pAppliedTo->RemoveAppliedSetup(&setup);
    setup.m_pAppliedTo = nullptr;
}

// Applications are counted, and only the first one joins the categories. After two calls, one
// Unapply leaves the count at 1 with the setups still listed, and the second takes them off. No
// bus is touched here; the change is heard once the categories update.
void qCFModEventMixGo::Apply()
{
    if (m_uApplyCount == 0)
        for (qCFModEventMixSetup* setup : m_vpMixSetups)
            if (setup)
                JoinCategory(*setup);
    ++m_uApplyCount;
}

void qCFModEventMixGo::Unapply()
{
    // The zero test comes first so that a surplus call cannot decrement the unsigned count, which
    // would wrap to 4294967295 and leave the mix looking applied.
    if (m_uApplyCount == 0 || --m_uApplyCount > 0)
        return;
    for (qCFModEventMixSetup* setup : m_vpMixSetups)
        if (setup)
        {
            LeaveCategory(*setup);
            setup->m_pCategory.Unresolve();
        }
}

void qCFModEventMixGo::Sc_Unapply()
{
    if (m_uApplyCount == 0)
    {
        qLog(qSLogLevel::Debug, "Can't unapply mix %s, it is not currently appied", GetName().CStr());
        return;
    }
    qLog(qSLogLevel::Debug, "Unapplying mix %s", GetName().CStr());
    Unapply();
}

void qCFModEventMixGo::OnEnterScene()
{
    qIImmaterialGo::OnEnterScene();
    // Covers a mix applied before it entered the scene, whose categories may not have been found
    // then.
    if (IsApplied())
        for (qCFModEventMixSetup* setup : m_vpMixSetups)
            if (setup)
                JoinCategory(*setup);
}

void qCFModEventMixGo::OnSceneChanged()
{
    qIImmaterialGo::OnSceneChanged();
    if (!IsApplied())
        return;
    for (qCFModEventMixSetup* setup : m_vpMixSetups)
        if (setup)
        {
            // JoinCategory tries the target the reference already holds first, so the reference
            // has to be resolved anew before it, or the setup could stay with the earlier
            // category.
            setup->m_pCategory._Reresolve();
            JoinCategory(*setup);
        }
}

void qCFModEventMixGo::OnGameStop()
{
    qIImmaterialGo::OnGameStop();
    if (!IsApplied())
        return;
    // The game's end releases the mix however often it was applied: a count of 3 is cut to 1, and
    // the single Unapply brings it to 0 and leaves the categories.
    m_uApplyCount = 1;
    Unapply();
}

// Takes ownership of the setup, which the mix deletes in RemoveSetup or its destructor. An applied
// mix joins the category at once; otherwise that waits for Apply.
void qCFModEventMixGo::AppendSetup(qCFModEventMixSetup* setup)
{
    if (!setup)
        return;
    setup->SetMix(this);
    m_vpMixSetups.Append(setup);
    if (IsApplied())
        JoinCategory(*setup);
}

void qCFModEventMixGo::RemoveSetup(u32 index)
{
    if (index >= m_vpMixSetups.GetCount())
        return;
    qCFModEventMixSetup* setup = m_vpMixSetups[index];
    m_vpMixSetups.RemoveAt(index);
    // Must come before the delete, since the category's list would otherwise keep a pointer to
    // freed memory.
    if (setup)
        LeaveCategory(*setup);
    delete setup;
}

// ---------------------------------------------------------------------------------------------
// Category

void qCFModEventCategoryGo::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCFModEventCategoryGo;
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("FMod event category"_qs);
    SetClassCategory(meta, GetAudioCategory());
    if (auto* up = Q_META_ATTRIBUTE(meta, C, m_fVolumeUpSpeed, 0x89FF043u))
    {
        up->SetLabel("Volume up speed"_qs);
        // The speed is the volume change per unit of elapsed time. A speed of 0 would never reach
        // the target, hence the lower limit.
        up->AddConstraint(new qCTMinMetaConstraint<f32>(0.001f));
    }
    if (auto* down = Q_META_ATTRIBUTE(meta, C, m_fVolumeDownSpeed, 0x89FF042u))
    {
        down->SetLabel("Volume down speed"_qs);
        down->AddConstraint(new qCTMinMetaConstraint<f32>(0.001f));
    }
    if (auto* editor = Q_META_ATTRIBUTE(meta, C, m_bApplyInEditor, 0x7646408u))
        editor->SetLabel("Apply in editor"_qs);
    RegisterMetaMethod<C>(meta, 0x7FC2BF4u, "Sc_StopAllEventsNow"_qs, &C::Sc_StopAllEventsNow);
    RegisterMetaMethod<C>(meta, 0x7FC2BF5u, "Sc_StopAllEventsFade"_qs, &C::Sc_StopAllEventsFade);
}

qCFModEventCategoryGo::qCFModEventCategoryGo()
{
    // With this flag set every Apply sends the pause state, including false, so the bus resumes
    // once no winning setup pauses it.
    m_oCurrentSetup.m_bApplyPause = true;
    m_oCurrentSetup.m_bPause = false;
}

qCFModEventCategoryGo::~qCFModEventCategoryGo()
{
    Leave();
    // A mix still pointing here forgets it.
    for (qCFModEventMixSetup* setup : qCTVector<qCFModEventMixSetup*>(m_vpAppliedSetups))
        setup->m_pAppliedTo = nullptr;
}

// The stored minor version decides which fields are read. Data of minor 1 holds m_bApplyInEditor
// but neither speed nor the start volume, which keep the values they had. A new field belongs at
// the end behind the next minor number.
bool qCFModEventCategoryGo::Serialize(qISerializer& s)
{
    if (!qIImmaterialGo::Serialize(s) || !s.SerializeObject(m_oCategory, "m_oCategory"))
        return false;
    const u32 minor = StoredMinorVersion(s, kTypeId, kVersionMinor);
    return (minor < 1 || s.SerializeBool(m_bApplyInEditor, "m_bApplyInEditor")) &&
           (minor < 2 || (s.SerializeFloat(m_fVolumeUpSpeed, "m_fVolumeUpSpeed") &&
                          s.SerializeFloat(m_fVolumeDownSpeed, "m_fVolumeDownSpeed"))) &&
           (minor < 3 || s.SerializeFloat(m_fStartVolume, "m_fStartVolume"));
}

void qCFModEventCategoryGo::OnEnterScene()
{
    qIImmaterialGo::OnEnterScene();
    m_oCurrentSetup.SetVolume(m_fStartVolume);
    m_oCategory.Register();
}

void qCFModEventCategoryGo::OnSceneChanged()
{
    qIImmaterialGo::OnSceneChanged();
    m_oCategory.Unregister();
    m_oCategory.Register();
}

void qCFModEventCategoryGo::OnExitScene()
{
    // Each pass has to shorten the list, or the loop would not end. A mix applied once takes all
    // its setups off through Sc_Unapply. One applied twice merely drops to a count of 1 and the
    // list keeps its length, so the first entry is removed by hand.
    while (!m_vpAppliedSetups.IsEmpty())
    {
        qCFModEventMixSetup* first = m_vpAppliedSetups[0];
        qCFModEventMixGo* mix = first->GetMix();
        const u32 count = m_vpAppliedSetups.GetCount();
        if (mix)
            mix->Sc_Unapply();
        // A mix applied more than once, or none at all, lets go of this category by hand.
        if (m_vpAppliedSetups.GetCount() == count)
        {
            // Cleared together with the list entry, so that a later LeaveCategory does not reach
            // back into this category.
            first->m_pAppliedTo = nullptr;
            m_vpAppliedSetups.RemoveAt(0);
        }
    }
    m_oCategory.Unregister();
    qIImmaterialGo::OnExitScene();
}

void qCFModEventCategoryGo::OnGameStart()
{
    qIImmaterialGo::OnGameStart();
    m_oCurrentSetup.SetVolume(m_fStartVolume);
    // Sends the start volume straight away; the following steps move from there towards the
    // winning setup.
    m_oCategory.Apply(m_oCurrentSetup);
    if (!m_bInStep)
    {
        if (qCMainScheduler* scheduler = qCMainScheduler::GetInstance())
            Step::Join(*scheduler, this);
        // Goes in at the front, so ApplyAllTargetsNow visits the category started last first.
        s_vpStarted.insert(s_vpStarted.begin(), this);
        m_bInStep = true;
    }
}

void qCFModEventCategoryGo::OnGameStop()
{
    Leave();
    qIImmaterialGo::OnGameStop();
}

// Undoes the joining done in OnGameStart. The destructor calls it as well as OnGameStop, because
// the started list and the scheduler would otherwise keep a pointer to a dead object; the flag
// makes the second call do nothing.
void qCFModEventCategoryGo::Leave()
{
    if (!m_bInStep)
        return;
    s_vpStarted.erase(std::remove(s_vpStarted.begin(), s_vpStarted.end(), this), s_vpStarted.end());
    if (qCMainScheduler* scheduler = qCMainScheduler::GetInstance())
        Step::Leave(*scheduler, this);
    m_bInStep = false;
}

// The highest priority wins, and the strict comparison gives a tie to the earlier entry:
// priorities 5, 9, 9 return index 1. The test for a negative best lets the first entry in even at
// priority 0. An empty list returns -1.
i32 qCFModEventCategoryGo::GetWinningSetupIndex() const
{
    i32 best = -1;
    u32 priority = 0;
    for (u32 i = 0; i < m_vpAppliedSetups.GetCount(); ++i)
    {
        const qCFModEventMixGo* mix = m_vpAppliedSetups[i]->GetMix();
        const u32 p = mix ? mix->m_uPriority : 0;
        if (best < 0 || p > priority)
        {
            best = i32(i);
            priority = p;
        }
    }
    return best;
}

const qCFModEventMixSetup* qCFModEventCategoryGo::GetWinningSetup() const
{
    const i32 index = GetWinningSetupIndex();
    return index < 0 ? nullptr : m_vpAppliedSetups[u32(index)];
}

// The winner alone counts; volumes of several mixes are not multiplied or blended. Its values are
// taken whatever its use flags say. Without a winner the target is unpaused at full volume, which
// is how a category recovers after the last unapply.
void qCFModEventCategoryGo::GetTarget(bool& pause, float& volume) const
{
    const qCFModEventMixSetup* winner = GetWinningSetup();
    pause = winner && winner->m_oSetup.m_bPause;
    volume = winner ? winner->m_oSetup.m_fVolume : 1.0f;
}

void qCFModEventCategoryGo::_GameUpdate(const qSTime& time)
{
    if (!m_oCategory.HasBus())
        return;
    bool pause = false;
    float target = 1.0f;
    GetTarget(pause, target);
    float current = m_oCurrentSetup.m_fVolume;
    if (target > current)
        current = std::min(target, current + m_fVolumeUpSpeed * time.m_fElapsed);
    else
        current = std::max(target, current - m_fVolumeDownSpeed * time.m_fElapsed);
    m_oCurrentSetup.m_bPause = pause;
    m_oCurrentSetup.SetVolume(current);
    m_oCategory.Apply(m_oCurrentSetup);
}

// Skips the gradual change. The target also becomes the current volume, so the next _GameUpdate
// continues from it instead of returning to the old level. This happens even without a bus, where
// Apply sends nothing.
void qCFModEventCategoryGo::ApplyTargetNow()
{
    bool pause = false;
    float target = 1.0f;
    GetTarget(pause, target);
    m_oCurrentSetup.m_bPause = pause;
    m_oCurrentSetup.SetVolume(target);
    m_oCategory.Apply(m_oCurrentSetup);
}

void qCFModEventCategoryGo::ApplyAllTargetsNow()
{
    // Walks a copy, so a category that starts or stops during the loop cannot invalidate the
    // iteration.
    for (qCFModEventCategoryGo* category : std::vector<qCFModEventCategoryGo*>(s_vpStarted))
        category->ApplyTargetNow();
}
