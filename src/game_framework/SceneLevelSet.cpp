/*
 * Loads and unloads a scene's levels together with the sub-levels and neighbours they link to.
 * Each record counts the direct requests, sub-level links and neighbour links that hold it. A
 * request opens a CScopedOperation and walks the links, raising or lowering counts and collecting
 * new and removed records. Commit then adds the new levels to the scene, destroys the removed ones
 * and purges unused resources, while DiscardOperation drops what a failed request made. Listeners
 * may start further requests meanwhile, so pending operations are listed in m_vPending and kept
 * consistent with one another.
 */
#include "game_framework/SceneLevelSet.h"

#include "game_framework/GameScene.h"
#include "game_framework/LevelFile.h"
#include "kernel/system/Log.h"
#include "kernel/system/Progress.h"
#include "resources/Library.h"

// Owns the working lists of one request and keeps them registered in m_vPending for its lifetime.
// Operations can nest when a listener makes a request, and the inner one must be able to strike a
// record it destroys from the lists of the outer one.
class qCSceneLevelSet::CScopedOperation
{
public:
    explicit CScopedOperation(qCSceneLevelSet& manager) : m_rManager(manager) { manager.m_vPending.Append(&m_oOp); }
    ~CScopedOperation()
    {
        // The operation lives inside this object, so its address has to leave m_vPending before
        // the object goes.
        m_rManager.m_vPending.Remove(&m_oOp);
        m_oOp.m_vVisiting.Clear();
        m_oOp.m_vNew.Clear();
        m_oOp.m_vRemoved.Clear();
    }
    CScopedOperation(const CScopedOperation&) = delete;
    CScopedOperation& operator=(const CScopedOperation&) = delete;

    SOperation& Get() { return m_oOp; }

private:
    qCSceneLevelSet& m_rManager;
    SOperation m_oOp;
};

namespace
{
bool SamePath(const qSResourcePath& a, const qSResourcePath& b)
{
    return a == b;
}

void AppendPath(qCTString<qChar>& out, const qSResourcePath& path)
{
    out.Append(path.m_sFolder);
    out.Append("/");
    out.Append(path.m_sName);
}

// Deletes unused resources of every library until a pass frees nothing.
void DeleteUnusedResources()
{
    // Deleting one resource can leave another unused, hence the repeated passes; the limit of 64
    // ends the loop even if every pass still frees something.
    for (u32 pass = 0; pass < 64 && DeleteUnusedResourcesOfAllLibraries() != 0; ++pass)
    {
    }
}

// Guards the recursion along level links.
struct SDepthGuard
{
    explicit SDepthGuard(u32& depth) : m_rDepth(depth) { ++m_rDepth; }
    ~SDepthGuard() { --m_rDepth; }
    SDepthGuard(const SDepthGuard&) = delete;
    SDepthGuard& operator=(const SDepthGuard&) = delete;
    u32& m_rDepth;
};
} // namespace

qCSceneLevelSet::~qCSceneLevelSet()
{
    DestroyAllRecords();
}

// Ignores the reference counts and does not invoke m_oRecordRemoved. Each record is off the list
// before it is destroyed.
void qCSceneLevelSet::DestroyAllRecords()
{
    while (qCLevelRecord* record = m_lRecords.PopFirst())
        DestroyRecord(record);
    m_vLoadedPaths.Clear();
}

bool qCSceneLevelSet::IsVisiting(const SOperation& op, const qCLevelRecord* record)
{
    for (const qCLevelRecord* visiting : op.m_vVisiting)
        if (visiting == record)
            return true;
    return false;
}

// Finds a record that is being loaded for the first time. Such a record joins m_lRecords after its
// links are loaded, so FindRecord cannot see it yet.
qCLevelRecord* qCSceneLevelSet::FindVisiting(const SOperation& op, const qSResourcePath& path)
{
    for (qCLevelRecord* visiting : op.m_vVisiting)
        if (SamePath(visiting->m_oPath, path))
            return visiting;
    return nullptr;
}

// New records are prepended, so when several share a path, as records made by CreateEmptyLevel do,
// the newest is found.
qCLevelRecord* qCSceneLevelSet::FindRecord(const qSResourcePath& path) const
{
    for (qCLevelRecord* record : m_lRecords)
        if (SamePath(record->m_oPath, path))
            return record;
    return nullptr;
}

qCLevelRecord* qCSceneLevelSet::FindRecordOfLevel(const qCGameLevel* level) const
{
    if (!level)
        return nullptr;
    // The level is a member of its record, so comparing addresses identifies the record.
    for (qCLevelRecord* record : m_lRecords)
        if (&record->m_oLevel == level)
            return record;
    return nullptr;
}

// The reference points into the record and is valid as long as the record lives and keeps its
// path. An unknown level gives the shared empty reference.
const qSResourcePath& qCSceneLevelSet::GetLevelStreamReference(const qCGameLevel* level) const
{
    const qCLevelRecord* record = FindRecordOfLevel(level);
    return record ? record->m_oPath : qCResourceRef::GetEmptyReference();
}

bool qCSceneLevelSet::GetLevelStreamName(const qCGameLevel* level, qCTString<qChar>& out) const
{
    const qCLevelRecord* record = FindRecordOfLevel(level);
    if (!record)
        return false;
    const qCTString<qChar>& name = record->m_oPath.m_sName;
    const i32 dot = name.IndexOf('.');
    // The name is cut at its first dot: "Arena.v2.lvl" gives "Arena". A name without a dot is
    // copied whole. When the level has no record, out is left untouched.
    out.Assign(dot < 0 ? qCTStringRef<qChar>(name) : qCTStringRef<qChar>(name.GetData(), u32(dot)));
    return true;
}

void qCSceneLevelSet::AppendLevelFileName(const qCGameLevel* level, qCTString<qChar>& out) const
{
    const qCLevelRecord* record = FindRecordOfLevel(level);
    if (!record)
        return;
    const qCTString<qChar>& name = record->m_oPath.m_sName;
    const i32 slash = name.LastIndexOf('\\');
    // Keeps what follows the last backslash: in "Maps\Arena.lvl" it is at 4, so the 9 characters
    // from 5 on, "Arena.lvl", are appended. An index of -1 makes the start 0 and keeps the whole
    // name.
    out.Append(qCTStringRef<qChar>(name.GetData() + (slash + 1), name.GetLength() - u32(slash + 1)));
}

const qCGameLevel::GameObjects& qCSceneLevelSet::GetLevelObjects(const qCTStringRef<qChar>& shortId) const
{
    // Static, so that the reference returned for an unknown level stays valid after the call.
    static const qCGameLevel::GameObjects s_Empty;
    const qCGameLevel* level = FindLevelByShortId(shortId);
    return level ? level->GetGameObjects() : s_Empty;
}

qCGameLevel* qCSceneLevelSet::FindLevelByShortId(const qCTStringRef<qChar>& shortId) const
{
    for (qCLevelRecord* record : m_lRecords)
        if (record->m_oIdentifier.UiGetShortId() == shortId)
            return &record->m_oLevel;
    return nullptr;
}

bool qCSceneLevelSet::GetLevelShortId(const qCGameLevel* level, qCTString<qChar>& out) const
{
    const qCLevelRecord* record = FindRecordOfLevel(level);
    if (!record)
        return false;
    out = record->m_oIdentifier.UiGetShortId();
    // A level with a record but an empty short id also gives false; out has been overwritten by
    // then.
    return !out.IsEmpty();
}

qCGameObject* qCSceneLevelSet::FindGoInLevel(const qCTStringRef<qChar>& shortId,
                                            const qCTStringRef<qChar>& goName) const
{
    qCGameLevel* level = FindLevelByShortId(shortId);
    return level ? level->FindGo(goName) : nullptr;
}

void qCSceneLevelSet::RequestMasterLevelOf(const qCGameLevel* level)
{
    const qCLevelRecord* record = FindRecordOfLevel(level);
    if (record && m_pScene)
        m_pScene->RequestMasterLevel(record->m_oIdentifier.m_oIdentifier.m_oRef);
}

// Reading

qCLevelRecord* qCSceneLevelSet::ReadNewRecord(const qSResourcePath& path, u32 flags)
{
    // The record is not listed yet: the caller owns it until it is prepended to m_lRecords, and
    // deletes it if its links fail to load.
    auto* record = new qCLevelRecord();
    record->m_oPath = path;
    record->m_oStream = path;
    // Resolve gets the address of this function's own copy of the flags, so the caller's value
    // cannot change.
    record->m_oStream.Resolve(&flags);
    qCGameStream* stream = record->m_oStream.Get();
    bool ok = false;
    // A cancelled load ends like a failed read, with null, but is logged as information and not as
    // an error.
    if (StepProgress(1.0f) == qProgressCancel)
        qLogInfo("Level %s/%s: loading cancelled", path.m_sFolder.CStr(), path.m_sName.CStr());
    else if (!stream || !stream->IsLoaded() || stream->IsMissing())
        qLogError("Level %s/%s: its game stream cannot be loaded", path.m_sFolder.CStr(), path.m_sName.CStr());
    else if (!ReadLevelFromGameStream(&record->m_oLevel, *stream, &record->m_oIdentifier, &record->m_oLinks))
        qLogError("Level %s/%s cannot be read", path.m_sFolder.CStr(), path.m_sName.CStr());
    else
        ok = true;
    // The stream serves the read alone, so it is released whether or not the read succeeded.
    record->m_oStream.Release();
    if (!ok)
    {
        delete record;
        return nullptr;
    }
    return record;
}

// Gives the record of path, loading it if needed, and takes references along its links. The
// record's own count is left to the caller, which knows whether a link or a direct request holds
// it. On failure out is null and a record created here is deleted.
bool qCSceneLevelSet::FindOrLoad(const qSResourcePath& path, qCLevelRecord** out, bool followNeighbours, bool flagged,
                                u32 flags, SOperation& op)
{
    SDepthGuard guard(m_uDepth);
    *out = nullptr;
    qCLevelRecord* record = FindRecord(path);
    const bool created = record == nullptr;
    if (record)
    {
        *out = record;
        // A known record that is already on the chain has its links being followed further up, so
        // a cycle among known records ends here.
        if (IsVisiting(op, record))
            return true;
    }
    else
    {
        if (FindVisiting(op, path) || m_uDepth > kMaxLinkDepth)
        {
            // A chain of levels loaded for the first time that comes back to itself would load
            // without end.
            qCTString<qChar> chain;
            for (const qCLevelRecord* visiting : op.m_vVisiting)
            {
                AppendPath(chain, visiting->m_oPath);
                chain.Append(" -> ");
            }
            AppendPath(chain, path);
            qLogError("Level %s/%s: its links form a cycle (%s); the request is refused", path.m_sFolder.CStr(),
                      path.m_sName.CStr(), chain.CStr());
            return false;
        }
        record = ReadNewRecord(path, flags);
        if (!record)
            return false;
        *out = record;
    }
    // On the chain while its links load, so that links leading back to it are recognised.
    op.m_vVisiting.Append(record);
    // With m_bForce a failure along the links is tolerated, and the record is kept with whatever
    // could be loaded.
    if (!followNeighbours || LoadNeighbours(record, op) || m_bForce)
    {
        if (LoadSubLevels(record, flagged, op) || m_bForce)
        {
            op.m_vVisiting.Remove(record);
            if (created)
            {
                // Records loaded along the links were appended to m_vNew earlier, so Commit adds
                // them to the scene first: for a new A with a new sub-level B the order is B, A.
                op.m_vNew.Append(record);
                m_lRecords.Prepend(record);
            }
            return true;
        }
        // Reached when the sub-levels failed after the neighbours had succeeded. LoadNeighbours
        // gives back its own counts when it is the one that fails.
        if (followNeighbours)
            ReleaseNeighbours(record, op);
    }
    op.m_vVisiting.Remove(record);
    // In neither m_lRecords nor m_vNew at this point, so nothing else would delete it.
    if (created)
        delete record;
    *out = nullptr;
    return false;
}

// Takes one sub-level reference on each followed link's record, loading it along with its own
// neighbours and sub-levels. A record reached twice has its links counted twice: if A and B both
// have sub-level S, and S has sub-level T, loading A and B leaves S and T at 2 each. Releasing
// walks the same links to undo this.
bool qCSceneLevelSet::LoadSubLevels(qCLevelRecord* record, bool flagged, SOperation& op)
{
    qCTVector<qCLevelRecord*> counted;
    qCTVector<qCLevelRecord*> loaded;
    u32 failures = 0;
    // The links are copied: a load may not change them, but a listener might.
    const qCGameLevelLinkVector links = record->m_oLinks.m_vSubLevels;
    // A failed link does not stop the loop, so with m_bForce the remaining sub-levels are still
    // loaded.
    for (const qCGameLevelLink& link : links)
    {
        if (!Follows(link))
            continue;
        qCLevelRecord* sub = FindRecord(link.m_oRef);
        // A record of the chain being loaded is only counted: its links are being followed.
        const bool countOnly = sub && IsVisiting(op, sub);
        if (FindOrLoad(link.m_oRef, &sub, true, flagged, m_uLoadFlags, op))
        {
            // The two lists remember how a reference was taken. A counted record had only its
            // count raised, while a loaded one also had its links followed, so undoing them takes
            // different steps.
            ++sub->m_iSubLevels;
            if (flagged)
                ++sub->m_iFlaggedSubLevels;
            (countOnly ? counted : loaded).Append(sub);
        }
        else
            ++failures;
    }
    if (failures == 0)
        return true;
    if (!m_bForce)
    {
        // Only what this call took is given back.
        for (qCLevelRecord* sub : counted)
        {
            --sub->m_iSubLevels;
            if (flagged)
                --sub->m_iFlaggedSubLevels;
        }
        for (qCLevelRecord* sub : loaded)
            ReleaseSubLevel(sub, flagged, op);
    }
    // Also false under m_bForce, where everything loaded is kept; callers test m_bForce themselves
    // to carry on.
    return false;
}

// Takes one neighbour reference on each followed link's record and loads that record's sub-levels,
// but does not follow its neighbour links. This keeps a map of adjoining levels from loading
// whole: if A borders B and B borders C, loading A brings in B, and C is not reached through B's
// neighbour link.
bool qCSceneLevelSet::LoadNeighbours(qCLevelRecord* record, SOperation& op)
{
    qCTVector<qCLevelRecord*> counted;
    qCTVector<qCLevelRecord*> loaded;
    u32 failures = 0;
    const qCGameLevelLinkVector links = record->m_oLinks.m_vNeighbours;
    for (const qCGameLevelLink& link : links)
    {
        if (!Follows(link))
            continue;
        qCLevelRecord* other = FindRecord(link.m_oRef);
        if (!other)
            other = FindVisiting(op, link.m_oRef);
        // Two levels that name each other as neighbours meet here: the one being loaded is counted
        // and not loaded again, so the pair is no error.
        if (other && IsVisiting(op, other))
        {
            ++other->m_iNeighbours;
            counted.Append(other);
            continue;
        }
        const bool created = other == nullptr;
        if (created)
        {
            other = ReadNewRecord(link.m_oRef, m_uLoadFlags);
            if (!other)
            {
                ++failures;
                continue;
            }
        }
        op.m_vVisiting.Append(other);
        // Not flagged: sub-levels reached through a neighbour raise m_iSubLevels but not
        // m_iFlaggedSubLevels. ReleaseNeighbour passes false to match.
        if (!LoadSubLevels(other, false, op) && !m_bForce)
        {
            op.m_vVisiting.Remove(other);
            if (created)
                delete other;
            ++failures;
            continue;
        }
        op.m_vVisiting.Remove(other);
        if (created)
        {
            // Listed and queued for Commit once its sub-levels are in place, as in FindOrLoad.
            op.m_vNew.Append(other);
            m_lRecords.Prepend(other);
        }
        ++other->m_iNeighbours;
        loaded.Append(other);
    }
    if (failures == 0)
        return true;
    if (!m_bForce)
    {
        for (qCLevelRecord* other : counted)
            --other->m_iNeighbours;
        for (qCLevelRecord* other : loaded)
            ReleaseNeighbour(other, op);
    }
    return false;
}

// Releasing

void qCSceneLevelSet::ReleaseSubLevel(qCLevelRecord* record, bool flagged, SOperation& op)
{
    // The links are released even when other references keep the record, because each load of it
    // took references along them. RemoveRecord runs before the links are walked: it unlinks the
    // record, so a cycle leading back no longer finds it. It does not delete the record, whose
    // links are therefore still readable below.
    --record->m_iSubLevels;
    if (flagged)
        --record->m_iFlaggedSubLevels;
    if (!record->IsHeld())
        RemoveRecord(record, op);
    ReleaseNeighbours(record, op);
    ReleaseSubLevels(record, flagged, op);
}

void qCSceneLevelSet::ReleaseNeighbour(qCLevelRecord* record, SOperation& op)
{
    // Mirrors LoadNeighbours: the record's sub-levels are released, unflagged, and its own
    // neighbour links are not followed.
    --record->m_iNeighbours;
    if (!record->IsHeld())
        RemoveRecord(record, op);
    ReleaseSubLevels(record, false, op);
}

void qCSceneLevelSet::ReleaseSubLevels(qCLevelRecord* record, bool flagged, SOperation& op)
{
    SDepthGuard guard(m_uDepth);
    // Ends the descent when links keep leading back to records that stay held.
    if (m_uDepth > 2 * kMaxLinkDepth)
        return;
    // Copied because removing a record invokes listeners, and one of them might read this record
    // again and replace its links.
    const qCGameLevelLinkVector links = record->m_oLinks.m_vSubLevels;
    for (const qCGameLevelLink& link : links)
        if (Follows(link))
            if (qCLevelRecord* sub = FindRecord(link.m_oRef))
                ReleaseSubLevel(sub, flagged, op);
}

void qCSceneLevelSet::ReleaseNeighbours(qCLevelRecord* record, SOperation& op)
{
    SDepthGuard guard(m_uDepth);
    if (m_uDepth > 2 * kMaxLinkDepth)
        return;
    const qCGameLevelLinkVector links = record->m_oLinks.m_vNeighbours;
    for (const qCGameLevelLink& link : links)
        if (Follows(link))
            if (qCLevelRecord* other = FindRecord(link.m_oRef))
                ReleaseNeighbour(other, op);
}

void qCSceneLevelSet::RemoveRecord(qCLevelRecord* record, SOperation& op)
{
    // A record that has already left the list, for instance through a cycle of links, is not
    // removed twice.
    if (!m_lRecords.Contains(record))
        return;
    // While this is above zero, a Commit made by a listener does not run PurgeAndNotify in the
    // middle of a removal.
    ++m_iRemoving;
    qCGameLevel& level = record->m_oLevel;
    // Listeners hear of records whose level they were told joined the scene.
    if (level.GetScene())
        m_oRecordRemoved.Invoke(record);
    qCTNodeList<qCLevelRecord>::Unlink(record);
    // Deletion waits for DestroyRemoved, since the callers still walk the record's links after
    // this returns.
    op.m_vRemoved.Append(record);
    // The scene is asked for again, because a listener may have taken the level out of it.
    if (qCGameScene* scene = level.GetScene())
        scene->RemoveLevel(&level);
    --m_iRemoving;
}

void qCSceneLevelSet::DestroyRecord(qCLevelRecord* record)
{
    // The level is part of the record, so it has to leave the scene before the record is deleted.
    if (qCGameScene* scene = record->m_oLevel.GetScene())
        scene->RemoveLevel(&record->m_oLevel);
    delete record;
}

// Requests

void qCSceneLevelSet::AddDirectReference(qCLevelRecord* record)
{
    // The level is activated when the count goes from 0 to 1; further requests only count.
    // ReleaseLevel deactivates it when the count returns to 0.
    if (record->m_iDirect == 0)
        record->m_oLevel.SetActive(true);
    ++record->m_iDirect;
}

void qCSceneLevelSet::Commit(SOperation& op)
{
    // A request that only changed counts ends here, without a purge or a notification.
    if (op.m_vNew.IsEmpty() && op.m_vRemoved.IsEmpty())
        return;
    ++m_iNesting;
    while (!op.m_vNew.IsEmpty())
    {
        qCLevelRecord* record = op.m_vNew[0];
        // Taken off before the calls below, which can run listeners that start and commit
        // operations of their own.
        op.m_vNew.RemoveAt(0);
        // Committed once, by whichever operation gets there first.
        for (SOperation* other : m_vPending)
            if (other != &op)
                other->m_vNew.Remove(record);
        // A record can have been removed again since it was loaded, by this operation or by a
        // listener; its level must not join the scene.
        if (op.m_vRemoved.Contains(record) || !m_lRecords.Contains(record))
            continue;
        if (m_pScene)
        {
            record->m_oLevel.SetOwner(m_pScene->GetGame());
            m_pScene->AddLevel(&record->m_oLevel, false);
        }
        m_oRecordAdded.Invoke(record);
    }
    DestroyRemoved(op);
    --m_iNesting;
    // Nested commits leave the purge to the outermost one. SetRequestedLevels raises m_iNesting
    // for the same effect, so a batch of loads is purged and announced once.
    if (m_iNesting == 0 && m_iRemoving == 0)
        PurgeAndNotify();
}

void qCSceneLevelSet::DestroyRemoved(SOperation& op)
{
    while (!op.m_vRemoved.IsEmpty())
    {
        qCLevelRecord* record = op.m_vRemoved[0];
        op.m_vRemoved.RemoveAt(0);
        for (SOperation* other : m_vPending)
        {
            // Other operations still under way may hold the record in their lists; it is struck
            // from them so that they do not use it after its deletion.
            other->m_vNew.Remove(record);
            other->m_vVisiting.Remove(record);
        }
        DestroyRecord(record);
    }
}

void qCSceneLevelSet::DiscardOperation(SOperation& op)
{
    // Records the request made and still holds go too: nothing of it stays.
    for (qCLevelRecord* record : op.m_vNew)
        if (m_lRecords.Contains(record))
        {
            qCTNodeList<qCLevelRecord>::Unlink(record);
            op.m_vRemoved.Append(record);
        }
        else if (!op.m_vRemoved.Contains(record))
            op.m_vRemoved.Append(record);
    op.m_vNew.Clear();
    DestroyRemoved(op);
}

void qCSceneLevelSet::PurgeAndNotify()
{
    DeleteUnusedResources();
    if (m_pScene)
        m_pScene->NotifySceneChanged();
    // A second round, for resources that the notified code has let go of.
    DeleteUnusedResources();
}

void qCSceneLevelSet::RemoveLoadedPath(const qSResourcePath& path)
{
    for (u32 i = 0; i < m_vLoadedPaths.GetCount(); ++i)
        if (SamePath(m_vLoadedPaths[i], path))
        {
            m_vLoadedPaths.RemoveAt(i);
            return;
        }
}

bool qCSceneLevelSet::LoadLevel(const qSResourcePath& path, qCLevelRecord** out, bool notify)
{
    qCLevelLoadProgress progress;
    CScopedOperation scoped(*this);
    SOperation& op = scoped.Get();
    qCLevelRecord* record = nullptr;
    if (out)
        *out = nullptr;
    // Flagged, so that sub-levels held through a direct request are counted in m_iFlaggedSubLevels
    // as well; ReleaseLevel passes true to undo it.
    if (!FindOrLoad(path, &record, true, true, m_uLoadFlags, op))
    {
        DiscardOperation(op);
        return false;
    }
    // The path and the direct reference are recorded before Commit, so that listeners it calls
    // find the level as requested and can unload it.
    m_vLoadedPaths.Append(path);
    AddDirectReference(record);
    Commit(op);
    // Commit returns early when the level and its links were all loaded already; with notify the
    // scene is told in that case too.
    if (notify && m_pScene)
        m_pScene->NotifySceneChanged();
    if (out)
        *out = record;
    return true;
}

void qCSceneLevelSet::UnloadLevel(const qSResourcePath& path)
{
    // Only a path a request loaded holds a direct reference to give back.
    qCLevelRecord* record = FindRecord(path);
    if (!record || !m_vLoadedPaths.Contains(path))
        return;
    // Gives back one request. A level loaded twice loses one entry and one direct reference, and
    // stays until the second call.
    RemoveLoadedPath(path);
    ReleaseLevel(record);
}

void qCSceneLevelSet::UnloadAll()
{
    while (!m_vLoadedPaths.IsEmpty())
    {
        const u32 count = m_vLoadedPaths.GetCount();
        // Copied, because unloading erases the entry from the vector.
        const qSResourcePath path = m_vLoadedPaths[0];
        UnloadLevel(path);
        // An unchanged count means UnloadLevel found no record for the path. Dropping the entry by
        // hand keeps the loop from running forever.
        if (m_vLoadedPaths.GetCount() == count)
            RemoveLoadedPath(path); // a path without a record
    }
}

void qCSceneLevelSet::UnloadLast()
{
    if (m_vLoadedPaths.IsEmpty())
        return;
    const qSResourcePath path = m_vLoadedPaths[m_vLoadedPaths.GetCount() - 1];
    // UnloadLevel does nothing for a path without a record, so such an entry is dropped directly.
    if (FindRecord(path))
        UnloadLevel(path);
    else
        m_vLoadedPaths.RemoveAt(m_vLoadedPaths.GetCount() - 1);
}

void qCSceneLevelSet::UnloadRecord(qCLevelRecord* record)
{
    if (!record)
        return;
    // Does nothing for records from LoadRecord or AcquireLevel, which add no path. This makes
    // UnloadRecord the way to release those, as UnloadLevel requires a listed path.
    RemoveLoadedPath(record->m_oPath);
    ReleaseLevel(record);
}

void qCSceneLevelSet::ReleaseLevel(qCLevelRecord* record)
{
    if (!record || !m_lRecords.Contains(record))
        return;
    // Stops the count from going below zero, and leaves the links alone, since no load is left to
    // be undone.
    if (record->m_iDirect <= 0)
    {
        qLogWarn("Level %s/%s: released more often than it was requested", record->m_oPath.m_sFolder.CStr(),
                 record->m_oPath.m_sName.CStr());
        return;
    }
    // At zero the level is deactivated even if sub-level or neighbour references keep its record
    // loaded.
    if (--record->m_iDirect == 0)
        record->m_oLevel.SetActive(false);
    CScopedOperation scoped(*this);
    SOperation& op = scoped.Get();
    if (!record->IsHeld())
        RemoveRecord(record, op);
    // Done for every release, also when the record stays held, because every direct request took
    // its own references along the links.
    ReleaseNeighbours(record, op);
    ReleaseSubLevels(record, true, op);
    Commit(op);
}

// Changes the loaded levels to those in set and leaves alone those in both. With A and B loaded
// and a set of B and C, A is unloaded, B is untouched and C is loaded. The first failed load ends
// the loop and gives false; what was unloaded or loaded before it stays so.
bool qCSceneLevelSet::SetRequestedLevels(const Paths& set, bool purge)
{
    // Held above zero so that the commits below skip their own purge; PurgeAndNotify runs once at
    // the end.
    ++m_iNesting;
    // A copy, since UnloadLevel and LoadLevel change m_vLoadedPaths during the loops.
    const Paths loaded = m_vLoadedPaths;
    for (const qSResourcePath& path : loaded)
        if (!set.Contains(path))
            UnloadLevel(path);
    if (purge)
        PurgeUnusedResources();
    bool ok = true;
    for (const qSResourcePath& path : set)
        if (!loaded.Contains(path) && !LoadLevel(path, nullptr, false))
        {
            ok = false;
            break;
        }
    // Levels that joined before a failure are told as well.
    PurgeAndNotify();
    --m_iNesting;
    return ok;
}

// Every requested level other than path is unloaded. If path is loaded already it is kept and not
// read again.
bool qCSceneLevelSet::LoadSingleLevel(const qSResourcePath& path, bool purge)
{
    Paths set;
    set.Append(path);
    return SetRequestedLevels(set, purge);
}

qCLevelRecord* qCSceneLevelSet::CreateEmptyLevel()
{
    auto* record = new qCLevelRecord();
    CScopedOperation scoped(*this);
    SOperation& op = scoped.Get();
    m_lRecords.Prepend(record);
    // The record keeps its default path. Listing that path lets UnloadAll find and release the
    // record like a requested level.
    m_vLoadedPaths.Append(record->m_oPath);
    op.m_vNew.Append(record);
    AddDirectReference(record);
    Commit(op);
    return record;
}

// Brings a record the caller has already read into the set: takes references along its links,
// lists it, adds a direct reference and commits. On failure the record was not listed and still
// belongs to the caller, which discards the operation and deletes it.
bool qCSceneLevelSet::Register(qCLevelRecord* record, SOperation& op)
{
    // On the chain although not yet listed, so that neighbour links back to it are counted instead
    // of reading its path a second time.
    op.m_vVisiting.Append(record);
    const bool neighbours = LoadNeighbours(record, op) || m_bForce;
    const bool subLevels = neighbours && (LoadSubLevels(record, true, op) || m_bForce);
    op.m_vVisiting.Remove(record);
    if (!subLevels)
    {
        if (neighbours)
            ReleaseNeighbours(record, op);
        return false;
    }
    m_lRecords.Prepend(record);
    op.m_vNew.Append(record);
    AddDirectReference(record);
    Commit(op);
    return true;
}

// Reads path without looking for an existing record, as AcquireLevel does first. The path is not
// added to m_vLoadedPaths, so the record is given back through UnloadRecord or ReleaseLevel.
bool qCSceneLevelSet::LoadRecord(const qSResourcePath& path, qCLevelRecord** out)
{
    if (out)
        *out = nullptr;
    qCLevelRecord* record = ReadNewRecord(path, kRecordLoadFlags);
    if (!record)
        return false;
    CScopedOperation scoped(*this);
    SOperation& op = scoped.Get();
    if (!Register(record, op))
    {
        // The records loaded along the links go with the operation. This record was not handed
        // over to it and is deleted separately.
        DiscardOperation(op);
        delete record;
        return false;
    }
    if (out)
        *out = record;
    return true;
}

// Adds a direct reference to a loaded level, or reads it through LoadRecord. For a loaded one the
// links are walked again, so that the later release, which walks them too, has counts to give
// back.
bool qCSceneLevelSet::AcquireLevel(const qSResourcePath& path, qCLevelRecord** out)
{
    qCLevelRecord* record = FindRecord(path);
    if (!record)
        return LoadRecord(path, out);
    if (out)
        *out = record;
    CScopedOperation scoped(*this);
    SOperation& op = scoped.Get();
    op.m_vVisiting.Append(record);
    const bool subLevels = LoadSubLevels(record, true, op) || m_bForce;
    const bool neighbours = subLevels && (LoadNeighbours(record, op) || m_bForce);
    op.m_vVisiting.Remove(record);
    if (!neighbours)
    {
        // What it took is given back; nothing of the request stays.
        if (subLevels)
            ReleaseSubLevels(record, true, op);
        DiscardOperation(op);
        if (out)
            *out = nullptr;
        return false;
    }
    AddDirectReference(record);
    Commit(op);
    return true;
}

// Reads the level from the caller's stream; path serves to identify the record and is not opened
// here.
bool qCSceneLevelSet::LoadLevelFromStream(const qSResourcePath& path, qIReadBinaryStream& stream,
                                         qCLevelRecord** out)
{
    if (out)
        *out = nullptr;
    auto* record = new qCLevelRecord();
    record->m_oPath = path;
    if (!ReadLevelBinaryStream(&record->m_oLevel, stream, &record->m_oIdentifier, &record->m_oLinks))
    {
        qLogError("Level %s/%s cannot be read from its stream", path.m_sFolder.CStr(), path.m_sName.CStr());
        delete record;
        return false;
    }
    CScopedOperation scoped(*this);
    SOperation& op = scoped.Get();
    if (!Register(record, op))
    {
        DiscardOperation(op);
        delete record;
        return false;
    }
    // Listed like a path from LoadLevel, so UnloadLevel and UnloadAll can release this level.
    m_vLoadedPaths.Append(path);
    if (out)
        *out = record;
    return true;
}

// Record operations

namespace
{
void LogReloadFailure(const qSResourcePath& path)
{
    qLogError("Level %s/%s cannot be read again", path.m_sFolder.CStr(), path.m_sName.CStr());
}
} // namespace

bool qCSceneLevelSet::ReloadRecord(qCLevelRecord* record, qIReadBinaryStream& stream)
{
    if (!record)
        return false;
    // The identifier and links are kept until the read succeeds: the references the record
    // holds are released along its links.
    qCGameLevelIdentifier identifier;
    qCGameLevelLinks links;
    if (!ReadLevelBinaryStream(&record->m_oLevel, stream, &identifier, &links))
    {
        LogReloadFailure(record->m_oPath);
        return false;
    }
    record->m_oIdentifier = identifier;
    record->m_oLinks = links;
    return true;
}

bool qCSceneLevelSet::ReloadRecord(qCLevelRecord* record, const qSResourcePath& path, qIReadBinaryStream& stream)
{
    if (!record)
        return false;
    // Set before the read, so a failure is logged under the new path.
    record->m_oPath = path;
    return ReloadRecord(record, stream);
}

// The shared end of the two reloads that go through m_oStream. The identifier and links are
// replaced only after a successful read. The record's stream reference is released on every
// outcome, so the caller must not use stream afterwards.
bool qCSceneLevelSet::ReadStreamInto(qCLevelRecord* record, qCGameStream* stream)
{
    bool ok = false;
    if (StepProgress(1.0f) == qProgressCancel)
        qLogInfo("Level %s/%s: loading cancelled", record->m_oPath.m_sFolder.CStr(), record->m_oPath.m_sName.CStr());
    else if (!stream || !stream->IsLoaded() || stream->IsMissing())
        qLogError("Level %s/%s: its game stream cannot be loaded", record->m_oPath.m_sFolder.CStr(),
                  record->m_oPath.m_sName.CStr());
    else
    {
        qCGameLevelIdentifier identifier;
        qCGameLevelLinks links;
        ok = ReadLevelFromGameStream(&record->m_oLevel, *stream, &identifier, &links);
        if (ok)
        {
            record->m_oIdentifier = identifier;
            record->m_oLinks = links;
        }
        else
            LogReloadFailure(record->m_oPath);
    }
    record->m_oStream.Release();
    return ok;
}

bool qCSceneLevelSet::ReloadRecord(qCLevelRecord* record)
{
    if (!record)
        return false;
    // A stream already at hand is used as it is. Otherwise an empty reference is filled from the
    // record's path and then resolved.
    if (!record->m_oStream.Get())
    {
        if (record->m_oStream.IsEmpty())
            record->m_oStream = record->m_oPath;
        u32 flags = m_uLoadFlags;
        record->m_oStream.Resolve(&flags);
    }
    return ReadStreamInto(record, record->m_oStream.Get());
}

bool qCSceneLevelSet::ReloadRecordFromPath(qCLevelRecord* record, const qSResourcePath& path, u32 flags)
{
    if (!record)
        return false;
    record->m_oPath = path;
    record->m_oStream = path;
    // An empty path has nothing to resolve and gives false without a log entry.
    if (record->m_oStream.IsEmpty())
        return false;
    record->m_oStream.Resolve(&flags);
    return ReadStreamInto(record, record->m_oStream.Get());
}

// Counters

namespace
{
// Lowers a count but not below zero: a surplus call is logged and returns false, which lets the
// caller skip related counts.
bool Lower(i32& count, const qCLevelRecord* record, const char* what)
{
    if (count > 0)
    {
        --count;
        return true;
    }
    qLogWarn("Level %s/%s: its %s count is zero already", record->m_oPath.m_sFolder.CStr(),
             record->m_oPath.m_sName.CStr(), what);
    return false;
}
} // namespace

// Changes the count alone: no links are followed and no level joins the scene.
void qCSceneLevelSet::AddNeighbourReference(qCLevelRecord* record)
{
    if (record)
        ++record->m_iNeighbours;
}

void qCSceneLevelSet::DropNeighbourReference(qCLevelRecord* record)
{
    // A record whose count reaches zero here stays listed; ReleaseNeighbour is the path that also
    // removes it.
    if (record)
        Lower(record->m_iNeighbours, record, "neighbour");
}

void qCSceneLevelSet::AddSubLevelReference(qCLevelRecord* record, bool flagged)
{
    if (!record)
        return;
    // A flagged reference counts in both totals, so it has to be dropped with the same flag it was
    // added with.
    ++record->m_iSubLevels;
    if (flagged)
        ++record->m_iFlaggedSubLevels;
}

void qCSceneLevelSet::DropSubLevelReference(qCLevelRecord* record, bool flagged)
{
    // When the sub-level count was zero already, the flagged count is left alone too.
    if (!record || !Lower(record->m_iSubLevels, record, "sub-level"))
        return;
    if (flagged)
        Lower(record->m_iFlaggedSubLevels, record, "flagged sub-level");
}

void qCSceneLevelSet::AddSubLevelReferences(qCLevelRecord* record)
{
    qCTVector<qCLevelRecord*> chain;
    if (record)
        AddSubLevelReferences(record, chain);
}

// Raises the count of every loaded sub-level below record, then adds record's level to the scene
// if it is in none, so sub-levels join before the level that links to them. With A linking to B
// and B back to A, B and A are counted once each and the walk stops, as A is on the chain.
void qCSceneLevelSet::AddSubLevelReferences(qCLevelRecord* record, qCTVector<qCLevelRecord*>& chain)
{
    chain.Append(record);
    const qCGameLevelLinkVector links = record->m_oLinks.m_vSubLevels;
    for (const qCGameLevelLink& link : links)
        if (Follows(link))
            if (qCLevelRecord* sub = FindRecord(link.m_oRef))
            {
                ++sub->m_iSubLevels;
                if (!chain.Contains(sub))
                    AddSubLevelReferences(sub, chain);
            }
    // The chain holds the current path of links, not everything visited: a sub-level shared by two
    // branches is walked and counted once for each.
    chain.Remove(record);
    qCGameLevel& level = record->m_oLevel;
    if (m_pScene && !level.GetScene())
    {
        level.SetOwner(m_pScene->GetGame());
        m_pScene->AddLevel(&level, false);
    }
}

void qCSceneLevelSet::DropSubLevelReferences(qCLevelRecord* record)
{
    qCTVector<qCLevelRecord*> chain;
    if (record)
        DropSubLevelReferences(record, chain);
}

void qCSceneLevelSet::DropSubLevelReferences(qCLevelRecord* record, qCTVector<qCLevelRecord*>& chain)
{
    if (record->m_iSubLevels != 0)
    {
        --record->m_iSubLevels;
        // The level leaves the scene when neither a sub-level nor a direct reference remains. The
        // record itself stays in m_lRecords.
        if (record->m_iSubLevels == 0 && record->m_iDirect == 0)
            if (qCGameScene* scene = record->m_oLevel.GetScene())
                scene->RemoveLevel(&record->m_oLevel);
    }
    // A record met again on the chain gives back its count only: the links it holds were
    // followed already.
    if (chain.Contains(record))
        return;
    chain.Append(record);
    // The links are followed even if the count above was already zero or is still positive, one
    // step down for each followed link whose record is loaded.
    const qCGameLevelLinkVector links = record->m_oLinks.m_vSubLevels;
    for (const qCGameLevelLink& link : links)
        if (Follows(link))
            if (qCLevelRecord* sub = FindRecord(link.m_oRef))
                DropSubLevelReferences(sub, chain);
    chain.Remove(record);
}
