/*
 * Runs a scene: it holds levels, their objects and the attached contexts, advances them frame by
 * frame and answers look-ups. Frame turns real time into scaled time and calls Update, which
 * applies a waiting master level and then runs the scaled steps, among them the object updates and
 * the queued calls. Levels and objects may leave while a frame runs, so the object list, the
 * update list, their sets and the update cursor have to be changed together. Contexts are deleted
 * by the scene; levels and objects are only referenced.
 */
#include "game_framework/GameScene.h"

#include "game_framework/GoDebugDrawParams.h"

#include "game_framework/CheckReport.h"
#include "game_framework/Game.h"
#include "game_framework/GameSave.h"
#include "kernel/files/File.h"
#include "serialisation/ObjectBinary.h"
#include "kernel/system/DateTime.h"
#include "kernel/system/Log.h"
#include "kernel/system/TimingScope.h"
#include "partitioning/Partitioning.h"
#include "meta/CollectionMetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaMethod.h"
#include "meta/Variant.h"
#include "meta/MetaRegistry.h"
#include "meta/Serializable.h"

#include <cstring>
#include <limits>

Q_META_CLASS_REGISTER(qIGameScene, qCNullClass, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qCGameScene, qIGameScene, MetaClassOption_NoCopy, &qCGameScene::_RegisterMembers)

// The vector of game-object pointers that Sc_FindAllGoContaining answers.
using qCGameObjectVectorMetaClass = qCTVectorMetaClass<qCTVector<qCGameObject*>>;
static const qSMetaRegistrationStub s_GameObjectVectorStub(qCGameObjectVectorMetaClass::s_pMetaClass,
                                                           &qCGameObjectVectorMetaClass::_CreateMetaClass);

namespace
{
constexpr u32 kSceneNameAttributeId = 0x01563FDDu;
constexpr u32 kGameObjectTypeId = 0x00001792u;
constexpr u32 kBasicFModEventGoTypeId = 8800u;
constexpr u32 kRvoTestSceneGoTypeId = 0x0CBBCC3Eu;

bool NameEquals(const qCTString<qChar>& name, const char* text)
{
    return name == qCTStringRef<qChar>(text ? text : "");
}
} // namespace

// ---------------------------------------------------------------------------------------------
// qIGameScene

qIGameScene::~qIGameScene()
{
    DeleteContexts();
}

// A context that is accepted belongs to the scene, which deletes it in DeleteContexts; a refused
// one stays with the caller. New contexts go to the front, so FindContext meets the latest first.
// Linking comes before Attach, so the context is already part of the scene when Attach runs.
void qIGameScene::AddContext(qIGameSceneContext* context)
{
    if (!context)
        return;
    if (context->GetScene() || context->IsLinked())
    {
        qLogWarn("Scene context '%s' is attached to a scene already: not added again",
                 context->GetMetaClass() ? context->GetMetaClass()->GetName().GetData() : "?");
        return;
    }
    m_oContexts.Prepend(context);
    context->Attach(this);
}

void qIGameScene::RemoveContext(qIGameSceneContext* context)
{
    if (!context || !m_oContexts.Contains(context))
        return;
    context->Detach(this);
    qCSceneContextList::Unlink(context);
}

qIGameSceneContext* qIGameScene::FindContext(const qISceneContextTester& tester) const
{
    for (qIGameSceneContext* context : m_oContexts)
        if (tester.Accept(context))
            return context;
    return nullptr;
}

void qIGameScene::DeleteContexts()
{
    // Takes the first entry afresh each round, so a Detach that removes other contexts does not
    // upset the walk.
    while (!m_oContexts.IsEmpty())
    {
        qIGameSceneContext* context = m_oContexts.GetFirst();
        RemoveContext(context);
        // A Detach that refused to let go must not keep the scene in a loop.
        qCSceneContextList::Unlink(context);
        delete context;
    }
}

// ---------------------------------------------------------------------------------------------
// qCGameScene

void qCGameScene::_RegisterMembers(qIMetaClass* meta)
{
    meta->SetLabel("Game scene"_qs);
    meta->SetFlags(MetaItem_Trait2, true);
    if (auto* name = RegisterMetaAttribute<qCGameScene, &qCGameScene::m_sSceneName>(meta, kSceneNameAttributeId,
                                                                                  "m_sSceneName"_qs))
        name->SetReadOnly(true);
    // Tools reach the scene's 3D world through it; a scene graph is never copied or stored.
    RegisterMetaAttribute<qCGameScene, &qCGameScene::m_oSceneGraph>(meta, 0x01563FDCu, "m_oSceneGraph"_qs);
    // Ids are drawn: level data calls the methods by name.
    RegisterMetaMethod<qCGameScene>(meta, 0, "Sc_FindObject"_qs, &qCGameScene::Sc_FindObject, {"Name"_qs});
    RegisterMetaMethod<qCGameScene>(meta, 0, "Sc_FindGo"_qs, &qCGameScene::Sc_FindGo, {"Name"_qs});
    RegisterMetaMethod<qCGameScene>(meta, 0, "Sc_FindNearestGoContaining"_qs,
                                    &qCGameScene::Sc_FindNearestGoContaining,
                                    {"SubName"_qs, "Position"_qs, "MaxRadius"_qs});
    RegisterMetaMethod<qCGameScene>(meta, 0, "Sc_FindAllGoContaining"_qs, &qCGameScene::Sc_FindAllGoContaining,
                                    {"SubName"_qs, "Position"_qs, "MaxRadius"_qs});
}

qCGameScene::qCGameScene(i32 sceneParameter) : m_iSceneParameter(sceneParameter)
{
    // The steps are members linked by address, which is why the destructor unlinks them. All four
    // hang on the scaled steps, so a paused scene holds them all.
    m_oObjectUpdateStep.SetPriority(kObjectUpdatePriority);
    m_oObjectUpdateStep.BindMember<&qCGameScene::_UpdateObjects>(this);
    m_oCallQueueStep.SetPriority(kCallQueuePriority);
    m_oCallQueueStep.BindMember<&qCGameScene::_RunCallQueue>(this);
    m_oScaledSteps.AddStep(&m_oObjectUpdateStep);
    m_oScaledSteps.AddStep(&m_oCallQueueStep);
    m_oScaledSteps.AddStep(&m_oSceneGraph);
    m_oGameCallStep.SetPriority(kDelayedGameCallPriority);
    m_oScaledSteps.AddStep(&m_oGameCallStep);
}

qCGameScene::~qCGameScene()
{
    // The loaded levels leave first: their objects may still reach for the contexts on the way out.
    m_oLevelSet.DestroyAllRecords();
    // RemoveLevel ignores a level whose scene is not this one, so such a level is unlinked
    // directly; otherwise GetLast would return it forever. Levels are prepended, so the one added
    // first leaves first.
    while (qCGameLevel* level = m_lLevels.GetLast())
    {
        if (level->GetScene() == this)
            RemoveLevel(level);
        else
            qCGameLevelList::Unlink(level);
    }
    // Contexts may reach into the scene while they detach: they go while it is whole.
    DeleteContexts();
    // The objects outlive the scene (their levels own them): they forget it.
    for (qIGameSceneObject* object : m_vpObjects)
        object->SetScene(nullptr);
    m_oScaledSteps.UnlinkStep(&m_oSceneGraph);
    m_oScaledSteps.UnlinkStep(&m_oObjectUpdateStep);
    m_oScaledSteps.UnlinkStep(&m_oCallQueueStep);
    m_oScaledSteps.UnlinkStep(&m_oGameCallStep);
    m_oFastForwardKey.Unregister();
    m_oPauseToggleKey.Unregister();
    m_oSingleStepKey.Unregister();
}

void qCGameScene::Check(u32 pass, qCCheckReport& report)
{
    if (m_pGame)
        m_pGame->CheckScene(this, pass, report);
    for (qCGameLevel* level : m_lLevels)
        level->Check(pass, report);
    ForEachContext([&](qIGameSceneContext* context) { context->Check(pass, report); });
}

bool qCGameScene::SaveState(const qCTStringRef<qChar>& path)
{
    // The scene is needed only for the capture, so the save is unbound before it is serialized.
    // The bytes are built in memory first, so a failed capture or serialization never touches the
    // file.
    qCGameSave save;
    save.Bind(this);
    const bool captured = save.Capture();
    save.Unbind();
    qCTVector<u8> bytes;
    if (!captured || !SaveObjectToBinaryBuffer(&save, bytes))
    {
        qLogError("%s: the scene's state could not be captured", qCTString<qChar>(path).CStr());
        return false;
    }
    if (!WriteBinaryFile(qCFilePath(path), bytes.GetData(), bytes.GetCount()))
    {
        qLogError("%s: the scene's state could not be written; the previous file is kept", qCTString<qChar>(path).CStr());
        return false;
    }
    return true;
}

void qCGameScene::SetPaused(bool paused)
{
    // Stored before the listeners run, so they read the new state from the scene. They are called
    // even when the value does not change.
    m_bPaused = paused;
    m_oPauseListeners.Invoke(paused);
}

// The word \"scene\" is matched first, so a level with that short id cannot be reached here. Other
// contexts are compared with the levels' short ids; a level without one is passed over, and the
// first match decides even when it holds no such object.
qCGameObject* qCGameScene::FindGoInContext(const qCTStringRef<qChar>& name, const qCTStringRef<qChar>& context)
{
    if (context == "scene"_qs)
        return AsGameObject(FindGo(name));
    qCTString<qChar> levelName;
    for (qCGameLevel* level : GetLevels())
        if (m_oLevelSet.GetLevelShortId(level, levelName) && levelName == context)
            return level->FindGo(name);
    return nullptr;
}

qSGoPtrContext qCGameScene::GetGoPtrContext(const qCTStringRef<qChar>& context)
{
    if (context == "scene"_qs)
        return qSGoPtrContext::OfScene(this);
    qCTString<qChar> levelName;
    for (qCGameLevel* level : GetLevels())
        if (m_oLevelSet.GetLevelShortId(level, levelName) && levelName == context)
            return qSGoPtrContext::OfLevel(level);
    return {};
}

void qCGameScene::ListLevelContexts(qIGoPtrOwnerContextLister& lister)
{
    qCTString<qChar> levelName;
    for (qCGameLevel* level : GetLevels())
        if (m_oLevelSet.GetLevelShortId(level, levelName))
            lister.OnContext(levelName);
}

qIGameSceneObject* qCGameScene::FindGo(const qCTStringRef<qChar>& name) const
{
    // Names may repeat; the object that stands first in the scene's list wins.
    for (qIGameSceneObject* object : m_vpObjects)
        if (object->GetName() == name)
            return object;
    return nullptr;
}

qIMetaClass* qCGameScene::GetPartitionerClass(bool octree) const
{
    return FindMetaClassByName(octree ? "qCBasicOctree" : "qCNullPartitioner", false);
}

bool qCGameScene::InstallScenePartitions()
{
    bool installed = true;
    // Partition 0 gets the null partitioner and partition 1 the octree. A missing class makes the
    // result false, but the other partition is still installed.
    for (u32 index = 0; index < 2; ++index)
    {
        qIMetaClass* meta = GetPartitionerClass(index == 1);
        if (!meta)
        {
            qLogError("%s: the scene graph's partition %u has no class; its 3D objects are not filed",
                      GetSceneName().CStr(), index);
            installed = false;
            continue;
        }
        installed &= m_oSceneGraph.InstallPartitioner(index, meta, GetSceneFloat());
    }
    return installed;
}

void qCGameScene::Frame(const qSTime& time, const bool flags[2])
{
    if (m_oPauseToggleKey.IsJustStroke())
        m_bDebugPaused = !m_bDebugPaused;

    f32 delta = time.m_fElapsed;
    // A held frame advances by nothing, or by kSingleStep, whatever the real elapsed time, when
    // the key or flags[1] asks for a step. flags[0] holds this frame only and leaves
    // m_bDebugPaused alone.
    if (m_bDebugPaused || flags[0])
        delta = (m_oSingleStepKey.IsJustStroke() || flags[1]) ? kSingleStep : 0.0f;
    delta *= m_fTimeScale;

    // Example with 0.02 s and a time scale of 1: the held key gives 0.12 s; without it, a pad
    // value of 0.5 gives 0.02 * 3.5 = 0.07 s, and a pad value of 0 changes nothing.
    if (m_bDebugSpeedEnabled)
    {
        // The pad's speed-up applies whenever fast forward does not: debug paused, or the key up.
        if (!m_bDebugPaused && m_oFastForwardKey.IsPressed())
            delta *= 6.0f;
        else if (m_uDebugSpeedPair != kNoDebugSpeedPair)
            delta *= GetCurrentPadState().GetPairSecond(m_uDebugSpeedPair) * 5.0f + 1.0f;
        // A frame without elapsed time has no ratio, so 1 is used and the division avoided. 0.12 s
        // out of 0.02 s gives 6.
        m_fEffectiveTimeRatio = time.m_fElapsed > 0.0f ? delta / time.m_fElapsed : 1.0f;
    }

    m_oUnscaledTime = time;
    // These steps get the real time and run before Update, so they go on while the scene is paused
    // or held.
    m_oUnscaledSteps.Update(m_oUnscaledTime);

    qSTime scaled;
    scaled.m_fElapsed = delta;
    scaled.m_fTotal = time.m_fTotal;
    Update(scaled);
}

void qCGameScene::DebugDraw(qCImRenderer& renderer)
{
    const qSGoDebugDrawParams drawContext;
    ForEachContext([&](qIGameSceneContext* context) { context->DebugDraw(&renderer, drawContext); });
    // By index: drawing never changes the object list, but a copy of the count keeps it bounded.
    const u32 count = m_vpObjects.GetCount();
    for (u32 i = 0; i < count && i < m_vpObjects.GetCount(); ++i)
        if (m_vpObjects[i])
            m_vpObjects[i]->DrawDebug(renderer);
}

void qCGameScene::Update(const qSTime& time)
{
    // Done ahead of the pause test, so a requested level change also goes through in a paused or
    // frozen scene.
    ApplyMasterLevelRequest();
    if (m_bPaused || m_bFrozen)
        return;
    // Paused or frozen time is not added, so the total shows no gap when the scene resumes. A
    // debug pause differs: Frame passes zero elapsed time, so the steps still run while the clock
    // stands still. The incoming total is not used.
    m_oSceneTime.m_fElapsed = time.m_fElapsed;
    m_oSceneTime.m_fTotal += time.m_fElapsed;
    m_oScaledSteps.Update(m_oSceneTime);
}

void qCGameScene::StartGame()
{
    // Set before any callback, so a level added from OnSceneStart is started by AddLevel as in a
    // running scene. The loops below reach its objects again, which the update set tolerates.
    m_bStarted = true;
    m_fTimeScale = 1.0f;
    m_oSceneTime = qSTime();
    m_oUnscaledTime = qSTime();
    m_oFastForwardKey.Activate();
    m_oPauseToggleKey.Activate();
    m_oSingleStepKey.Activate();
    ForEachContext([](qIGameSceneContext* context) { context->OnSceneStart(); });
    // Every level is reset before any level starts, so an OnGameStart that reaches into another
    // level finds it already reset.
    for (qCGameLevel* level : m_lLevels)
        ResetGameObjects(SceneObjectsOf(level));
    for (qCGameLevel* level : m_lLevels)
        StartGameObjects(SceneObjectsOf(level));
    ForEachContext([](qIGameSceneContext* context) { context->OnSceneStarted(); });
}

void qCGameScene::StopGame()
{
    // Goes through SetPaused so that the pause listeners hear that the pause is over.
    if (m_bPaused)
        SetPaused(false);
    m_bDebugPaused = false;
    m_oCallQueue.Clear();
    ForEachContext([](qIGameSceneContext* context) { context->OnSceneStop(); });
    // Cleared before the objects stop: an object added from an OnGameStop is then not started, and
    // one removed there is not stopped a second time.
    m_bStarted = false;
    for (qCGameLevel* level : m_lLevels)
        StopGameObjects(SceneObjectsOf(level));
    // Emptied after the objects have stopped, so delayed calls they left behind while stopping are
    // dropped too. Resets wait until every level has stopped.
    m_oGameCallStep.Clear();
    for (qCGameLevel* level : m_lLevels)
        ResetGameObjects(SceneObjectsOf(level));
    ForEachContext([](qIGameSceneContext* context) { context->OnSceneStopped(); });
    m_oFastForwardKey.Unregister();
    m_oPauseToggleKey.Unregister();
    m_oSingleStepKey.Unregister();
}

void qCGameScene::TimedStartGame()
{
    const qCTimingScope scope("Game scene start ", MicrosecondsNow());
    StartGame();
    scope.Close(MicrosecondsNow() - scope.GetStart());
}

void qCGameScene::TimedStopGame()
{
    const qCTimingScope scope("Game scene stop ", MicrosecondsNow());
    StopGame();
    scope.Close(MicrosecondsNow() - scope.GetStart());
}

void qCGameScene::ResetGameObjects(const Objects& objects)
{
    for (u32 i = 0; i < objects.GetCount(); ++i)
        objects[i]->OnGameReset();
}

void qCGameScene::StartGameObjects(const Objects& objects)
{
    // The whole group is started before anyone joins the update list, so the answer of
    // HasGameUpdate may depend on what OnGameStart did.
    for (u32 i = 0; i < objects.GetCount(); ++i)
        objects[i]->OnGameStart();
    for (u32 i = 0; i < objects.GetCount(); ++i)
    {
        qIGameSceneObject* object = objects[i];
        // An object started twice is updated once per frame all the same.
        if (object->HasGameUpdate() && m_oUpdateSet.insert(object).second)
            m_vpUpdateList.Append(object);
    }
}

void qCGameScene::StopGameObjects(const Objects& objects)
{
    // Off the update list first, so an update pass in progress no longer reaches an object that
    // has been stopped.
    LeaveUpdateList(objects);
    for (u32 i = 0; i < objects.GetCount(); ++i)
        objects[i]->OnGameStop();
}

namespace
{
// Drops from list the objects that are no longer in members, keeping the others' order; answers how
// many of those dropped stood at or before index at.
u32 DropLeavers(qCGameScene::Objects& list, const std::unordered_set<const qIGameSceneObject*>& members, i32 at)
{
    // For [A, B, C, D] with members A and D and at 2, the list becomes [A, D] and the answer is 2,
    // for B and C. An at of -1 counts nothing. Survivors move forward in place, so one pass is
    // enough however many leave.
    u32 kept = 0;
    u32 before = 0;
    const u32 count = list.GetCount();
    for (u32 i = 0; i < count; ++i)
    {
        qIGameSceneObject* object = list[i];
        if (members.count(object))
            list[kept++] = object;
        else if (i32(i) <= at)
            ++before;
    }
    list.Shrink(kept);
    return before;
}
} // namespace

void qCGameScene::LeaveUpdateList(const Objects& objects)
{
    // The set and the update list hold the same objects: the set answers membership, the list
    // keeps the order. The set is changed first because DropLeavers keeps whatever it still holds.
    bool left = false;
    for (qIGameSceneObject* object : objects)
        left |= m_oUpdateSet.erase(object) != 0;
    if (!left)
        return;
    const u32 before = DropLeavers(m_vpUpdateList, m_oUpdateSet, m_iUpdateCursor);
    // If C at index 2 of [A, B, C, D] is being updated when B and C leave, the cursor goes from 2
    // to 0, and the loop's increment gives 1, where D now stands. Without the shift D would miss
    // its update.
    if (m_iUpdateCursor >= 0)
        m_iUpdateCursor -= i32(before);
}

void qCGameScene::LeaveUpdateList(qIGameSceneObject* object)
{
    u32 index = 0;
    if (!m_oUpdateSet.erase(object) || !m_vpUpdateList.IndexOf(object, index))
        return;
    m_vpUpdateList.RemoveAt(index);
    // The same correction for one object: if the one at index 0 leaves during its own update, the
    // cursor becomes -1 and the loop's increment brings it to 0, the next object.
    if (m_iUpdateCursor >= 0 && i32(index) <= m_iUpdateCursor)
        --m_iUpdateCursor;
}

void qCGameScene::_UpdateObjects(const qSTime& time)
{
    // The cursor is a member so that both LeaveUpdateList methods can move it during the pass. The
    // count is read afresh each round, so an object appended meanwhile is updated in the same
    // pass. Outside a pass the cursor is -1.
    for (m_iUpdateCursor = 0; u32(m_iUpdateCursor) < m_vpUpdateList.GetCount(); ++m_iUpdateCursor)
        m_vpUpdateList[u32(m_iUpdateCursor)]->GameUpdate(time);
    m_iUpdateCursor = -1;
}

void qCGameScene::_RunCallQueue(const qSTime&)
{
    m_oCallQueue.Flush();
}

bool qCGameScene::IsLevelInScene(const qCGameLevel* level)
{
    return level && level->GetScene() != nullptr;
}

qCGameScene::Objects qCGameScene::SceneObjectsOf(const qCGameLevel* level)
{
    // Builds a list of its own, so callers can run callbacks over it while the level's object list
    // changes.
    Objects objects;
    for (qCGameObject* object : level->GetGameObjects())
        if (qIGameSceneObject* sceneObject = AsSceneObject(object))
            objects.Append(sceneObject);
    return objects;
}

void qCGameScene::AddLevel(qCGameLevel* level, bool notify)
{
    if (!level)
        return;
    if (level->GetScene())
    {
        qLogWarn("A level is in a scene already: not added again");
        return;
    }
    ++m_iLevelChangeDepth;
    level->SetScene(this);
    m_lLevels.Prepend(level);
    const Objects objects = SceneObjectsOf(level);
    // Every object knows the scene and can be found in it before the first OnEnterScene runs. The
    // set keeps an object that was already added on its own from being listed twice.
    for (qIGameSceneObject* object : objects)
    {
        object->SetScene(this);
        if (m_oObjectSet.insert(object).second)
        {
            m_vpObjects.Append(object);
            ++m_uObjectsRevision;
        }
    }
    level->SetOwner(m_pGame);
    // Multi objects enter first: the others may look for them as they enter.
    for (qIGameSceneObject* object : objects)
        if (object->GetTypeId() == kMultiGameObjectTypeId)
            object->OnEnterScene();
    for (qIGameSceneObject* object : objects)
        if (object->GetTypeId() != kMultiGameObjectTypeId)
            object->OnEnterScene();
    // Counted down here, so the scene-changed calls and the game start below run outside the level
    // change.
    --m_iLevelChangeDepth;
    if (notify)
        NotifySceneChanged();
    if (m_bStarted)
        StartGameObjects(objects);
    m_oSceneGraph.MarkAllNodesDirty();
}

void qCGameScene::RemoveLevel(qCGameLevel* level)
{
    if (!level || level->GetScene() != this)
        return;
    ++m_iLevelChangeDepth;
    // Unlinked first, so a walk over the levels from one of the callbacks below does not meet it.
    // Its objects still know the scene until the second loop.
    qCGameLevelList::Unlink(level);
    const Objects objects = SceneObjectsOf(level);
    if (m_bStarted)
        StopGameObjects(objects);
    for (qIGameSceneObject* object : objects)
    {
        object->OnExitScene();
        object->GetExitListeners().Invoke(object);
    }
    bool left = false;
    // A separate loop, so that all exits are done before any object loses its scene and an exit
    // handler can still look up its neighbours. Calls queued for the leaving objects go with them.
    for (qIGameSceneObject* object : objects)
    {
        m_oCallQueue.RemoveTarget(object);
        left |= m_oObjectSet.erase(object) != 0;
        object->SetScene(nullptr);
    }
    LeaveUpdateList(objects);
    if (left)
    {
        DropLeavers(m_vpObjects, m_oObjectSet, -1);
        ++m_uObjectsRevision;
    }
    level->SetScene(nullptr);
    m_oSceneGraph.MarkAllNodesDirty();
    --m_iLevelChangeDepth;
}

void qCGameScene::RemoveAndClearLevel(qCGameLevel* level)
{
    if (!level)
        return;
    // Removed before it is cleared, so the objects get their stop and exit calls while the level
    // still holds them.
    RemoveLevel(level);
    level->Clear();
}

void qCGameScene::RequestMasterLevel(const qSResourcePath& path)
{
    // The path is only recorded here; the levels change at the next Update. Asking again for the
    // waiting path does nothing, and a different path replaces it, so the last request before
    // Update is the one loaded.
    if (path == m_oRequestedMasterLevel)
        return;
    m_oRequestedMasterLevel = path;
    NotifyMasterLevelRequested(m_oRequestedMasterLevel);
}

void qCGameScene::UnloadMasterLevel()
{
    m_oLevelSet.UnloadLevel(m_oMasterLevel);
    // Cleared after the unload, which needs the path; UpdateEmpty then refreshes the empty state
    // that ApplyMasterLevelRequest tests.
    m_oMasterLevel.Clear();
    m_oMasterLevel.UpdateEmpty();
}

void qCGameScene::NotifyMasterLevelRequested(const qSResourcePath& path)
{
    m_oMasterLevelRequested.Invoke(&path);
}

void qCGameScene::ApplyMasterLevelRequest()
{
    if (m_oRequestedMasterLevel.IsEmpty())
        return;
    // Taken first: a listener may ask for the next master level.
    const qSResourcePath requested = m_oRequestedMasterLevel;
    m_oRequestedMasterLevel.Clear();
    m_oRequestedMasterLevel.UpdateEmpty();
    if (requested != m_oMasterLevel)
    {
        // With [H, M] loaded, M the master and N requested, the new set is [H, N]. An N that is
        // loaded already is not added twice, and without a master every loaded level stays.
        qCSceneLevelSet::Paths set;
        for (const qSResourcePath& path : m_oLevelSet.GetLoadedPaths())
            if (m_oMasterLevel.IsEmpty() || path != m_oMasterLevel)
                set.Append(path);
        if (!set.Contains(requested))
            set.Append(requested);
        if (!m_oLevelSet.SetRequestedLevels(set, m_bPurgeOnLevelChange))
            qLogError("Master level %s/%s: the level set could not be loaded whole", requested.m_sFolder.CStr(),
                      requested.m_sName.CStr());
    }
    // Reached also when the requested level already is the master, so the listeners hear of each
    // applied request. While they run, m_oMasterLevel still names the previous one.
    m_oMasterLevelChanged.Invoke(&requested);
    m_oMasterLevel = requested;
}

void qCGameScene::AddGameObject(qIGameSceneObject* object)
{
    if (!object)
        return;
    if (!m_oObjectSet.insert(object).second)
    {
        qLogWarn("Game object '%s' is in the scene already: not added again", object->GetName().GetData());
        return;
    }
    object->SetScene(this);
    m_vpObjects.Append(object);
    ++m_uObjectsRevision;
    // An object whose level is in no scene is listed and, in a running scene, started without
    // OnEnterScene.
    if (IsLevelInScene(object->GetLevel()))
        object->OnEnterScene();
    if (m_bStarted)
    {
        Objects alone;
        alone.Append(object);
        StartGameObjects(alone);
    }
}

void qCGameScene::RemoveGameObject(qIGameSceneObject* object)
{
    if (!object || !m_oObjectSet.count(object))
        return;
    // The object is stopped and reset while it still belongs to the scene, then told to exit, and
    // only then taken off the queue and the lists. It is not deleted.
    if (m_bStarted)
    {
        Objects alone;
        alone.Append(object);
        StopGameObjects(alone);
        ResetGameObjects(alone);
    }
    if (IsLevelInScene(object->GetLevel()))
    {
        object->OnExitScene();
        object->GetExitListeners().Invoke(object);
    }
    m_oCallQueue.RemoveTarget(object);
    LeaveUpdateList(object);
    m_oObjectSet.erase(object);
    m_vpObjects.Remove(object);
    ++m_uObjectsRevision;
    object->SetScene(nullptr);
}

// Takes the object out of the scene's records without the stop, reset, exit and listener calls of
// RemoveGameObject. The object must still be alive, as SetScene is called on it.
void qCGameScene::DropGameObject(qIGameSceneObject* object)
{
    if (!object || !m_oObjectSet.erase(object))
        return;
    m_oCallQueue.RemoveTarget(object);
    LeaveUpdateList(object);
    m_vpObjects.Remove(object);
    ++m_uObjectsRevision;
    object->SetScene(nullptr);
}

void qCGameScene::NotifySceneChanged()
{
    // Goes by the levels, not by the object list, so an object whose level is not among them is
    // not told.
    for (qCGameLevel* level : m_lLevels)
        NotifySceneChangedObjects(SceneObjectsOf(level));
}

void qCGameScene::NotifySceneChangedObjects(const Objects& objects)
{
    for (u32 i = 0; i < objects.GetCount(); ++i)
        if (objects[i]->WantsSceneChanged())
            objects[i]->OnSceneChanged();
}

void qCGameScene::AddNamedObject(const char* name, const qCTypedPtr& value)
{
    // Names and pointers sit in two vectors at the same index, so both must grow and shrink
    // together. A name may be given twice; FindNamedObject then answers the earlier entry.
    m_vsNamedObjectNames.Append(qCTString<qChar>(name ? name : ""));
    m_vNamedObjects.Append(value);
}

void qCGameScene::RemoveNamedObject(const void* object)
{
    // Removes only the first entry of the object; one registered under two names needs two calls.
    for (u32 i = 0; i < m_vNamedObjects.GetCount(); ++i)
    {
        if (m_vNamedObjects[i].m_pObject == object)
        {
            m_vNamedObjects.RemoveAt(i);
            m_vsNamedObjectNames.RemoveAt(i);
            return;
        }
    }
}

qCTypedPtr qCGameScene::FindNamedObject(const char* name) const
{
    if (!name)
        return qCTypedPtr();
    for (u32 i = 0; i < m_vsNamedObjectNames.GetCount(); ++i)
        if (NameEquals(m_vsNamedObjectNames[i], name))
            return m_vNamedObjects[i];
    return qCTypedPtr();
}

qIGameSceneObject* qCGameScene::FindBasicFModEventGo(const qCTStringRef<qChar>& name) const
{
    for (qIGameSceneObject* object : m_vpObjects)
        if (object->GetTypeId() == kBasicFModEventGoTypeId && object->GetName() == name)
            return object;
    return nullptr;
}

qIGameSceneObject* qCGameScene::FindGoByTester(const ObjectTester& tester) const
{
    for (qIGameSceneObject* object : m_vpObjects)
        if (tester.Accept(object))
            return object;
    return nullptr;
}

qIGameSceneObject* qCGameScene::FindRvoTestSceneGo() const
{
    for (qIGameSceneObject* object : m_vpObjects)
        if (object->GetTypeId() == kRvoTestSceneGoTypeId)
            return object;
    return nullptr;
}

qCGameObject* qCGameScene::Sc_FindGo(const char* name) const
{
    return AsGameObject(FindGo(qCTStringRef<qChar>(name ? name : "")));
}

qCTVector<qCGameObject*> qCGameScene::Sc_FindAllGoContaining(const char* subName, qCTypedPtr position,
                                                             f32 maxRadius) const
{
    qCTVector<qCGameObject*> found;
    for (qIGameSceneObject* object : FindAllGoContaining(subName, position, maxRadius))
        if (qCGameObject* gameObject = AsGameObject(object))
            found.Append(gameObject);
    return found;
}

bool qCGameScene::GetLookUpPosition(const qCTypedPtr& position, qCVec3& out)
{
    // A position is either a qCVec3, known by its exact class name, or an object whose class is a
    // kind of game object. out is written only on success.
    if (!position.m_pObject || !position.m_pMetaClass)
        return false;
    if (position.m_pMetaClass->GetName() == "qCVec3"_qs)
    {
        out = *static_cast<const qCVec3*>(position.m_pObject);
        return true;
    }
    // Reflected objects begin with their reflected base: the pointer is a qIBase.
    const qIMetaClass* gameObjectClass = FindMetaClassById(kGameObjectTypeId, false);
    if (!gameObjectClass || !position.m_pMetaClass->IsKindOf(gameObjectClass))
        return false;
    // The untyped pointer has to be read back as qIBase first; the dynamic_cast then finds the
    // scene-object part, which may lie at another address.
    const auto* object = dynamic_cast<const qIGameSceneObject*>(static_cast<const qIBase*>(position.m_pObject));
    if (!object)
        return false;
    out = object->GetWorldPosition();
    return true;
}

qIGameSceneObject* qCGameScene::FindNearestGoContaining(const char* subName, qCTypedPtr position,
                                                           f32 maxRadius) const
{
    qCVec3 from;
    if (!GetLookUpPosition(position, from))
        return nullptr;
    const qCTStringRef<qChar> part(subName ? subName : "");
    qIGameSceneObject* best = nullptr;
    f32 bestDistance = std::numeric_limits<f32>::infinity();
    for (qIGameSceneObject* object : m_vpObjects)
    {
        if (object->GetName().IndexOf(part) < 0)
            continue;
        const f32 distance = from.GetDistance(object->GetWorldPosition());
        // Both comparisons include equality, so a tie goes to the later object: distances 5, 3, 3
        // with a radius of 4 answer the third. An object that passes itself as the position can be
        // its own nearest match.
        if (distance <= maxRadius && distance <= bestDistance)
        {
            best = object;
            bestDistance = distance;
        }
    }
    return best;
}

qCGameScene::Objects qCGameScene::FindAllGoContaining(const char* subName, qCTypedPtr position,
                                                         f32 maxRadius) const
{
    Objects found;
    qCVec3 from;
    if (!GetLookUpPosition(position, from))
        return found;
    const qCTStringRef<qChar> part(subName ? subName : "");
    // The radius is inclusive here too, and the results keep the order of the scene's list instead
    // of being sorted by distance.
    for (qIGameSceneObject* object : m_vpObjects)
        if (object->GetName().IndexOf(part) >= 0 && from.GetDistance(object->GetWorldPosition()) <= maxRadius)
            found.Append(object);
    return found;
}

qCSceneGraph* FindSceneGraph(qIGameScene* scene)
{
    // A null scene and one of another class both give null, since dynamic_cast answers null for
    // either.
    auto* gameScene = dynamic_cast<qCGameScene*>(scene);
    return gameScene ? &gameScene->GetSceneGraph() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// The set of loaded levels

void qCGameScene::AddLoadedLevelKey(const qSLevelKey& key)
{
    // Keeps the keys unique, and the listeners are told only when the set really grows.
    if (HasLoadedLevelKey(key))
        return;
    m_vLoadedLevelKeys.Append(key);
    m_oLevelSetChanged.Invoke();
}

void qCGameScene::RemoveLoadedLevelKey(const qSLevelKey& key)
{
    for (u32 i = 0; i < m_vLoadedLevelKeys.GetCount(); ++i)
        if (m_vLoadedLevelKeys[i] == key)
        {
            // Keys are unique, so the first match is the only one. The listeners run after it is
            // gone, and an unknown key calls nobody.
            m_vLoadedLevelKeys.RemoveAt(i);
            m_oLevelSetChanged.Invoke();
            return;
        }
}

bool qCGameScene::HasLoadedLevelKey(const qSLevelKey& key) const
{
    for (const qSLevelKey& loaded : m_vLoadedLevelKeys)
        if (loaded == key)
            return true;
    return false;
}
