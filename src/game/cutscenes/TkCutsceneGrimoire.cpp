/*
 * Turns the pages of a cutscene book and fades their layers, on orders from timed cinematic blocs.
 * The settings' pickers become a vector of page spawners in ResolveLinks, and a page number is an
 * index into it. On activation the book component registers itself with the scene's cutscene
 * context; a bloc takes it from there in Activate and listens for later changes. From then on
 * OnStart runs one-off steps through Apply, while OnUpdate writes a layer fade on each update. A
 * page turn spans time: SetPage starts it and leaves a listener on one page state, and _OnTurned
 * finishes it.
 */
#include "game/cutscenes/TkCutsceneGrimoire.h"

#include "entity/Entity.h"
#include "entity/EntityCpntConstantValue.h"
#include "entity/EntityCpntEntitySpawner.h"
#include "entity/EntitySettings.h"
#include "game/core/TkGameScene.h"
#include "game/cutscenes/TkCutsceneContexts.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "kernel/hashing/HashId.h"
#include "meta/MetaClass.h"

#include <algorithm>

namespace
{
template <class T>
void FillSettings(qIMetaClass* meta, const char* label)
{
    // The cast is unchecked, so meta must really be a qCMetaClass.
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel(qCTStringRef<>(label));
    // The version is a literal shared by the classes registered through this template. A class
    // whose layout changes needs its own fill function, as the bloc has below.
    metaClass->SetVersion(1, 0);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}
void FillGrimoireSettings(qIMetaClass* meta)
{
    FillSettings<qCTkEntityCpntCutsceneGrimoireSettings>(meta, "Cutscene Grimoire");
}
void FillPoemPageSettings(qIMetaClass* meta)
{
    FillSettings<qCTkEntityCpntCutscenePoemPageSettings>(meta, "Cutscene Poem Page");
}
void FillGrimoireTesterSettings(qIMetaClass* meta)
{
    FillSettings<qCTkEntityCpntCutsceneGrimoireTesterSettings>(meta, "Cutscene Grimoire Tester");
}
void FillGrimoireBloc(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Grimoire Cine Bloc"_qs);
    // qCTkGrimoireCineBloc::Serialize reads this minor back when saving, so raising kVersionMinor
    // also changes which fields are written.
    metaClass->SetVersion(qCTkGrimoireCineBloc::kVersionMajor, qCTkGrimoireCineBloc::kVersionMinor);
}

// Indexed by layer number. The strings are hashed to find components on the page entity, so they
// must match the names in the level data exactly. Raising kLayerCount without adding a name leaves
// a null pointer at the end of the table.
const char* const kLayerValueNames[qCTkEntityCpntCutsceneGrimoire::kLayerCount] = {
    "Value - Appear Ratio Layer0", "Value - Appear Ratio Layer1", "Value - Appear Ratio Layer2",
    "Value - Appear Ratio Layer3", "Value - Appear Ratio Layer4"};
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntCutsceneGrimoireSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillGrimoireSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntCutsceneGrimoire, qIEntityCpnt, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCTkEntityCpntCutscenePoemPageSettings, qCEntityCpntRenderUiToTextureSettings,
                      MetaClassOption_NoCopy, &FillPoemPageSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntCutscenePoemPage, qCEntityCpntRenderUiToTexture, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCTkEntityCpntCutsceneGrimoireTesterSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillGrimoireTesterSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntCutsceneGrimoireTester, qIEntityCpnt, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCTkGrimoireCineBloc, qIDurationCineBloc, MetaClassOption_None, &FillGrimoireBloc)

const char* const qCTkEntityCpntCutsceneGrimoire::kStateOpen = "State Open";
const char* const qCTkEntityCpntCutsceneGrimoire::kStateOpenIdle = "State Open Idle";
// The plain open and close states are used only by the bloc's book mode; SetPage works with the
// two idle states and the turn state.
const char* const qCTkEntityCpntCutsceneGrimoire::kStateClose = "State Close";
const char* const qCTkEntityCpntCutsceneGrimoire::kStateCloseIdle = "State Close Idle";
const char* const qCTkEntityCpntCutsceneGrimoire::kStateTurn = "State Turn";

const char* qCTkEntityCpntCutsceneGrimoire::GetLayerValueName(u32 layer)
{
    return layer < kLayerCount ? kLayerValueNames[layer] : "";
}

bool qCTkEntityCpntCutsceneGrimoireSettings::Serialize(qISerializer& s)
{
    return qIEntityCpntSettings::Serialize(s) && SerializeVector(s, m_vPagePickers);
}

bool qCTkEntityCpntCutsceneGrimoireSettings::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    // Both the name and the type id are rewritten, so that the record is consistent with this
    // class. Records with another name go to the base.
    if (qCTStringRef<qChar>(record.m_sFileName) == "qCTkEntityCpntCutsceneBookSettings"_qs)
    {
        record.m_sFileName.Assign("qCTkEntityCpntCutsceneGrimoireSettings"_qs);
        record.m_uFileId = s_pMetaClass->GetTypeId();
        return true;
    }
    return qIEntityCpntSettings::UpgradeClassInfo(record);
}

const qIMetaClass* qCTkEntityCpntCutsceneGrimoireSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntCutsceneGrimoire::s_pMetaClass;
}

void qCTkEntityCpntCutsceneGrimoireSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    for (qCEntityCpntPicker& picker : m_vPagePickers)
    {
        picker.m_pOwner = this;
        // The required class is the spawner's settings class, because picking is set up on
        // settings; ResolveLinks later asks the same pickers for the runtime spawner component.
        picker.m_pRequiredClass = qCEntityCpntEntitySpawnerSettings::GetStaticMetaClass();
        picker.m_bAcceptAny = true;
    }
}

void qCTkEntityCpntCutsceneGrimoire::Init(qCEntity* entity)
{
    qIEntityCpnt::Init(entity);
    // A null entity, or a scene that is not a qCTkGameScene, leaves the context as it was, so the
    // users of the pointer test it for null.
    if (auto* scene = entity ? dynamic_cast<qCTkGameScene*>(entity->GetScene()) : nullptr)
        m_pCutsceneContext = scene->GetCutsceneSceneContext();
}

void qCTkEntityCpntCutsceneGrimoire::Uninit()
{
    m_pCutsceneContext = nullptr;
    qIEntityCpnt::Uninit();
}

void qCTkEntityCpntCutsceneGrimoire::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    m_vpPages.Clear();
    const auto* settings = static_cast<const qCTkEntityCpntCutsceneGrimoireSettings*>(m_pSettings);
    if (!settings)
        return;
    // The result of a pick is appended even when it is null, so that the index in m_vpPages stays
    // equal to the page number. The code that walks the pages therefore checks each entry.
    for (const qCEntityCpntPicker& picker : settings->m_vPagePickers)
        m_vpPages.Append(static_cast<qCEntityCpntEntitySpawner*>(
            picker.PickOfType(m_pEntity, qCEntityCpntEntitySpawner::GetStaticMetaClass())));
}

void qCTkEntityCpntCutsceneGrimoire::UnresolveLinks()
{
    // The listener goes first, while the state it is connected to can still be reached through the
    // stored pointer.
    DetachTurnListener();
    m_vpPages.Clear();
    qIEntityCpnt::UnresolveLinks();
}

void qCTkEntityCpntCutsceneGrimoire::BindPersistentData()
{
    qIEntityCpnt::BindPersistentData();
    // -1 stands for no spread shown. With 0 here, a first SetPage(0) would match the current
    // spread and return without showing anything.
    m_iCurrentSpread = -1;
}

void qCTkEntityCpntCutsceneGrimoire::OnActivate()
{
    if (m_pCutsceneContext)
        m_pCutsceneContext->SetCurrentGrimoire(this);
}

void qCTkEntityCpntCutsceneGrimoire::OnDeactivate()
{
    // A turn still in progress is no longer followed, so _OnTurned will not run for a book that is
    // inactive.
    DetachTurnListener();
    if (m_pCutsceneContext)
        m_pCutsceneContext->ClearCurrentGrimoire();
}

// The spawned list can be empty even for a valid page, so callers must expect null both for a page
// out of range and for a page that has spawned nothing.
qCEntity* qCTkEntityCpntCutsceneGrimoire::GetPageEntity(u32 page) const
{
    const qCEntityCpntEntitySpawner* spawner = GetPage(page);
    return spawner && !spawner->m_vpSpawnedEntities.IsEmpty() ? *spawner->m_vpSpawnedEntities.Last() : nullptr;
}

qIEntityCpnt* qCTkEntityCpntCutsceneGrimoire::FindNamed(const qCEntity* entity, const char* name)
{
    if (!entity)
        return nullptr;
    // Lookup is by hash of the name, and FindCpntByName takes the id by address, which is why it
    // needs a local variable.
    const u32 id = qCHashId(qCTStringRef<qChar>(name)).GetId();
    return entity->FindCpntByName(&id);
}

// A null entity ends in the same branch as a missing component. The report flag is shared with
// SetLayerRatio and is not reset, so one component logs a single warning in total, whichever step
// fails first.
qIEntityCpnt* qCTkEntityCpntCutsceneGrimoire::ActivateNamed(qCEntity* entity, const char* name)
{
    qIEntityCpnt* cpnt = FindNamed(entity, name);
    if (cpnt)
        cpnt->Activate();
    else if (!m_bReportedMissing)
    {
        // The level's page or book entity lacks a state: the step is skipped.
        m_bReportedMissing = true;
        qLogWarn("Cutscene grimoire: an entity has no \"%s\" component; its steps are skipped", name);
    }
    return cpnt;
}

void qCTkEntityCpntCutsceneGrimoire::DetachTurnListener()
{
    if (!m_pTurnListenedState)
        return;
    m_pTurnListenedState->m_oActivationBeginSignal.RemoveMember<&qCTkEntityCpntCutsceneGrimoire::_OnTurned>(this);
    m_pTurnListenedState = nullptr;
}

// Example, turning to page 3 without instant: the spread is 2 and left is 1. Page 0 is
// deactivated, page 1 stays in its open idle state, page 2 plays the turn, page 3 plays the turn
// and is listened to, and page 4 waits in its close idle state. With instant, pages 0 to 2 are
// deactivated and pages 3 and 4 go straight to their idle states.
void qCTkEntityCpntCutsceneGrimoire::SetPage(u32 page, bool instant)
{
    // At most one state is listened to, so the previous connection is dropped before a new one can
    // be made.
    DetachTurnListener();
    const i32 spread = SpreadOf(page);
    if (spread == m_iCurrentSpread || page >= m_vpPages.GetCount())
        return;
    // Stored before the loop because _OnTurned works out the pages to remove from it.
    m_iCurrentSpread = spread;
    // Derived from the new spread's number, not from the spread shown before. For spread 0 it is
    // -1, which no page matches.
    const i32 left = spread - 1;
    for (u32 i = 0; i < m_vpPages.GetCount(); ++i)
    {
        qCEntityCpntEntitySpawner* pageCpnt = m_vpPages[i];
        const i32 f = SpreadOf(i);
        const bool odd = (i % 2) == 1;
        if (f != spread && (instant || f != left))
        {
            if (pageCpnt && pageCpnt->IsActive())
                pageCpnt->Deactivate();
            continue;
        }
        if (!pageCpnt)
            continue;
        // Activation comes before the lookup, since GetPageEntity reads the spawner's list of
        // spawned entities.
        pageCpnt->Activate();
        qCEntity* entity = GetPageEntity(i);
        if (instant)
            ActivateNamed(entity, odd ? kStateOpenIdle : kStateCloseIdle);
        else if (f == left)
            ActivateNamed(entity, odd ? kStateOpenIdle : kStateTurn);
        else if (odd)
        {
            ActivateNamed(entity, kStateTurn);
            // The open idle state of the new odd page marks the end of the turn. If the page lacks
            // it, nothing is listened to and the pages of the left spread stay active until a
            // later SetPage.
            if (qIEntityCpnt* opened = FindNamed(entity, kStateOpenIdle))
            {
                opened->m_oActivationBeginSignal.ConnectMember<&qCTkEntityCpntCutsceneGrimoire::_OnTurned>(this);
                m_pTurnListenedState = opened;
            }
        }
        else
            ActivateNamed(entity, kStateCloseIdle);
    }
}

void qCTkEntityCpntCutsceneGrimoire::_OnTurned(qIEntityCpnt*)
{
    const i32 k = m_iCurrentSpread;
    // The two pages of the spread before k. For k = 2 they are 1 and 2; for k = 1 they are -1 and
    // 0, so only page 0 goes. The indices are signed so that the test for negative values works
    // before the cast to u32.
    for (i32 i : {2 * k - 3, 2 * k - 2})
        if (i >= 0 && u32(i) < m_vpPages.GetCount() && m_vpPages[u32(i)])
            m_vpPages[u32(i)]->Deactivate();
    // Makes the listener fire once per turn.
    DetachTurnListener();
}

void qCTkEntityCpntCutsceneGrimoire::SetLayerRatio(u32 page, u32 layer, f32 ratio)
{
    if (page >= m_vpPages.GetCount() || layer >= kLayerCount)
        return;
    qCEntity* entity = GetPageEntity(page);
    if (!entity)
        return;
    // A component that has the right name but is not a constant value counts as missing too. A
    // page without an entity has already returned above without a report.
    auto* value = dynamic_cast<qCEntityCpntConstantValue*>(FindNamed(entity, kLayerValueNames[layer]));
    if (!value)
    {
        if (!m_bReportedMissing)
        {
            m_bReportedMissing = true;
            qLogWarn("Cutscene grimoire: page %u has no \"%s\" value; its layer steps are skipped", page,
                     kLayerValueNames[layer]);
        }
        return;
    }
    value->SetValue(qCEntityValueUnion(ratio));
}

const qIMetaClass* qCTkEntityCpntCutscenePoemPageSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntCutscenePoemPage::s_pMetaClass;
}

bool qCTkEntityCpntCutsceneGrimoireTesterSettings::Serialize(qISerializer& s)
{
    return qIEntityCpntSettings::Serialize(s) && s.SerializeUInt(m_uValue, "");
}

const qIMetaClass* qCTkEntityCpntCutsceneGrimoireTesterSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntCutsceneGrimoireTester::s_pMetaClass;
}

// These defaults are also what a bloc read from a file older than 1.2 keeps, since Serialize finds
// no range or curve there: such a fade runs evenly from 0 to 1.
qCTkGrimoireCineBloc::qCTkGrimoireCineBloc() : qIDurationCineBloc(1.0f)
{
    // As the float-ramp blocs' curve: linear over (0, 1).
    m_oRatioCurve.m_v2Range = qCVec2(0.0f, 1.0f);
    m_oRatioCurve.m_bClampHandles = true;
    m_oRatioCurve.m_bLoop = false;
    m_oRatioCurve.m_fSampleStep = qCControlPointCurve::kDefaultSampleStep;
    m_oRatioCurve.ResetToLinear();
}

// The grimoire and the listened context are left out and stay null, so the copy's destructor does
// not remove a connection the copy never made. A new authored field has to be added to this list
// by hand.
qCTkGrimoireCineBloc::qCTkGrimoireCineBloc(const qCTkGrimoireCineBloc& other)
    : qIDurationCineBloc(other), m_bLayerMode(other.m_bLayerMode), m_uPage(other.m_uPage), m_uLayer(other.m_uLayer),
      m_bInstant(other.m_bInstant), m_bBookMode(other.m_bBookMode), m_bOpen(other.m_bOpen),
      m_v2RatioRange(other.m_v2RatioRange), m_oRatioCurve(other.m_oRatioCurve)
{
    // The copy follows no grimoire until it is activated.
    m_bActive = false;
    // _OnGrimoireChanged tests this flag, so a copy of a playing bloc must not inherit it.
    m_bPlaying = false;
}

qCTkGrimoireCineBloc::~qCTkGrimoireCineBloc()
{
    // A bloc can be destroyed without Deactivate; the context would then still call into it at the
    // next grimoire change.
    if (m_pListenedContext)
        m_pListenedContext->GetGrimoireListeners().RemoveMember<&qCTkGrimoireCineBloc::_OnGrimoireChanged>(this);
}

bool qCTkGrimoireCineBloc::Serialize(qISerializer& s)
{
    if (!qIDurationCineBloc::Serialize(s) || !s.SerializeBool(m_bLayerMode, "") || !s.SerializeUInt(m_uPage, "") ||
        !s.SerializeBool(m_bInstant, ""))
        return false;
    const bool reading = !s.IsSaving() && !s.IsReleasing();
    // Saving uses the registered version and reading uses the one in the file. Fields are stored
    // in the order of the calls here, so a new one goes last, behind a test on a new minor. A 1.3
    // file, for instance, fills the range, curve and layer and leaves both book flags at their
    // defaults.
    const u32 minor = s.IsSaving() ? s_pMetaClass->GetClassVersion().m_u16Minor : s.GetClassVersion(kTypeId).m_uMinor;
    if (minor >= 2 && (!s.SerializeFloat(m_v2RatioRange.m_fX, "") || !s.SerializeFloat(m_v2RatioRange.m_fY, "") ||
                       !m_oRatioCurve.Serialize(s)))
        return false;
    if (minor >= 3 && !s.SerializeUInt(m_uLayer, ""))
        return false;
    if (minor >= 4 && (!s.SerializeBool(m_bBookMode, "") || !s.SerializeBool(m_bOpen, "")))
        return false;
    if (reading && minor <= 4)
        m_sBlocName.Clear();
    // SetDuration raises a stored 0.2 to 0.5. Files of the current version keep the duration they
    // hold.
    if (reading && minor <= 5)
        SetDuration(m_fDuration);
    return true;
}

void qCTkGrimoireCineBloc::SetDuration(f32 duration)
{
    m_fDuration = std::max(duration, kMinDuration);
}

qCTkCutsceneSceneContext* qCTkGrimoireCineBloc::Context() const
{
    auto* scene = dynamic_cast<qCTkGameScene*>(GetScene());
    return scene ? scene->GetCutsceneSceneContext() : nullptr;
}

void qCTkGrimoireCineBloc::Activate()
{
    qIDurationCineBloc::Activate();
    qCTkCutsceneSceneContext* context = Context();
    // Comparing with the context already listened to keeps a repeated Activate from connecting
    // twice, which would run the step twice per change.
    if (context && context != m_pListenedContext)
    {
        context->GetGrimoireListeners().ConnectMember<&qCTkGrimoireCineBloc::_OnGrimoireChanged>(this);
        m_pListenedContext = context;
    }
    // The listener only tells of later changes, so a grimoire that is already current has to be
    // fetched here.
    m_pGrimoire = context ? context->GetCurrentGrimoire() : nullptr;
}

void qCTkGrimoireCineBloc::Deactivate()
{
    if (m_pListenedContext)
        m_pListenedContext->GetGrimoireListeners().RemoveMember<&qCTkGrimoireCineBloc::_OnGrimoireChanged>(this);
    m_pListenedContext = nullptr;
    m_pGrimoire = nullptr;
    qIDurationCineBloc::Deactivate();
}

// Covers a book that becomes current after the bloc has started: Apply did nothing in OnStart for
// lack of a grimoire, and the step is run now. A null grimoire is stored as well, which stops
// further steps.
void qCTkGrimoireCineBloc::_OnGrimoireChanged(qCTkEntityCpntCutsceneGrimoire* grimoire)
{
    m_pGrimoire = grimoire;
    if (m_bPlaying && grimoire)
        Apply();
}

void qCTkGrimoireCineBloc::OnStart(const qSTime& time)
{
    qIDurationCineBloc::OnStart(time);
    m_bPlaying = true;
    Apply();
}

// Book mode wins over layer mode, and page turning is what remains when both are off. A layer step
// that is not instant does nothing here, as OnUpdate carries it. An instant one writes 1 directly
// and ignores the ratio range and the curve.
void qCTkGrimoireCineBloc::Apply()
{
    if (!m_pGrimoire)
        return;
    using G = qCTkEntityCpntCutsceneGrimoire;
    if (m_bBookMode)
        m_pGrimoire->ActivateNamed(m_pGrimoire->GetEntity(), m_bOpen ? (m_bInstant ? G::kStateOpenIdle : G::kStateOpen)
                                                                     : (m_bInstant ? G::kStateCloseIdle : G::kStateClose));
    else if (!m_bLayerMode)
        m_pGrimoire->SetPage(m_uPage, m_bInstant);
    else if (m_bInstant)
        m_pGrimoire->SetLayerRatio(m_uPage, m_uLayer, 1.0f);
}

// The curve's output is clamped, so an overshoot cannot leave the range, and the range may also
// run downwards. With a duration of 2, a local time of 0.5 gives t = 0.25; if the curve yields
// 0.25 there, a range of 0.2 to 1 gives 0.75 * 0.2 + 0.25 * 1 = 0.4. A duration of zero goes
// straight to the end of the curve.
f32 qCTkGrimoireCineBloc::RatioAt(f32 localTime) const
{
    const f32 t = m_fDuration > 0.0f ? std::clamp(localTime / m_fDuration, 0.0f, 1.0f) : 1.0f;
    const f32 y = std::clamp(m_oRatioCurve.GetPointAt(t).m_fY, 0.0f, 1.0f);
    return (1.0f - y) * m_v2RatioRange.m_fX + y * m_v2RatioRange.m_fY;
}

void qCTkGrimoireCineBloc::OnUpdate(const qSTime& time)
{
    qIDurationCineBloc::OnUpdate(time);
    if (m_pGrimoire && !m_bBookMode && m_bLayerMode && !m_bInstant)
        m_pGrimoire->SetLayerRatio(m_uPage, m_uLayer, RatioAt(time.m_fTotal));
}
