// The set of levels a scene has loaded: loads level files from their game streams into level records,
// follows their links (sub-levels recursively, neighbours one level deep, each link only when its
// flags meet the link mask), counts how often each record is needed and adds levels to the scene
// and removes them when nothing needs them any more. A request either succeeds as a whole or
// leaves the records as they were before it.
#pragma once

#include "game_framework/GameLevel.h"
#include "game_framework/LevelIdentifier.h"
#include "game_framework/LevelLink.h"
#include "kernel/containers/Delegate.h"
#include "kernel/containers/NodeList.h"
#include "kernel/containers/Vector.h"
#include "resources/GameStream.h"
#include "resources/ResourceRef.h"

class qCGameScene;
class qIReadBinaryStream;

class qCLevelRecord : public qCTNodeListNode<qCLevelRecord>
{
public:
    qCLevelRecord() = default;
    qCLevelRecord(const qCLevelRecord&) = delete;
    qCLevelRecord& operator=(const qCLevelRecord&) = delete;

    qCGameLevel m_oLevel;
    qCGameLevelIdentifier m_oIdentifier;
    qCGameLevelLinks m_oLinks;
    // Held only while the level is read.
    qCTResourceRef<qCGameStream> m_oStream;
    qSResourcePath m_oPath;
    i32 m_iDirect = 0;
    i32 m_iNeighbours = 0;
    i32 m_iSubLevels = 0;
    // The part of the sub-level references taken along a direct request.
    i32 m_iFlaggedSubLevels = 0;

    bool IsHeld() const { return m_iDirect != 0 || m_iNeighbours != 0 || m_iSubLevels != 0; }
};

class qCSceneLevelSet
{
public:
    using RecordListeners = qCDelegateList<void(qCLevelRecord*)>;
    using Paths = qCTVector<qSResourcePath>;

    static constexpr u32 kDefaultLoadFlags = 0x21;
    static constexpr u32 kRecordLoadFlags = 1;
    // Link chains deeper than this are refused (level data cannot recurse without end).
    static constexpr u32 kMaxLinkDepth = 64;

    explicit qCSceneLevelSet(qCGameScene* scene = nullptr) : m_pScene(scene) {}
    // Destroys the records still loaded (DestroyAllRecords).
    ~qCSceneLevelSet();
    // Every record goes, its level out of the scene first; the loaded paths are emptied. For the
    // scene's teardown.
    void DestroyAllRecords();
    qCSceneLevelSet(const qCSceneLevelSet&) = delete;
    qCSceneLevelSet& operator=(const qCSceneLevelSet&) = delete;

    // Loads the level of path with its links and takes a direct reference; path joins the
    // loaded paths. On failure nothing of the request stays.
    bool LoadLevel(const qSResourcePath& path, qCLevelRecord** out, bool notify);
    // Drops the direct reference LoadLevel took; nothing for a path that is not loaded.
    void UnloadLevel(const qSResourcePath& path);
    void UnloadAll();
    void UnloadLast();
    // Takes the record's path out of the loaded paths and releases the record.
    void UnloadRecord(qCLevelRecord* record);
    // Drops one direct reference and releases what the record holds.
    void ReleaseLevel(qCLevelRecord* record);
    // Makes set the loaded paths: the others are unloaded, the missing ones loaded (stopping at the
    // first failure, whose answer is false), then unused resources are purged and the scene told.
    bool SetRequestedLevels(const Paths& set, bool purge);
    bool LoadSingleLevel(const qSResourcePath& path, bool purge);
    // A record with an empty path and an empty level, loaded and committed.
    qCLevelRecord* CreateEmptyLevel();
    // Reads the level of path (game stream resolved with flags 1) into a new record and registers
    // it; the path does not join the loaded paths.
    bool LoadRecord(const qSResourcePath& path, qCLevelRecord** out);
    // The record of path with one more direct reference, loaded when there is none. On failure
    // nothing it took stays; on success what it loaded is committed.
    bool AcquireLevel(const qSResourcePath& path, qCLevelRecord** out);
    // Reads a level file from a binary stream into a new record for path and registers it; path
    // joins the loaded paths.
    bool LoadLevelFromStream(const qSResourcePath& path, qIReadBinaryStream& stream, qCLevelRecord** out);

    qCLevelRecord* FindRecord(const qSResourcePath& path) const;
    qCLevelRecord* FindRecordOfLevel(const qCGameLevel* level) const;
    const qSResourcePath& GetLevelStreamReference(const qCGameLevel* level) const;
    // Appends the part of the level's stream file name after its last backslash.
    void AppendLevelFileName(const qCGameLevel* level, qCTString<qChar>& out) const;
    bool GetLevelStreamName(const qCGameLevel* level, qCTString<qChar>& out) const;

    // Look-ups by the short id of the levels' identifiers.
    qCGameLevel* FindLevelByShortId(const qCTStringRef<qChar>& shortId) const;
    bool GetLevelShortId(const qCGameLevel* level, qCTString<qChar>& out) const;
    qCGameObject* FindGoInLevel(const qCTStringRef<qChar>& shortId, const qCTStringRef<qChar>& goName) const;
    // Calls visitor with the short id of every record that has one.
    template <class Visitor>
    void EnumerateLevelNames(Visitor&& visitor) const
    {
        for (const qCLevelRecord* record : m_lRecords)
            if (!record->m_oIdentifier.GetShortId().IsEmpty())
                visitor(record->m_oIdentifier.GetShortId());
    }
    // The game objects of the level with that short id; an empty vector when there is none.
    const qCGameLevel::GameObjects& GetLevelObjects(const qCTStringRef<qChar>& shortId) const;
    // Asks the scene to make the level's identifier path the master level.
    void RequestMasterLevelOf(const qCGameLevel* level);

    // Record operations: none of them changes reference counts or the scene. Each reads the level
    // file anew into the record's level, identifier and links.
    bool ReloadRecord(qCLevelRecord* record, qIReadBinaryStream& stream);
    // From the record's game stream, requested again with the load flags.
    bool ReloadRecord(qCLevelRecord* record);
    // The record takes path first.
    bool ReloadRecord(qCLevelRecord* record, const qSResourcePath& path, qIReadBinaryStream& stream);
    // The record takes path and reads the game stream of path resolved with flags.
    bool ReloadRecordFromPath(qCLevelRecord* record, const qSResourcePath& path, u32 flags);

    // Counters. A count is never lowered below zero (reported instead).
    void AddNeighbourReference(qCLevelRecord* record);
    void DropNeighbourReference(qCLevelRecord* record);
    void AddSubLevelReference(qCLevelRecord* record, bool flagged);
    void DropSubLevelReference(qCLevelRecord* record, bool flagged);
    // Each existing record of a matching sub-level link counts one more sub-level reference and
    // takes its own sub-levels along; then the record's level joins the scene when it is in none.
    void AddSubLevelReferences(qCLevelRecord* record);
    // Gives back one sub-level reference of the record (its level leaves the scene when that was
    // the last one and nothing requests it directly) and those of its matching sub-level links.
    void DropSubLevelReferences(qCLevelRecord* record);

    void SetScene(qCGameScene* scene) { m_pScene = scene; }
    qCGameScene* GetScene() const { return m_pScene; }
    void SetForce(bool force) { m_bForce = force; }
    bool IsForced() const { return m_bForce; }
    void SetLinkMask(u32 mask) { m_uLinkMask = mask; }
    u32 GetLinkMask() const { return m_uLinkMask; }
    void SetLoadFlags(u32 flags) { m_uLoadFlags = flags; }
    u32 GetLoadFlags() const { return m_uLoadFlags; }
    const Paths& GetLoadedPaths() const { return m_vLoadedPaths; }
    const qCTNodeList<qCLevelRecord>& GetRecords() const { return m_lRecords; }
    RecordListeners& GetRecordAddedListeners() { return m_oRecordAdded; }
    RecordListeners& GetRecordRemovedListeners() { return m_oRecordRemoved; }

private:
    struct SOperation
    {
        qCTVector<qCLevelRecord*> m_vVisiting;
        qCTVector<qCLevelRecord*> m_vNew;
        qCTVector<qCLevelRecord*> m_vRemoved;
    };
    // Pushes an operation on the pending stack for its lifetime.
    class CScopedOperation;

    bool Follows(const qCGameLevelLink& link) const { return (link.m_uFlag & m_uLinkMask) != 0; }
    static bool IsVisiting(const SOperation& op, const qCLevelRecord* record);
    static qCLevelRecord* FindVisiting(const SOperation& op, const qSResourcePath& path);
    // A new record read from the game stream of path; null (reported) on failure.
    qCLevelRecord* ReadNewRecord(const qSResourcePath& path, u32 flags);
    bool FindOrLoad(const qSResourcePath& path, qCLevelRecord** out, bool followNeighbours, bool flagged, u32 flags,
                    SOperation& op);
    bool LoadSubLevels(qCLevelRecord* record, bool flagged, SOperation& op);
    bool LoadNeighbours(qCLevelRecord* record, SOperation& op);
    // The records of the record's matching links, released along the same links they were loaded.
    void ReleaseSubLevels(qCLevelRecord* record, bool flagged, SOperation& op);
    void ReleaseNeighbours(qCLevelRecord* record, SOperation& op);
    // One reference a sub-level link / a neighbour link took on record, and what it brought along.
    void ReleaseSubLevel(qCLevelRecord* record, bool flagged, SOperation& op);
    void ReleaseNeighbour(qCLevelRecord* record, SOperation& op);
    // Out of the record list (its level out of the scene); destroyed at the commit.
    void RemoveRecord(qCLevelRecord* record, SOperation& op);
    void DestroyRecord(qCLevelRecord* record);
    void DestroyRemoved(SOperation& op);
    bool Register(qCLevelRecord* record, SOperation& op);
    void Commit(SOperation& op);
    void AddDirectReference(qCLevelRecord* record);
    // Undoes a failed request: records it made are destroyed, records it removed are destroyed.
    void DiscardOperation(SOperation& op);
    void RemoveLoadedPath(const qSResourcePath& path);
    void PurgeAndNotify();
    bool ReadStreamInto(qCLevelRecord* record, qCGameStream* stream);
    // Records on chain are counted but not descended: links among loaded levels may form a cycle.
    void AddSubLevelReferences(qCLevelRecord* record, qCTVector<qCLevelRecord*>& chain);
    void DropSubLevelReferences(qCLevelRecord* record, qCTVector<qCLevelRecord*>& chain);

    bool m_bForce = false;
    qCGameScene* m_pScene = nullptr;
    qCTNodeList<qCLevelRecord> m_lRecords;
    RecordListeners m_oRecordAdded;
    RecordListeners m_oRecordRemoved;
    Paths m_vLoadedPaths;
    u32 m_uLoadFlags = kDefaultLoadFlags;
    qCTVector<SOperation*> m_vPending;
    i32 m_iNesting = 0;
    i32 m_iRemoving = 0;
    u32 m_uLinkMask = 0xFFFFFFFFu;
    u32 m_uDepth = 0;
};
