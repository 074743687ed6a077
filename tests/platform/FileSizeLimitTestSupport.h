// A lowered file-size limit for one test: the way to make the disk refuse data part-way, which
// works for the superuser too (permissions do not bind it).
#pragma once

#include <signal.h>
#include <sys/resource.h>

// Lets the process write regular files only up to limit bytes while alive; a write past it fails
// (EFBIG) instead of raising SIGXFSZ. Writes up to the limit succeed, so a longer one is short first.
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit(rlim_t limit)
    {
        m_OldHandler = ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_Old);
        rlimit lowered = m_Old;
        lowered.rlim_cur = limit;
        m_bSet = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~ScopedFileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_Old);
        ::signal(SIGXFSZ, m_OldHandler);
    }
    bool IsSet() const { return m_bSet; }

private:
    rlimit m_Old{};
    sighandler_t m_OldHandler = nullptr;
    bool m_bSet = false;
};
