// Polled change detection: folder trees through the system's change notifications, and one file
// through its time stamps. Nothing here runs a thread or blocks; the owner asks once per frame.
#pragma once

#include "kernel/text/String.h"
#include "platform/Types.h"
#include "kernel/containers/Vector.h"

class qCFolderTreeNotify;

// One watched folder tree.
class qCFolderWatch
{
public:
    qCFolderWatch();
    qCFolderWatch(const qCFolderWatch&) = delete;
    qCFolderWatch& operator=(const qCFolderWatch&) = delete;
    ~qCFolderWatch();

    // Watches path and everything below it; false when it cannot be watched.
    bool Open(const qCTStringRef<qChar>& path);
    // True when something changed since the last poll (never waits); the watch stays armed.
    bool Poll();
    void Close();

    const qCTString<qChar>& GetPath() const { return m_sPath; }
    bool WasOpened() const { return m_bOpened; }
    bool IsWatching() const;

private:
    qCTString<qChar> m_sPath;
    bool m_bOpened = false;
    qCFolderTreeNotify* m_pNotify = nullptr;
};

class qCFolderWatcher
{
public:
    static constexpr i64 kDelayMicroseconds = 250000;

    qCFolderWatcher() = default;
    qCFolderWatcher(const qCFolderWatcher&) = delete;
    qCFolderWatcher& operator=(const qCFolderWatcher&) = delete;
    ~qCFolderWatcher() { Clear(); }

    // The watch of path (case ignored), created when there is none. A watch that cannot be
    // opened is kept too; it never reports a change.
    qCFolderWatch* Add(const qCTStringRef<qChar>& path);
    qCFolderWatch* Find(const qCTStringRef<qChar>& path) const;
    void Remove(const qCTStringRef<qChar>& path);
    void Clear();
    u32 GetCount() const { return m_vWatches.GetCount(); }

    // With the delay on, a burst of changes is reported once, a quarter of a second after the last
    // change seen before the report.
    void SetDelay(bool delay) { m_bDelay = delay; }
    bool GetDelay() const { return m_bDelay; }

    bool Poll();
    // Poll with the given system time (microseconds); the time is read only with the delay on.
    bool PollAt(i64 nowMicroseconds);

private:
    bool PollWatches();

    qCTVector<qCFolderWatch*> m_vWatches;
    bool m_bDelay = false;
    i64 m_iDeadline = 0;
};

// The time-stamp poll of one file (one global instance).
struct qSFileChangePoll
{
    qCTString<qChar> m_sPath;
    i64 m_iIntervalSeconds = 1;
    i64 m_iLastCheck = 0;
    i64 m_iLastFileTime = 0;

    void SetPath(const qCTStringRef<qChar>& path);
    void Reset();
    // True when the file's time (the newer of its modification and change times) differs from the
    // last one seen and is not 0. The disk is read at most once per interval.
    bool HasChanged(i64 nowSeconds);
};

qSFileChangePoll& GetFileChangePoll();
void FileChangePollSetPath(const qCTStringRef<qChar>& path);
void FileChangePollReset();
bool FileChangePollHasChanged();
