/*
 * Loads levels together with the levels they link to, counts who holds each record, and destroys a
 * record once nothing holds it. A request walks sub-level and neighbour links and collects new and
 * removed records in an SOperation; Commit then puts new levels into the scene, tells listeners
 * and destroys the removed ones. A request that fails during the walk goes through
 * DiscardOperation instead. Releasing walks the same links as loading, so both walks must follow
 * the same rules or the counts drift apart. Listeners can start further requests in the middle of
 * one, so operations under way are listed in m_vPending.
 */
#include "game_framework/LevelManager.h"

#include "game_framework/GameScene.h"
#include "game_framework/LevelFile.h"
#include "kernel/system/Log.h"
#include "kernel/system/Progress.h"
#include "resources/Library.h"

// Keeps an operation listed in m_vPending for as long as it lives on the stack. Commit and
// DestroyRemoved use that list to strike a record from operations still under way; one left out
// could keep a pointer to a deleted record. Copying is disabled because the list holds the address
// of m_oOp.
class qCLevelManager::CScopedOperation
{
public:
    explicit CScopedOperation(qCLevelManager& manager) : m_rManager(manager) { manager.m_vPending.Append(&m_oOp); }
    ~CScopedOperation()
    {
        m_rManager.m_vPending.Remove(&m_oOp);
        m_oOp.m_vVisiting.Clear();
        m_oOp.m_vNew.Clear();
        m_oOp.m_vRemoved.Clear();
    }
    CScopedOperation(const CScopedOperation&) = delete;
    CScopedOperation& operator=(const CScopedOperation&) = delete;

    SOperation& Get() { return m_oOp; }

private:
    qCLevelManager& m_rManager;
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

qCLevelManager::~qCLevelManager()
{
    DestroyAllRecords();
}

void qCLevelManager::DestroyAllRecords()
{
    // Reference counts are not looked at here and m_oRecordRemoved is not invoked; DestroyRecord
    // takes the level out of its scene.
    while (qCLevelRecord* record = m_lRecords.PopFirst())
        DestroyRecord(record);
    m_vLoadedPaths.Clear();
}

bool qCLevelManager::IsVisiting(const SOperation& op, const qCLevelRecord* record)
{
    for (const qCLevelRecord* visiting : op.m_vVisiting)
        if (visiting == record)
            return true;
    return false;
}

qCLevelRecord* qCLevelManager::FindVisiting(const SOperation& op, const qSResourcePath& path)
{
    for (qCLevelRecord* visiting : op.m_vVisiting)
        if (SamePath(visiting->m_oPath, path))
            return visiting;
    return nullptr;
}

qCLevelRecord* qCLevelManager::FindRecord(const qSResourcePath& path) const
{
    for (qCLevelRecord* record : m_lRecords)
        if (SamePath(record->m_oPath, path))
            return record;
    return nullptr;
}

qCLevelRecord* qCLevelManager::FindRecordOfLevel(const qCGameLevel* level) const
{
    if (!level)
        return nullptr;
    for (qCLevelRecord* record : m_lRecords)
        if (&record->m_oLevel == level)
            return record;
    return nullptr;
}

const qSResourcePath& qCLevelManager::GetLevelStreamReference(const qCGameLevel* level) const
{
    const qCLevelRecord* record = FindRecordOfLevel(level);
    return record ? record->m_oPath : qCResourceRef::GetEmptyReference();
}

bool qCLevelManager::GetLevelStreamName(const qCGameLevel* level, qCTString<qChar>& out) const
{
    const qCLevelRecord* record = FindRecordOfLevel(level);
    if (!record)
        return false;
    const qCTString<qChar>& name = record->m_oPath.m_sName;
    const i32 dot = name.IndexOf('.');
    // Cuts at the first dot, not the last: "Map.a.b" has its first dot at 3 and gives "Map". A
    // name without a dot is taken whole.
    out.Assign(dot < 0 ? qCTStringRef<qChar>(name) : qCTStringRef<qChar>(name.GetData(), u32(dot)));
    return true;
}

qCGameLevel* qCLevelManager::FindLevelByShortId(const qCTStringRef<qChar>& shortId) const
{
    for (qCLevelRecord* record : m_lRecords)
        if (record->m_oIdentifier.UiGetShortId() == shortId)
            return &record->m_oLevel;
    return nullptr;
}

bool qCLevelManager::GetLevelShortId(const qCGameLevel* level, qCTString<qChar>& out) const
{
    const qCLevelRecord* record = FindRecordOfLevel(level);
    if (!record)
        return false;
    out = record->m_oIdentifier.UiGetShortId();
    return !out.IsEmpty();
}

qCGameObject* qCLevelManager::FindGoInLevel(const qCTStringRef<qChar>& shortId,
                                            const qCTStringRef<qChar>& goName) const
{
    qCGameLevel* level = FindLevelByShortId(shortId);
    return level ? level->FindGo(goName) : nullptr;
}

void qCLevelManager::RequestMasterLevelOf(const qCGameLevel* level)
{
    const qCLevelRecord* record = FindRecordOfLevel(level);
    if (record && m_pScene)
        m_pScene->RequestMasterLevel(record->m_oIdentifier.m_oIdentifier.m_oRef);
}

// Reading

qCLevelRecord* qCLevelManager::ReadNewRecord(const qSResourcePath& path, u32 flags)
{
    // The new record is in no list yet: the caller owns it and must either link it into m_lRecords
    // or delete it. A cancelled step, a missing stream and a failed read all delete it and return
    // null.
    auto* record = new qCLevelRecord();
    record->m_oPath = path;
    record->m_oStream = path;
    record->m_oStream.Resolve(&flags);
    qCGameStream* stream = record->m_oStream.Get();
    bool ok = false;
    // The progress step is taken once for each record read, and a cancel reaches the caller as an
    // ordinary load failure.
    if (StepProgress(1.0f) == qProgressCancel)
        qLogInfo("Level %s/%s: loading cancelled", path.m_sFolder.CStr(), path.m_sName.CStr());
    else if (!stream || !stream->IsLoaded() || stream->IsMissing())
        qLogError("Level %s/%s: its game stream cannot be loaded", path.m_sFolder.CStr(), path.m_sName.CStr());
    else if (!ReadLevelFromGameStream(&record->m_oLevel, *stream, &record->m_oIdentifier, &record->m_oLinks))
        qLogError("Level %s/%s cannot be read", path.m_sFolder.CStr(), path.m_sName.CStr());
    else
        ok = true;
    record->m_oStream.Release();
    if (!ok)
    {
        delete record;
        return nullptr;
    }
    return record;
}

// Finds or reads the record for a path and follows its links, but adds no count for the record
// itself: the caller does that, by the kind of link it came through. A record already loaded has
// its links walked again, so a repeated request adds its own share of counts for its release to
// take back. On failure out is null and a record made here is deleted.
bool qCLevelManager::FindOrLoad(const qSResourcePath& path, qCLevelRecord** out, bool followNeighbours, bool flagged,
                                u32 flags, SOperation& op)
{
    SDepthGuard guard(m_uDepth);
    *out = nullptr;
    qCLevelRecord* record = FindRecord(path);
    const bool created = record == nullptr;
    if (record)
    {
        *out = record;
        if (IsVisiting(op, record))
            return true;
    }
    else
    {
        // Take a new level A with sub-level B that names A as its own sub-level: A is in
        // m_vVisiting but not yet in m_lRecords, so B's link is refused with the chain A -> B ->
        // A. New levels deeper than kMaxLinkDepth are refused the same way.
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
    op.m_vVisiting.Append(record);
    if (!followNeighbours || LoadNeighbours(record, op) || m_bForce)
    {
        if (LoadSubLevels(record, flagged, op) || m_bForce)
        {
            op.m_vVisiting.Remove(record);
            if (created)
            {
                // The record joins after its links are loaded, so new levels it links to stand
                // before it in m_vNew and Commit adds them to the scene first.
                op.m_vNew.Append(record);
                m_lRecords.Prepend(record);
            }
            return true;
        }
        if (followNeighbours)
            ReleaseNeighbours(record, op);
    }
    op.m_vVisiting.Remove(record);
    if (created)
        delete record;
    *out = nullptr;
    return false;
}

// Adds one count to the target of each followed sub-level link that loads. The flagged count
// covers levels reached through sub-level links alone. Requesting A, which has sub-level S and
// neighbour B, where B has sub-level T, gives S one sub-level count and one flagged count, T one
// sub-level count and no flagged one, and B one neighbour count.
bool qCLevelManager::LoadSubLevels(qCLevelRecord* record, bool flagged, SOperation& op)
{
    qCTVector<qCLevelRecord*> counted;
    qCTVector<qCLevelRecord*> loaded;
    u32 failures = 0;
    // The links are copied: a load may not change them, but a listener might.
    const qCGameLevelLinkVector links = record->m_oLinks.m_vSubLevels;
    for (const qCGameLevelLink& link : links)
    {
        if (!Follows(link))
            continue;
        qCLevelRecord* sub = FindRecord(link.m_oRef);
        // A record of the chain being loaded is only counted: its links are being followed.
        const bool countOnly = sub && IsVisiting(op, sub);
        if (FindOrLoad(link.m_oRef, &sub, true, flagged, m_uLoadFlags, op))
        {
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
    // With m_bForce the part that loaded stays, and callers go on despite the false result.
    // Otherwise a record that was only counted just loses the count, while a loaded one also had
    // its links walked and needs the full ReleaseSubLevel.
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
    return false;
}

// Follows neighbours one step only: a neighbour's sub-levels come with it, its own neighbours do
// not. If A lists B and B lists C, loading A's neighbours does not reach C through B.
// ReleaseNeighbour mirrors this by releasing sub-levels only.
bool qCLevelManager::LoadNeighbours(qCLevelRecord* record, SOperation& op)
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
        // A new level still being loaded is not in m_lRecords. Without this second lookup, a link
        // back to it would read it again as a separate record.
        if (!other)
            other = FindVisiting(op, link.m_oRef);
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

void qCLevelManager::ReleaseSubLevel(qCLevelRecord* record, bool flagged, SOperation& op)
{
    // Undoes one FindOrLoad and its count. The links are released even when other holders keep the
    // record, because each load of it had walked them. RemoveRecord only unlinks the record and
    // parks it in op, so it can still be read below; deletion waits for DestroyRemoved.
    --record->m_iSubLevels;
    if (flagged)
        --record->m_iFlaggedSubLevels;
    if (!record->IsHeld())
        RemoveRecord(record, op);
    ReleaseNeighbours(record, op);
    ReleaseSubLevels(record, flagged, op);
}

void qCLevelManager::ReleaseNeighbour(qCLevelRecord* record, SOperation& op)
{
    --record->m_iNeighbours;
    if (!record->IsHeld())
        RemoveRecord(record, op);
    ReleaseSubLevels(record, false, op);
}

void qCLevelManager::ReleaseSubLevels(qCLevelRecord* record, bool flagged, SOperation& op)
{
    // An unlinked record is no longer found by FindRecord and is skipped; the depth limit ends
    // walks around a cycle of records that are still held. m_uDepth is shared with loading, and a
    // release can start inside a failing load, so the limit here is the larger one.
    SDepthGuard guard(m_uDepth);
    if (m_uDepth > 2 * kMaxLinkDepth)
        return;
    const qCGameLevelLinkVector links = record->m_oLinks.m_vSubLevels;
    for (const qCGameLevelLink& link : links)
        if (Follows(link))
            if (qCLevelRecord* sub = FindRecord(link.m_oRef))
                ReleaseSubLevel(sub, flagged, op);
}

void qCLevelManager::ReleaseNeighbours(qCLevelRecord* record, SOperation& op)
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

void qCLevelManager::RemoveRecord(qCLevelRecord* record, SOperation& op)
{
    // The link walk can reach a record again after it was unlinked; a second entry in m_vRemoved
    // would delete it twice.
    if (!m_lRecords.Contains(record))
        return;
    ++m_iRemoving;
    qCGameLevel& level = record->m_oLevel;
    // Listeners hear of records whose level they were told joined the scene.
    if (level.GetScene())
        m_oRecordRemoved.Invoke(record);
    qCTNodeList<qCLevelRecord>::Unlink(record);
    op.m_vRemoved.Append(record);
    if (qCGameScene* scene = level.GetScene())
        scene->RemoveLevel(&level);
    --m_iRemoving;
}

void qCLevelManager::DestroyRecord(qCLevelRecord* record)
{
    if (qCGameScene* scene = record->m_oLevel.GetScene())
        scene->RemoveLevel(&record->m_oLevel);
    delete record;
}

// Requests

void qCLevelManager::AddDirectReference(qCLevelRecord* record)
{
    // A level is activated by its first direct reference. Requested twice, the count is 2; the
    // first release leaves 1 and the level active, the second reaches 0 and ReleaseRecord
    // deactivates it. Levels held by links alone are not activated here.
    if (record->m_iDirect == 0)
        record->m_oLevel.SetActive(true);
    ++record->m_iDirect;
}

void qCLevelManager::Commit(SOperation& op)
{
    if (op.m_vNew.IsEmpty() && op.m_vRemoved.IsEmpty())
        return;
    ++m_iNesting;
    while (!op.m_vNew.IsEmpty())
    {
        // The front record is taken out before any callback runs, because a listener may start a
        // request that edits the pending lists. The loop therefore looks at the list afresh each
        // round.
        qCLevelRecord* record = op.m_vNew[0];
        op.m_vNew.RemoveAt(0);
        // Committed once, by whichever operation gets there first.
        for (SOperation* other : m_vPending)
            if (other != &op)
                other->m_vNew.Remove(record);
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
    // Only the outermost commit purges, and not while a record is being removed.
    // SetRequestedLevels raises m_iNesting itself, so a whole set of loads and unloads ends in one
    // PurgeAndNotify.
    if (m_iNesting == 0 && m_iRemoving == 0)
        PurgeAndNotify();
}

void qCLevelManager::DestroyRemoved(SOperation& op)
{
    while (!op.m_vRemoved.IsEmpty())
    {
        qCLevelRecord* record = op.m_vRemoved[0];
        op.m_vRemoved.RemoveAt(0);
        for (SOperation* other : m_vPending)
        {
            other->m_vNew.Remove(record);
            other->m_vVisiting.Remove(record);
        }
        DestroyRecord(record);
    }
}

void qCLevelManager::DiscardOperation(SOperation& op)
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

void qCLevelManager::PurgeAndNotify()
{
    DeleteUnusedResources();
    if (m_pScene)
        m_pScene->NotifySceneChanged();
    DeleteUnusedResources();
}

void qCLevelManager::RemoveLoadedPath(const qSResourcePath& path)
{
    for (u32 i = 0; i < m_vLoadedPaths.GetCount(); ++i)
        if (SamePath(m_vLoadedPaths[i], path))
        {
            m_vLoadedPaths.RemoveAt(i);
            return;
        }
}

bool qCLevelManager::LoadLevel(const qSResourcePath& path, qCLevelRecord** out, bool notify)
{
    qCLevelLoadProgress progress;
    CScopedOperation scoped(*this);
    SOperation& op = scoped.Get();
    qCLevelRecord* record = nullptr;
    if (out)
        *out = nullptr;
    if (!FindOrLoad(path, &record, true, true, m_uLoadFlags, op))
    {
        DiscardOperation(op);
        return false;
    }
    // The path and the direct reference are in place before Commit, so a listener called from it
    // can already unload this level.
    m_vLoadedPaths.Append(path);
    AddDirectReference(record);
    Commit(op);
    if (notify && m_pScene)
        m_pScene->NotifySceneChanged();
    if (out)
        *out = record;
    return true;
}

void qCLevelManager::UnloadLevel(const qSResourcePath& path)
{
    // Only a path a request loaded holds a direct reference to give back.
    qCLevelRecord* record = FindRecord(path);
    if (!record || !m_vLoadedPaths.Contains(path))
        return;
    RemoveLoadedPath(path);
    ReleaseRecord(record);
}

void qCLevelManager::UnloadAll()
{
    while (!m_vLoadedPaths.IsEmpty())
    {
        const u32 count = m_vLoadedPaths.GetCount();
        const qSResourcePath path = m_vLoadedPaths[0];
        UnloadLevel(path);
        // An unchanged count means UnloadLevel had nothing to release; without dropping the entry
        // here the loop would not end.
        if (m_vLoadedPaths.GetCount() == count)
            RemoveLoadedPath(path); // a path without a record
    }
}

void qCLevelManager::UnloadLast()
{
    if (m_vLoadedPaths.IsEmpty())
        return;
    const qSResourcePath path = m_vLoadedPaths[m_vLoadedPaths.GetCount() - 1];
    if (FindRecord(path))
        UnloadLevel(path);
    else
        m_vLoadedPaths.RemoveAt(m_vLoadedPaths.GetCount() - 1);
}

void qCLevelManager::UnloadRecord(qCLevelRecord* record)
{
    if (!record)
        return;
    RemoveLoadedPath(record->m_oPath);
    ReleaseRecord(record);
}

void qCLevelManager::ReleaseRecord(qCLevelRecord* record)
{
    if (!record || !m_lRecords.Contains(record))
        return;
    // A record held by links alone has no direct reference to give back; going on would take away
    // link counts that belong to another holder.
    if (record->m_iDirect <= 0)
    {
        qLogWarn("Level %s/%s: released more often than it was requested", record->m_oPath.m_sFolder.CStr(),
                 record->m_oPath.m_sName.CStr());
        return;
    }
    if (--record->m_iDirect == 0)
        record->m_oLevel.SetActive(false);
    CScopedOperation scoped(*this);
    SOperation& op = scoped.Get();
    if (!record->IsHeld())
        RemoveRecord(record, op);
    ReleaseNeighbours(record, op);
    // The flagged value must match the one used when a direct request loaded the links, or
    // m_iFlaggedSubLevels would no longer add up.
    ReleaseSubLevels(record, true, op);
    Commit(op);
}

// Replaces the requested levels by the given set. With A and B loaded and a set of B and C, A is
// unloaded, B is left alone and C is loaded. The first failure stops the loading: levels already
// unloaded are not brought back, and levels already loaded stay.
bool qCLevelManager::SetRequestedLevels(const Paths& set, bool purge)
{
    ++m_iNesting;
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

bool qCLevelManager::LoadSingleLevel(const qSResourcePath& path, bool purge)
{
    Paths set;
    set.Append(path);
    return SetRequestedLevels(set, purge);
}

qCLevelRecord* qCLevelManager::CreateEmptyLevel()
{
    auto* record = new qCLevelRecord();
    CScopedOperation scoped(*this);
    SOperation& op = scoped.Get();
    m_lRecords.Prepend(record);
    // No path is set on the record; it is listed as it stands, so UnloadAll and UnloadLast reach
    // this level too.
    m_vLoadedPaths.Append(record->m_oPath);
    op.m_vNew.Append(record);
    AddDirectReference(record);
    Commit(op);
    return record;
}

// Takes a record the caller has read but not linked, loads its links, gives it a direct reference
// and commits. On false the record is in no list and still belongs to the caller, who discards the
// operation and deletes it.
bool qCLevelManager::Register(qCLevelRecord* record, SOperation& op)
{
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

// Reads a new record without looking for an existing one; AcquireRecord looks first. The path is
// not added to m_vLoadedPaths, so UnloadAll does not cover this reference and the holder returns
// it through ReleaseRecord or UnloadRecord.
bool qCLevelManager::LoadRecord(const qSResourcePath& path, qCLevelRecord** out)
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
        DiscardOperation(op);
        delete record;
        return false;
    }
    if (out)
        *out = record;
    return true;
}

bool qCLevelManager::AcquireRecord(const qSResourcePath& path, qCLevelRecord** out)
{
    qCLevelRecord* record = FindRecord(path);
    if (!record)
        return LoadRecord(path, out);
    if (out)
        *out = record;
    CScopedOperation scoped(*this);
    SOperation& op = scoped.Get();
    op.m_vVisiting.Append(record);
    // The links of the loaded record are walked again, as in FindOrLoad, so that ReleaseRecord
    // later takes back counts this request added.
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

bool qCLevelManager::LoadLevelFromStream(const qSResourcePath& path, qIReadBinaryStream& stream,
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
    m_vLoadedPaths.Append(path);
    if (out)
        *out = record;
    return true;
}
