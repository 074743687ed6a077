// Change notifications for a whole folder tree. inotify watches one folder at a time, so every
// subfolder gets its own watch, and folders that appear later are added as they are reported.
#pragma once

#include <string>
#include <unordered_map>

class qCFolderTreeNotify
{
public:
    qCFolderTreeNotify() = default;
    qCFolderTreeNotify(const qCFolderTreeNotify&) = delete;
    qCFolderTreeNotify& operator=(const qCFolderTreeNotify&) = delete;
    ~qCFolderTreeNotify() { Close(); }

    // Watches folder (POSIX form) and its subfolders; false when the folder itself cannot be watched.
    bool Open(const std::string& folder);
    void Close();
    bool IsOpen() const { return m_iFd >= 0; }
    // Reads every pending event without waiting; true when one of them reports a change.
    bool Drain();

private:
    void WatchTree(const std::string& folder, bool root);

    int m_iFd = -1;
    std::unordered_map<int, std::string> m_Folders;
};
