/*
 * Takes a snapshot of a bound scene, the path of its last loaded level plus its object states, and
 * writes, reads and applies it. Saving runs Capture first and then serializes; loading only fills
 * the object, and Restore puts the content into the scene as a separate step. The scene given to
 * Bind is not owned, so Unbind has to come before that scene goes away.
 */
#include "game_framework/GameSave.h"

#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "game_framework/SceneLevelSet.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "resources/ResourceMaintenance.h"
#include "serialisation/ObjectBinary.h"
#include "serialisation/Stream.h"

Q_META_CLASS_REGISTER(qCGameSave, qISerializable, MetaClassOption_NoCopy, &qCGameSave::_RegisterMembers)

void qCGameSave::_RegisterMembers(qIMetaClass* meta)
{
    meta->SetLabel("Game save"_qs);
}

qCGameSave::~qCGameSave()
{
    Unbind();
}

void qCGameSave::Clear()
{
    m_oStateSave.Clear();
    m_vLevelPaths.Clear();
}

bool qCGameSave::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s) || !s.SerializeObject(m_oStateSave, nullptr))
        return false;
    const bool reading = !s.IsSaving() && !s.IsReleasing();
    return SerializeVectorWith(s, m_vLevelPaths, [reading](qISerializer& ser, qSResourcePath& path, const char*) {
        if (!ser.SerializeString(path.m_sFolder, nullptr) || !ser.SerializeString(path.m_sName, nullptr))
            return false;
        if (!reading)
            return true;
        // Saves are user files: a level path may not climb out of the resource folders.
        if (HasDotDotComponent(path.m_sFolder) || HasDotDotComponent(path.m_sName))
        {
            ser.ReportError("the saved level path %s\\%s leaves the resource folders", path.m_sFolder.CStr(),
                            path.m_sName.CStr());
            return false;
        }
        // The two strings were written directly, so the path's own empty state is brought up to
        // date; Restore relies on IsEmpty to refuse a save without a level.
        path.UpdateEmpty();
        return true;
    });
}

bool qCGameSave::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    // The old class is read as the game save only where the file records it below the game save.
    u32 index = 0;
    // The class table is searched only for a record with the legacy id and a serializer; anything
    // else gives null and is left to the base class.
    const qSClassTableEntry* entry =
        record.m_uFileId == kLegacyTypeId && record.m_pSerializer
            ? record.m_pSerializer->FindClassEntry(record.m_uFileId, index)
            : nullptr;
    if (entry && entry->m_uParentId == kTypeId)
    {
        record.m_uFileId = kTypeId;
        record.m_sFileName.Assign("qCGameSave"_qs);
        return true;
    }
    return qISerializable::UpgradeClassInfo(record);
}

void qCGameSave::Bind(qCGameScene* scene)
{
    m_pScene = scene;
    m_pLevelSet = scene ? &scene->GetLevelSet() : nullptr;
    m_oStateSave.AttachScene(scene);
}

void qCGameSave::Unbind()
{
    m_oStateSave.DetachScene();
    m_pScene = nullptr;
    m_pLevelSet = nullptr;
}

bool qCGameSave::Capture()
{
    if (!m_pScene || !m_pLevelSet)
    {
        qLogWarn("Game save: no scene to capture");
        return false;
    }
    const qCSceneLevelSet::Paths& loaded = m_pLevelSet->GetLoadedPaths();
    if (loaded.IsEmpty())
    {
        qLogWarn("Game save: the scene has no loaded level to capture");
        return false;
    }
    // Cleared only after both checks, so a failed capture keeps the earlier content. From here on
    // the list holds exactly one path, the one Restore reads at index 0.
    m_vLevelPaths.Clear();
    m_vLevelPaths.Append(*loaded.Last());
    m_oStateSave.UpdateEntries();
    m_oStateSave.StoreStates(qCTStringRef<qChar>());
    return true;
}

// Relies on the checks in Restore: a bound scene, a saved path at index 0 and at least one loaded
// level.
bool qCGameSave::ReloadLevels()
{
    const bool started = m_pScene->IsStarted();
    if (started)
        m_pScene->TimedStopGame();
    const qSResourcePath& saved = m_vLevelPaths[0];
    m_pScene->NotifyMasterLevelRequested(saved);
    // The list is taken before UnloadAll, and only its last path is exchanged: with [A, B] loaded
    // and S saved, [A, S] is requested.
    qCSceneLevelSet::Paths levels = m_pLevelSet->GetLoadedPaths();
    *levels.Last() = saved;
    m_pLevelSet->UnloadAll();
    DeleteAllUnusedResources(true);
    if (!m_pLevelSet->SetRequestedLevels(levels, false))
    {
        qLogError("Game save: the saved level %s\\%s could not be loaded; no state restored",
                  saved.m_sFolder.CStr(), saved.m_sName.CStr());
        return false;
    }
    if (started)
        m_pScene->TimedStartGame();
    return true;
}

bool qCGameSave::Restore(bool reloadLevels)
{
    if (!m_pScene || !m_pLevelSet)
    {
        qLogWarn("Game save: no scene to restore into");
        return false;
    }
    if (reloadLevels)
    {
        if (m_vLevelPaths.IsEmpty() || m_vLevelPaths[0].IsEmpty())
        {
            qLogWarn("Game save: no saved level to reload");
            return false;
        }
        if (m_pLevelSet->GetLoadedPaths().IsEmpty())
        {
            qLogWarn("Game save: the scene has no loaded level to replace by the saved one");
            return false;
        }
        if (!ReloadLevels())
            return false;
    }
    // Applied after the restart in ReloadLevels, because StartGame resets the objects of the
    // levels and could wipe states put back earlier.
    m_oStateSave.ApplyStates(qCTStringRef<qChar>());
    m_pScene->OnStatesRestored();
    m_pScene->GetSceneGraph().MarkAllNodesDirty();
    return true;
}

void qCGameSave::CaptureNamedState(const qCGameLevel* level, const qCTStringRef<qChar>& name)
{
    // The level only decides whether anything is recorded; the two calls below work on the whole
    // state save, not on this level alone.
    if (!level || level->GetGameObjects().IsEmpty() || name.IsEmpty())
        return;
    m_oStateSave.UpdateEntries();
    m_oStateSave.StoreStates(name);
}

void qCGameSave::RestoreNamedState(const qCGameLevel*, const qCTStringRef<qChar>& name)
{
    if (!name.IsEmpty())
        m_oStateSave.ApplyStates(name);
}

void qCGameSave::CheckState(qCCheckReport& report)
{
    m_oStateSave.Check(report);
}

bool qCGameSave::LoadFromFile(const qCTString<qChar>& path)
{
    Clear();
    if (LoadObjectFromFile(this, path, path.EndsWithNoCase(".ob"_qs)))
        return true;
    Clear();
    qLogError("%s: the game save cannot be read", path.CStr());
    return false;
}

bool qCGameSave::LoadFromStream(qIReadBinaryStream& stream)
{
    Clear();
    stream.Rewind();
    qCBinaryLoader loader;
    if (loader.Open(stream) && loader.SerializeRoot(this, "Object"))
        return true;
    Clear();
    // Held in a local so that the text CStr points to lives until the message is logged.
    const qCTString<qChar> name = stream.GetName();
    qLogError("%s: the game save cannot be read", name.IsEmpty() ? "<stream>" : name.CStr());
    return false;
}

bool qCGameSave::SaveToFile(const qCTString<qChar>& path)
{
    if (!Capture())
    {
        qLogError("%s: the game save is not written: nothing was captured", path.CStr());
        return false;
    }
    // LoadFromFile picks the binary reader by the \".ob\" ending, so a path meant to be loaded
    // back needs that ending.
    if (SaveObjectToFile(this, path, true))
        return true;
    qLogError("%s: the game save cannot be written", path.CStr());
    return false;
}

qCGameSave& GetGlobalGameSave()
{
    // Built at the first call and shared by all callers until the program ends.
    static qCGameSave s_GameSave;
    return s_GameSave;
}
