/*
 * Detects file changes by polling, in two independent ways. Folder trees are watched through
 * notification objects that the watcher owns by way of its watches, and the watcher merges their
 * results into one answer, at once or after a quiet period. A single file is instead checked by
 * comparing its time stamps with the last ones seen, in one shared instance behind the free
 * functions. In both, a poll that returns true uses up the change, so one caller should act on it.
 */
#include "kernel/files/FileWatch.h"

#include "kernel/text/AsciiCase.h"
#include "kernel/files/File.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/FolderNotify.h"

namespace
{
bool EqualsNoCase(const qCTStringRef<qChar>& a, const qCTStringRef<qChar>& b)
{
    const u32 n = a.GetLength();
    if (n != b.GetLength())
        return false;
    for (u32 i = 0; i < n; ++i)
        if (ToLowerAscii(a[i]) != ToLowerAscii(b[i]))
            return false;
    return true;
}
} // namespace

qCFolderWatch::qCFolderWatch() = default;

qCFolderWatch::~qCFolderWatch()
{
    Close();
}

bool qCFolderWatch::Open(const qCTStringRef<qChar>& path)
{
    Close();
    // Set before the attempt and left set by Close, so WasOpened tells that opening was tried,
    // while IsWatching tells whether it worked.
    m_bOpened = true;
    const std::string posix = ToPosixPath(path);
    qCFolderTreeNotify* notify = new qCFolderTreeNotify;
    if (!notify->Open(posix))
    {
        delete notify;
        return false;
    }
    m_pNotify = notify;
    m_sPath.Assign(path);
    return true;
}

bool qCFolderWatch::Poll()
{
    return m_pNotify && m_pNotify->Drain();
}

void qCFolderWatch::Close()
{
    delete m_pNotify;
    m_pNotify = nullptr;
    m_sPath.Clear();
}

bool qCFolderWatch::IsWatching() const
{
    return m_pNotify && m_pNotify->IsOpen();
}

qCFolderWatch* qCFolderWatcher::Find(const qCTStringRef<qChar>& path) const
{
    for (qCFolderWatch* watch : m_vWatches)
        if (EqualsNoCase(watch->GetPath(), path))
            return watch;
    return nullptr;
}

qCFolderWatch* qCFolderWatcher::Add(const qCTStringRef<qChar>& path)
{
    if (qCFolderWatch* found = Find(path))
        return found;
    qCFolderWatch* watch = new qCFolderWatch;
    watch->Open(path);
    m_vWatches.Append(watch);
    return watch;
}

void qCFolderWatcher::Remove(const qCTStringRef<qChar>& path)
{
    for (u32 i = 0; i < m_vWatches.GetCount(); ++i)
    {
        if (EqualsNoCase(m_vWatches[i]->GetPath(), path))
        {
            // The watcher owns its watches, so a pointer got from Add or Find dangles from here
            // on.
            delete m_vWatches[i];
            m_vWatches.RemoveAt(i);
            return;
        }
    }
}

void qCFolderWatcher::Clear()
{
    for (qCFolderWatch* watch : m_vWatches)
        delete watch;
    m_vWatches.Clear();
    // A delayed report that is due stays due: the changes it stands for did happen.
}

bool qCFolderWatcher::PollWatches()
{
    bool changed = false;
    for (qCFolderWatch* watch : m_vWatches)
        if (watch->Poll())
            changed = true;
    return changed;
}

bool qCFolderWatcher::Poll()
{
    return PollAt(m_bDelay ? GetWallClockMicroseconds() : 0);
}

bool qCFolderWatcher::PollAt(i64 nowMicroseconds)
{
    const bool changed = PollWatches();
    if (!m_bDelay)
        return changed;
    // A deadline of 0 means that no report is pending.
    if (m_iDeadline != 0 && nowMicroseconds >= m_iDeadline)
    {
        // Changes seen in this same poll belong to this report.
        m_iDeadline = 0;
        return true;
    }
    // Each further change pushes the report back: changes seen at 1000000 and 1100000 move the
    // deadline from 1250000 to 1350000, and the first poll at or after that returns true.
    if (changed)
        m_iDeadline = nowMicroseconds + kDelayMicroseconds;
    return false;
}

void qSFileChangePoll::SetPath(const qCTStringRef<qChar>& path)
{
    m_sPath.Assign(path);
    // With both times at 0 the next HasChanged looks at the disk without waiting, and an existing
    // file counts as changed.
    m_iLastCheck = 0;
    m_iLastFileTime = 0;
}

void qSFileChangePoll::Reset()
{
    m_sPath.Clear();
    m_iLastCheck = 0;
    m_iLastFileTime = 0;
}

bool qSFileChangePoll::HasChanged(i64 nowSeconds)
{
    // Strictly more than the interval must pass: with 1 second and a check at 100, a call at 101
    // is skipped and one at 102 reads the disk.
    if (nowSeconds - m_iLastCheck <= m_iIntervalSeconds)
        return false;
    m_iLastCheck = nowSeconds;
    i64 fileTime = 0;
    qSPlatformFileInfo info;
    if (!m_sPath.IsEmpty() && GetPlatformFileInfo(ToPosixPath(m_sPath).c_str(), info))
        fileTime = info.m_iModificationSeconds > info.m_iChangeSeconds ? info.m_iModificationSeconds
                                                                       : info.m_iChangeSeconds;
    if (fileTime == m_iLastFileTime)
        return false;
    // A file that vanishes is stored as 0 without a report, so its return is reported even with
    // its old time.
    m_iLastFileTime = fileTime;
    return fileTime != 0;
}

qSFileChangePoll& GetFileChangePoll()
{
    static qSFileChangePoll poll;
    return poll;
}

void FileChangePollSetPath(const qCTStringRef<qChar>& path)
{
    GetFileChangePoll().SetPath(path);
}

void FileChangePollReset()
{
    GetFileChangePoll().Reset();
}

bool FileChangePollHasChanged()
{
    // Whole seconds of the wall clock (the time is never before 1970 here).
    return GetFileChangePoll().HasChanged(GetWallClockMicroseconds() / 1000000);
}
