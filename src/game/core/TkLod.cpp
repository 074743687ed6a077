/*
 * Moves components between level-of-detail levels as their entities come nearer to or go farther
 * from a reference point. The scene context's step runs Update, which lets each manager's computer
 * refresh its reference and then has each category process its level queues. A level pops
 * components from its queue and hands them to the computer, which compares distances with the
 * level radii and calls SetLevel. Queues link components without owning them, while managers own
 * their categories and computer, and categories own their levels. A computer needs its manager set
 * before its links are resolved.
 */
#include "game/core/TkLod.h"

#include "app/PerformanceProfile.h"
#include "entity/Entity.h"
#include "game/core/TkEntityCpntLod.h"
#include "game/core/TkRenderPipeline.h"
#include "game_framework/Game.h"
#include "game_framework/GameScene.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/text/Format.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "render/Camera.h"

#include <algorithm>

namespace
{
template <u16 Major, u16 Minor>
void FillLod(qIMetaClass* meta, const char* label)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel(qCTStringRef<qChar>(label));
    metaClass->SetVersion(Major, Minor);
}
// Minor version 1 is what the Serialize methods of the settings and the category tell apart from
// minor 0. A change of layout needs a new number here and a matching branch there.
void FillLodSettings(qIMetaClass* meta) { FillLod<1, 1>(meta, "Tiklins Lod Settings"); }
void FillLodCategory(qIMetaClass* meta) { FillLod<1, 1>(meta, "Tiklins Lod Category"); }
void FillLodComputer(qIMetaClass* meta) { FillLod<1, 0>(meta, "Tiklins LOD Computer"); }
void FillCharacterComputer(qIMetaClass* meta) { FillLod<1, 0>(meta, "Tiklins LOD Computer Character Distance"); }
void FillGoComputer(qIMetaClass* meta) { FillLod<1, 0>(meta, "Tiklins LOD Computer Go Distance"); }
void FillCameraComputer(qIMetaClass* meta) { FillLod<1, 0>(meta, "Tiklins LOD Computer Camera Distance"); }
void FillLodManager(qIMetaClass* meta) { FillLod<1, 0>(meta, "Tiklins Lod Manager"); }

// Shared by all character computers. While it is null, HasCharacter fails and ComputeLevel picks
// level 0.
qCTkLodComputerCharacterDistance::CharacterSource g_pCharacterSource = nullptr;

const qIGameScene* SceneOf(const qCTkLodManagerGo* manager)
{
    return manager ? manager->GetScene() : nullptr;
}

// A component without an entity is measured as if it stood at the world origin. The fallback is
// static because a reference to it is returned.
const qCVec3& EntityPosition(const qCTkEntityCpntLod& cpnt)
{
    static const qCVec3 s_Origin(0.0f, 0.0f, 0.0f);
    return cpnt.GetEntity() ? cpnt.GetEntity()->GetPosition() : s_Origin;
}
} // namespace

Q_META_CLASS_REGISTER(qCTkLODSettings, qISerializable, MetaClassOption_None, &FillLodSettings)
Q_META_CLASS_REGISTER(qCTkLODCategory, qISerializable, MetaClassOption_None, &FillLodCategory)
Q_META_CLASS_REGISTER(qITkLodComputer, qISerializable, MetaClassOption_Abstract, &FillLodComputer)
Q_META_CLASS_REGISTER(qCTkLodComputerCharacterDistance, qITkLodComputer, MetaClassOption_None, &FillCharacterComputer)
Q_META_CLASS_REGISTER(qCTkLodComputerGODistance, qITkLodComputer, MetaClassOption_None, &FillGoComputer)
Q_META_CLASS_REGISTER(qCTkLodComputerCameraDistance, qITkLodComputer, MetaClassOption_None, &FillCameraComputer)
Q_META_CLASS_REGISTER(qCTkLodManagerGo, qIImmaterialGo, MetaClassOption_NoCopy, &FillLodManager)
Q_META_CLASS_REGISTER(qCTkLodSceneContext, qIGameSceneContext, MetaClassOption_NoCopy, nullptr)

bool qTkUsesLoDDistances()
{
    // The cast gives null both for no pipeline and for one of another class, and either case falls
    // through to true.
    if (const auto* pipeline = dynamic_cast<const qCTkRenderPipeline*>(GetMainViewPipeline()))
        return pipeline->IsUsingLoDDistances();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Levels

qCTkLODSettings::qCTkLODSettings(const qCTkLODSettings& other)
    : qISerializable(other), m_oDistance(other.m_oDistance), m_fUnusedValue(other.m_fUnusedValue),
      m_uSpreadSteps(other.m_uSpreadSteps)
{
}

qCTkLODSettings::qCTkLODSettings() = default;
qCTkLODSettings::~qCTkLODSettings() = default;

qCTkLODSettings& qCTkLODSettings::operator=(const qCTkLODSettings& other)
{
    // The queue is left out of the assignment, so components linked to this level stay linked and
    // only its tuning values change.
    if (this != &other)
    {
        m_oDistance = other.m_oDistance;
        m_fUnusedValue = other.m_fUnusedValue;
        m_uSpreadSteps = other.m_uSpreadSteps;
    }
    return *this;
}

bool qCTkLODSettings::Serialize(qISerializer& s)
{
    // Saving writes the minor 1 layout whatever was loaded, so the stored class version is asked
    // for only when not saving.
    const u32 minor = s.IsSaving() ? 1u : s.GetClassVersion(kTypeId).m_uMinor;
    if (minor == 0)
    {
        // In minor 0 data the single distance comes before the other two fields, whereas minor 1
        // stores a distance object after them. The read order must follow the version.
        f32 distance = 0.0f;
        if (!s.SerializeFloat(distance, nullptr))
            return false;
        m_oDistance.SetAll(distance);
    }
    if (!s.SerializeFloat(m_fUnusedValue, nullptr) || !s.SerializeUInt(m_uSpreadSteps, nullptr))
        return false;
    // A spread of 0 would divide the budget by zero: one step is the smallest spread.
    if (m_uSpreadSteps == 0)
        m_uSpreadSteps = 1;
    return minor < 1 || s.SerializeObject(m_oDistance, nullptr);
}

void qCTkLODSettings::GetClassLabel(qCTString<qChar>& out) const
{
    out.Clear();
    const f32 distance = GetDistance();
    FormatText(out, "(PC Medium {0})", distance);
}

void qCTkLODSettings::ProcessQueue(qITkLodComputer& computer, bool all)
{
    // Taken once before the loop, so components appended to this queue meanwhile do not lengthen
    // the slice.
    u32 count = m_oQueue.GetCount();
    // With a spread of 4, 10 queued components give 10 / 4 + 1 = 3 visits and 2 give 1, so a short
    // queue still advances. With a spread of 1, 3 components would give 4, which min cuts to 3.
    // The max covers a spread set to 0 in code after loading.
    if (!all)
        count = std::min(count, count / std::max(m_uSpreadSteps, 1u) + 1u);
    // A component that others' leaving brings round again within the slice is visited again.
    for (u32 i = 0; i < count && !m_oQueue.IsEmpty(); ++i)
    {
        // The component leaves the queue before the computer sees it, so it is no longer linked
        // here when SetLevel is called on it.
        qCTkEntityCpntLod* cpnt = m_oQueue.GetFirst();
        m_oQueue.PopFirst();
        computer.ComputeLevel(*cpnt);
    }
}

void qCTkLODSettings::ForceAll(u32 level)
{
    // Runs until the queue is empty, so SetLevel must not put components back into this same
    // queue. ForceLevel therefore skips the queue of the level it forces.
    while (qCTkEntityCpntLod* cpnt = m_oQueue.PopFirst())
        cpnt->SetLevel(level);
}

// ---------------------------------------------------------------------------------------------
// Categories

qCTkLODCategory::qCTkLODCategory(const qCTkLODCategory& other)
    : qISerializable(other), m_oName(other.m_oName), m_iForcedLevel(other.m_iForcedLevel)
{
    // Levels are cloned because each category deletes its own; sharing the pointers would free
    // them twice.
    for (const qCTkLODSettings* level : other.m_vLevels)
        m_vLevels.Append(new qCTkLODSettings(*level));
}

bool qCTkLODCategory::Serialize(qISerializer& s)
{
    if (!SerializeHashId(s, m_oName))
        return false;
    // Minor 0 data holds the name alone, so reading levels from it would run into whatever
    // follows.
    if (!s.IsSaving() && s.GetClassVersion(kTypeId).m_uMinor < 1)
        return true;
    return qTkSerializeOwnedVector(s, m_vLevels);
}

void qCTkLODCategory::GetClassLabel(qCTString<qChar>& out) const
{
    out.Clear();
    FormatText(out, "Category : {0}", m_oName.GetNameString());
}

void qCTkLODCategory::Enqueue(qCTkEntityCpntLod& cpnt)
{
    const u32 level = cpnt.GetLevel();
    // A category with 3 levels takes levels 0 to 2. A component at a higher level is not queued
    // here, so Process does not visit it.
    if (level < m_vLevels.GetCount())
        m_vLevels[level]->m_oQueue.Append(&cpnt);
}

void qCTkLODCategory::Dequeue(qCTkEntityCpntLod& cpnt)
{
    // The component alone is enough to undo the link; neither its level nor the queue holding it
    // has to be known.
    qCTkLodQueue::Unlink(&cpnt);
}

void qCTkLODCategory::ForceLevel(i32 level)
{
    // Expects a level of 0 or more: Process passes 0, a range-checked forced level or the last
    // index. Components already queued at the target level are left alone.
    if (level >= i32(m_vLevels.GetCount()))
        return;
    for (u32 i = 0; i < m_vLevels.GetCount(); ++i)
        if (i32(i) != level)
            m_vLevels[i]->ForceAll(u32(level));
}

void qCTkLODCategory::Process(qCTkLodManagerGo& manager)
{
    // Without this the last index computed at the end would be -1.
    if (m_vLevels.IsEmpty())
        return;
    // The order of the tests is a priority: distances switched off in the pipeline win over a
    // forced level, which in turn wins over the computer.
    if (!qTkUsesLoDDistances())
    {
        ForceLevel(0);
        return;
    }
    // The default of -1 means no forced level. A value past the last level is ignored, not
    // clamped, and processing goes on as usual.
    if (m_iForcedLevel >= 0 && m_iForcedLevel < i32(m_vLevels.GetCount()))
    {
        ForceLevel(m_iForcedLevel);
        return;
    }
    const qCTkLodSceneContext* context = manager.GetLodContext();
    if (context && context->IsGameStarted() && manager.GetComputer())
    {
        // Each level has its own slice, so the cost of a step grows with the number of levels as
        // well as with the queue lengths.
        for (qCTkLODSettings* level : m_vLevels)
            level->ProcessQueue(*manager.GetComputer(), manager.m_bForceFullUpdate);
        return;
    }
    // Until the game has started, a category with 3 levels moves what is queued at 0 and 1 to
    // level 2.
    ForceLevel(i32(m_vLevels.GetCount()) - 1);
}

// ---------------------------------------------------------------------------------------------
// Computers

void qITkLodComputer::ComputeLevel(qCTkEntityCpntLod& cpnt)
{
    // Tests run from the last level down and stop at the first radius the entity is outside of.
    // With radii 10 for level 1 and 30 for level 2, a distance of 40 gives level 2, 20 gives level
    // 1 and 5 gives level 0. The radius of level 0 is not tested. The count check keeps count - 1
    // from wrapping around when there is no category or no level.
    qCTkLODCategory* category = cpnt.GetCategory();
    const u32 count = category ? category->GetLevelCount() : 0u;
    if (count > 1)
        for (u32 k = count - 1; k >= 1; --k)
            if (!IsWithin(*category->m_vLevels[k], cpnt))
            {
                cpnt.SetLevel(k);
                return;
            }
    cpnt.SetLevel(0);
}

void qCTkLodComputerCameraDistance::UpdateReference()
{
    const qIGameScene* scene = SceneOf(m_pManager);
    const auto* gameScene = dynamic_cast<const qCGameScene*>(scene);
    // Without a game scene or a game the last reference is kept.
    if (qIGame* game = gameScene ? gameScene->GetGame() : nullptr)
        m_v3Reference = game->GetGameCamera().m_v3Eye;
}

bool qCTkLodComputerCameraDistance::IsWithin(const qCTkLODSettings& level, const qCTkEntityCpntLod& cpnt) const
{
    return m_v3Reference.IsNear(EntityPosition(cpnt), level.GetDistance());
}

qCTkLodComputerGODistance::qCTkLodComputerGODistance(const qCTkLodComputerGODistance& other) : qITkLodComputer(other)
{
}

void qCTkLodComputerGODistance::SetManager(qCTkLodManagerGo* manager)
{
    // OnEnterScene and CreateComputer both call this before ResolveLinks, so the target pointer
    // has its owner by the time it is resolved.
    qITkLodComputer::SetManager(manager);
    m_oTarget.SetOwner(manager);
}

void qCTkLodComputerGODistance::ResolveLinks()
{
    // The result is dropped: the call is made to resolve the pointer, which UpdateReference then
    // reads through GetTarget.
    m_oTarget.Get(GoPtrReason_Other);
}

void qCTkLodComputerGODistance::OnSceneChanged()
{
    m_oTarget._Reresolve();
}

void qCTkLodComputerGODistance::UnresolveLinks()
{
    m_oTarget.Unresolve();
}

void qCTkLodComputerGODistance::UpdateReference()
{
    // While the target is unresolved, distances are still measured from its last known position.
    if (const qCGameObject* target = m_oTarget.GetTarget())
        m_v3Reference = target->GetWorldPosition();
}

bool qCTkLodComputerGODistance::IsWithin(const qCTkLODSettings& level, const qCTkEntityCpntLod& cpnt) const
{
    return m_v3Reference.IsNear(EntityPosition(cpnt), level.GetDistance());
}

void qCTkLodComputerCharacterDistance::SetCharacterSource(CharacterSource source)
{
    g_pCharacterSource = source;
}

bool qCTkLodComputerCharacterDistance::HasCharacter(qCVec3* position, f32* margin) const
{
    qCVec3 p(0.0f, 0.0f, 0.0f);
    f32 m = 0.0f;
    // The source fills locals, so the caller's variables are written only on success. Either
    // output may be null when the caller just wants to know whether there is a character.
    if (!g_pCharacterSource || !g_pCharacterSource(SceneOf(m_pManager), p, m))
        return false;
    if (position)
        *position = p;
    if (margin)
        *margin = m;
    return true;
}

void qCTkLodComputerCharacterDistance::UpdateReference()
{
    qCVec3 position;
    f32 margin = 0.0f;
    if (HasCharacter(&position, &margin))
    {
        m_fMargin = margin;
        m_v3Reference = position;
    }
    else
        m_fMargin = 0.0f;
}

void qCTkLodComputerCharacterDistance::ComputeLevel(qCTkEntityCpntLod& cpnt)
{
    // The source is asked again for each component, so a character that disappears after
    // UpdateReference is noticed at once.
    if (!HasCharacter(nullptr, nullptr))
    {
        cpnt.SetLevel(0);
        return;
    }
    qITkLodComputer::ComputeLevel(cpnt);
}

bool qCTkLodComputerCharacterDistance::IsWithin(const qCTkLODSettings& level, const qCTkEntityCpntLod& cpnt) const
{
    const f32 d = level.GetDistance();
    // The distance is tested before the margin is added: a level at 20 with a margin of 5 reaches
    // to 25, but one at 0 contains nothing, whatever the margin.
    return d > 0.0f && m_v3Reference.IsNear(EntityPosition(cpnt), d + m_fMargin);
}

// ---------------------------------------------------------------------------------------------
// Manager

qCTkLodManagerGo::~qCTkLodManagerGo()
{
    // Covers a manager deleted without leaving its scene; after OnExitScene the pointer is already
    // null and the call does nothing.
    DestroyComputer();
    qTkDeleteAll(m_vCategories);
}

bool qCTkLodManagerGo::Serialize(qISerializer& s)
{
    if (!qIImmaterialGo::Serialize(s) || !qTkSerializeOwnedVector(s, m_vCategories) ||
        !s.SerializeUInt(m_uComputerClassId, nullptr))
        return false;
    // Works on a copy so that the member still names the old computer, which has to be destroyed
    // if loading brings another.
    qITkLodComputer* computer = m_pComputer;
    if (!SerializeTypedReference(s, computer, nullptr))
        return false;
    // A release walk nulls a computer that the load's table owns and frees: drop it, never free it.
    if (s.IsReleasing())
    {
        if (!computer)
            m_pComputer = nullptr;
        return true;
    }
    // The comparison matters: destroying the computer when the pointer is unchanged would leave
    // the member pointing at freed memory. A newly loaded computer gets its manager in
    // OnEnterScene.
    if (!s.IsSaving() && computer != m_pComputer)
    {
        DestroyComputer();
        m_pComputer = computer;
    }
    return true;
}

qCTkLodSceneContext* qCTkLodManagerGo::GetLodContext() const
{
    return qCTkLodSceneContext::Find(GetScene());
}

void qCTkLodManagerGo::OnEnterScene()
{
    qIImmaterialGo::OnEnterScene();
    if (qCTkLodSceneContext* context = GetLodContext())
        context->AddManager(this);
    if (m_pComputer)
    {
        m_pComputer->SetManager(this);
        m_pComputer->ResolveLinks();
    }
}

void qCTkLodManagerGo::OnSceneChanged()
{
    qIImmaterialGo::OnSceneChanged();
    if (m_pComputer)
        m_pComputer->OnSceneChanged();
}

void qCTkLodManagerGo::OnExitScene()
{
    // Leaving the context first keeps Update from visiting this manager once its computer is gone.
    // After re-entering the scene, its categories are processed again only if it has been given a
    // new computer.
    if (qCTkLodSceneContext* context = GetLodContext())
        context->RemoveManager(this);
    DestroyComputer();
    qIImmaterialGo::OnExitScene();
}

void qCTkLodManagerGo::CreateComputer()
{
    if (m_uComputerClassId == 0)
        return;
    qIMetaClass* meta = FindMetaClassById(m_uComputerClassId, false);
    // The kind check is what makes the static cast below valid, as the id comes from data.
    if (!meta || !meta->IsKindOf(qITkLodComputer::GetStaticMetaClass()))
        return;
    auto* computer = static_cast<qITkLodComputer*>(meta->CreateInstance());
    if (!computer)
        return;
    // The old computer goes only once its replacement exists, so an early return above leaves the
    // current one in place.
    DestroyComputer();
    m_pComputer = computer;
    m_pComputer->SetManager(this);
    m_pComputer->ResolveLinks();
}

void qCTkLodManagerGo::DestroyComputer()
{
    if (!m_pComputer)
        return;
    // Links are released while the computer is still alive, then the instance is deleted through
    // its own meta class, the counterpart of CreateInstance.
    m_pComputer->UnresolveLinks();
    m_pComputer->GetMetaClass()->DeleteInstance(m_pComputer);
    m_pComputer = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Scene context

qCTkLodSceneContext::qCTkLodSceneContext()
{
    m_oUpdateStep.BindMember<&qCTkLodSceneContext::Step>(this);
    m_oUpdateStep.SetPriority(kStepPriority);
}

qCTkLodSceneContext* qCTkLodSceneContext::Find(const qIGameScene* scene)
{
    return FindSceneContextOfSameType<qCTkLodSceneContext>(scene);
}

void qCTkLodSceneContext::Attach(qIGameScene* scene)
{
    qIGameSceneContext::Attach(scene);
    if (scene)
        scene->GetScaledSteps().AddStep(&m_oUpdateStep);
}

void qCTkLodSceneContext::Detach(qIGameScene* scene)
{
    // The step is a member of this context and is bound to it, so the scheduler must let go of it
    // before the context goes away.
    if (scene)
        scene->GetScaledSteps().UnlinkStep(&m_oUpdateStep);
    qIGameSceneContext::Detach(scene);
}

bool qCTkLodSceneContext::IsGameStarted() const
{
    const auto* scene = dynamic_cast<const qCGameScene*>(GetScene());
    // A scene that is not a qCGameScene counts as not started.
    return scene && scene->IsStarted();
}

void qCTkLodSceneContext::Update()
{
    for (u32 i = 0; i < m_vManagers.GetCount(); ++i)
    {
        qCTkLodManagerGo* manager = m_vManagers[i];
        if (qITkLodComputer* computer = manager->GetComputer())
        {
            // Refreshed once per manager before its categories run, so they are all measured from
            // the same point.
            computer->UpdateReference();
            for (qCTkLODCategory* category : manager->m_vCategories)
                category->Process(*manager);
        }
        // Cleared even if there was no computer or the levels were forced, so a request lasts for
        // one update and is not saved up.
        manager->m_bForceFullUpdate = false;
    }
}

void qCTkLodSceneContext::ForceFullUpdate()
{
    // Sets flags only; the queues are walked in full at the next Update.
    for (qCTkLodManagerGo* manager : m_vManagers)
        manager->m_bForceFullUpdate = true;
}

qCTkLODCategory* qCTkLodSceneContext::FindCategory(u32 nameId) const
{
    // If several categories share a name, the first in manager order wins.
    for (qCTkLodManagerGo* manager : m_vManagers)
        for (qCTkLODCategory* category : manager->m_vCategories)
            if (category->m_oName.GetId() == nameId)
                return category;
    return nullptr;
}

void qCTkLodSceneContext::CollectCategoryNames(qCTVector<qCHashId>& out) const
{
    // Appends to what out already holds and keeps duplicate names.
    for (qCTkLodManagerGo* manager : m_vManagers)
        for (const qCTkLODCategory* category : manager->m_vCategories)
            out.Append(category->m_oName);
}

void qCTkLodSceneContext::RemoveManager(qCTkLodManagerGo* manager)
{
    for (u32 i = 0; i < m_vManagers.GetCount(); ++i)
        if (m_vManagers[i] == manager)
        {
            // Removes one entry and returns at once, since the removal changes the indices the
            // loop relies on.
            m_vManagers.RemoveAt(i);
            return;
        }
}
