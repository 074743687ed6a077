// The four stream interfaces of the serialisation layer: line-oriented text input and output and
// raw binary input and output. The file and memory classes are in FileStream.h and MemoryStream.h.
// Streams are plain objects, usually on the caller's stack; they never retry and never log.
#pragma once

#include "kernel/text/String.h"
#include "platform/Types.h"

#include <cstdarg>

class qIReadTextStream
{
public:
    virtual ~qIReadTextStream() = default;
    // Reads one line without its line end into buffer (always NUL-terminated when size > 0).
    // Returns the number of characters stored, 0 for an empty line and at the end of the stream
    // (tell the two apart with IsEof), or -1 when the line cannot be read.
    virtual i32 ReadLine(char* buffer, u32 size) = 0;
    // Scans one "%02x" number; true when one value was converted.
    virtual bool ReadHex(u32* value) = 0;
    virtual bool IsEof() = 0;
    virtual qCTString<qChar> GetName();
    // Bytes from the read position to the end, or -1 when the stream cannot tell. Loaders check
    // counts read from the stream against it before they allocate for them.
    virtual i64 GetRemaining() { return -1; }

    template <u32 N>
    i32 ReadLine(char (&buffer)[N])
    {
        return ReadLine(buffer, N);
    }
};

class qIWriteTextStream
{
public:
    virtual ~qIWriteTextStream() = default;
    // Writes the text's bytes and one line feed; true when everything was written.
    virtual bool WriteLine(const qCTString<qChar>& text) = 0;
    // printf-style output without a line end.
    [[gnu::format(printf, 2, 3)]] virtual bool Printf(const char* format, ...) = 0;
    virtual bool VPrintf(const char* format, va_list args) = 0;

    [[gnu::format(printf, 2, 3)]] bool Format(const char* format, ...);
};

class qIReadBinaryStream
{
public:
    virtual ~qIReadBinaryStream() = default;
    // Reads exactly size bytes; false otherwise.
    virtual bool Read(void* destination, u64 size) = 0;
    virtual bool IsEof() = 0;
    virtual void Rewind() = 0;
    virtual qCTString<qChar> GetName();
    // Bytes from the read position to the end, or -1 when the stream cannot tell.
    virtual i64 GetRemaining() { return -1; }
};

class qIWriteBinaryStream
{
public:
    virtual ~qIWriteBinaryStream() = default;
    // Returns size on success (0 for size 0), -1 on failure.
    virtual i64 Write(const void* source, u64 size) = 0;
};

// Copies every line of from to to, each written with one line feed. The empty read that finds
// the end of a file source is not copied as a line.
bool CopyTextStream(qIReadTextStream& from, qIWriteTextStream& to);
