#include "platform/SecureRandom.h"

#include <cerrno>
#include <sys/random.h>

bool FillSecureRandom(void* bytes, u64 count)
{
    u8* p = static_cast<u8*>(bytes);
    while (count > 0)
    {
        const ssize_t n = getrandom(p, count, 0);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        count -= u64(n);
    }
    return true;
}
