#include "serialisation/Stream.h"

#include <memory>

qCTString<qChar> qIReadTextStream::GetName()
{
    // The spelling is part of the messages callers print.
    return qCTString<qChar>("<Unbknown Text Stream>");
}

bool qIWriteTextStream::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const bool ok = VPrintf(format, args);
    va_end(args);
    return ok;
}

qCTString<qChar> qIReadBinaryStream::GetName()
{
    return qCTString<qChar>();
}

bool CopyTextStream(qIReadTextStream& from, qIWriteTextStream& to)
{
    if (from.IsEof())
        return true;
    // Too large for a worker thread's stack.
    constexpr u32 kLineSize = 65000;
    const std::unique_ptr<char[]> line(new char[kLineSize]);
    do
    {
        const i32 length = from.ReadLine(line.get(), kLineSize);
        if (length < 0)
            return false;
        // An empty result that reached the end is the end itself, not a line of the source.
        if (length == 0 && from.IsEof())
            break;
        if (!to.WriteLine(qCTString<qChar>(line.get(), u32(length))))
            return false;
    } while (!from.IsEof());
    return true;
}
