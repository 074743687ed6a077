// The game save: what a save file of the engine holds, the state save of a scene together with the
// level that was current when it was taken. Capture reads a running scene; Restore can first bring
// the scene back to the saved level (unloading and reloading the levels), then puts the saved
// object states back. The caller binds the game save to a scene around either (Bind, Unbind).
#pragma once

#include "game_framework/StateSave.h"
#include "kernel/containers/Vector.h"
#include "resources/ResourceRef.h"

class qCCheckReport;
class qCGameLevel;
class qCGameScene;
class qCSceneLevelSet;
class qIReadBinaryStream;

class qCGameSave : public qISerializable
{
    Q_META_CLASS(qCGameSave, 0x0BDE06E7u)

public:
    // The class id files of an older version recorded for the game save.
    static constexpr u32 kLegacyTypeId = 0x06B371D9u;

    qCGameSave() = default;
    qCGameSave(const qCGameSave&) = delete;
    qCGameSave& operator=(const qCGameSave&) = delete;
    ~qCGameSave() override;

    // The state save (embedded), then the level paths (folder and name of each).
    bool Serialize(qISerializer& s) override;
    // A record of the old id is read as this class.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;

    // Stores the scene and its level set and attaches the state save to the scene.
    void Bind(qCGameScene* scene);
    void Unbind();

    // The last loaded level and the states of the scene's stores; false (nothing changed) without
    // a bound scene or a loaded level.
    virtual bool Capture();
    // With reloadLevels, the scene is brought back to the saved level first (the game stopped and
    // restarted around it); then the saved states are applied. False, with nothing done, without a
    // bound scene or a saved level path; false, with no state applied, when the levels cannot be
    // loaded (reported).
    virtual bool Restore(bool reloadLevels);

    // The states of one context only: with a level holding objects and a name, the entries are
    // refreshed from the bound scene and the mono-state entries record the objects of the named
    // context (the multi-state entries record their store whatever the name). Nothing for an
    // empty name or a level without objects.
    void CaptureNamedState(const qCGameLevel* level, const qCTStringRef<qChar>& name);
    // The recorded states of the named context back to its objects; nothing for an empty name.
    void RestoreNamedState(const qCGameLevel* unused, const qCTStringRef<qChar>& name);
    // The state save's entries checked into the report (pointers into the scene context).
    void CheckState(qCCheckReport& report);
    // A path ending in ".ob" (any case) is read as an object binary file, any other as an object
    // text file. The save is emptied first, and again when the read fails (reported, naming the
    // file), so no half-read save is left to restore.
    bool LoadFromFile(const qCTString<qChar>& path);
    // The same from the start of a binary stream, in the object binary format.
    bool LoadFromStream(qIReadBinaryStream& stream);
    // Captures, then writes the save as an object binary file. False, with nothing written, when
    // the capture fails (no bound scene or loaded level) or the file cannot be written.
    bool SaveToFile(const qCTString<qChar>& path);

    qCStateSave& GetStateSave() { return m_oStateSave; }
    const qCTVector<qSResourcePath>& GetLevelPaths() const { return m_vLevelPaths; }
    qCTVector<qSResourcePath>& GetLevelPaths() { return m_vLevelPaths; }
    // Empties the state save and the level paths (before a save image is read in).
    void Clear();

    static void _RegisterMembers(qIMetaClass* meta);

private:
    bool ReloadLevels();

    qCStateSave m_oStateSave;
    qCTVector<qSResourcePath> m_vLevelPaths;
    qCSceneLevelSet* m_pLevelSet = nullptr; // not owned
    qCGameScene* m_pScene = nullptr;           // not owned
};

// The game save of the whole run: the placeholder object of raw resource copies.
qCGameSave& GetGlobalGameSave();
