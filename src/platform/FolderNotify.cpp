#include "platform/FolderNotify.h"

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr uint32_t kChangeMask = IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                 IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;
} // namespace

bool qCFolderTreeNotify::Open(const std::string& folder)
{
    Close();
    if (folder.empty())
        return false;
    m_iFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_iFd < 0)
        return false;
    WatchTree(folder, true);
    if (m_Folders.empty())
    {
        Close();
        return false;
    }
    return true;
}

void qCFolderTreeNotify::Close()
{
    if (m_iFd >= 0)
        ::close(m_iFd);
    m_iFd = -1;
    m_Folders.clear();
}

void qCFolderTreeNotify::WatchTree(const std::string& folder, bool root)
{
    // Subfolders are never followed through links, so a link cannot make the walk loop.
    const uint32_t mask = kChangeMask | IN_ONLYDIR | (root ? 0u : uint32_t(IN_DONT_FOLLOW));
    const int wd = ::inotify_add_watch(m_iFd, folder.c_str(), mask);
    if (wd < 0)
        return; // out of watches or gone meanwhile: the rest of the tree still reports
    m_Folders[wd] = folder;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir))
    {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        std::string child = folder;
        if (child.back() != '/')
            child += '/';
        child += name;
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN)
        {
            struct stat st;
            isFolder = ::lstat(child.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        if (isFolder)
            WatchTree(child, false);
    }
    ::closedir(dir);
}

bool qCFolderTreeNotify::Drain()
{
    if (m_iFd < 0)
        return false;
    bool changed = false;
    alignas(inotify_event) char buffer[8192];
    for (;;)
    {
        const ssize_t n = ::read(m_iFd, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n;)
        {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof(event));
            const char* name = buffer + at + sizeof(inotify_event);
            at += ssize_t(sizeof(inotify_event) + event.len);
            if (event.mask & IN_Q_OVERFLOW)
            {
                changed = true;
                continue;
            }
            if (event.mask & IN_IGNORED)
            {
                m_Folders.erase(event.wd);
                continue;
            }
            if (event.mask & kChangeMask)
                changed = true;
            if ((event.mask & IN_ISDIR) && (event.mask & (IN_CREATE | IN_MOVED_TO)) && event.len > 0)
            {
                const auto found = m_Folders.find(event.wd);
                if (found != m_Folders.end())
                {
                    std::string child = found->second;
                    if (child.back() != '/')
                        child += '/';
                    child.append(name, ::strnlen(name, event.len));
                    WatchTree(child, false);
                }
            }
        }
    }
    return changed;
}
