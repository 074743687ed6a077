// Text and binary streams over memory: a text string with a read position, and a byte vector
// with independent read and write positions.
#pragma once

#include "kernel/text/String.h"
#include "platform/Types.h"
#include "kernel/containers/Vector.h"
#include "serialisation/Stream.h"

class qCMemoryTextStream : public qIWriteTextStream, public qIReadTextStream
{
public:
    // Readers assign the whole text and set the read position to 0; writers take the text after.
    qCTString<qChar> m_sText;
    i32 m_iReadPos = 0;

    using qIReadTextStream::ReadLine;
    // The text ends at its first NUL. Copies up to the next CR or LF (at most size - 1
    // characters), then skips every CR and LF that follows, so blank lines after a line are
    // consumed with it. A longer line is cut and its rest comes back as the next line.
    i32 ReadLine(char* buffer, u32 size) override;
    // Scans "%02x" at the read position, then always moves on by 2.
    bool ReadHex(u32* value) override;
    bool IsEof() override;
    i64 GetRemaining() override;

    bool WriteLine(const qCTString<qChar>& text) override;
    [[gnu::format(printf, 2, 3)]] bool Printf(const char* format, ...) override;
    bool VPrintf(const char* format, va_list args) override;

private:
    // Where the text ends (its first NUL or its length). Found once per text rather than on every
    // read, so reading a text line by line stays linear in its length.
    i64 TextEnd();

    const char* m_pEndText = nullptr;
    u32 m_uEndLength = 0;
    i64 m_iEnd = 0;
};

// The unread part of a memory binary stream.
struct qSMemoryUnread
{
    u32 uSize = 0;
    u8* pData = nullptr;
};

class qCMemoryBinaryStream : public qIWriteBinaryStream, public qIReadBinaryStream
{
public:
    qCTVector<u8> m_Buffer;
    u32 m_uReadPos = 0;
    u32 m_uWritePos = 0;

    u32 GetSize() const { return m_Buffer.GetCount(); }

    // Fails at the end (also for size 0) and, without copying, when fewer than size bytes remain.
    bool Read(void* destination, u64 size) override;
    bool IsEof() override;
    i64 GetRemaining() override;
    // Read position back to 0; the write position stays.
    void Rewind() override;
    // Writes at the write position, growing the buffer by the missing bytes only.
    i64 Write(const void* source, u64 size) override;

    qSMemoryUnread GetUnread();
    void SetReadPos(u32 position) { m_uReadPos = position; }
    bool SkipRead(i64 offset);
    bool SetWritePos(u32 position);
    bool SkipWrite(i64 offset);

    // Both positions become 0. n > 0: the buffer holds exactly n bytes (new ones zero), whose
    // address is returned; n = 0: the storage is freed and null is returned.
    u8* SetBufferSize(u32 n);
    // Frees the storage; both positions become 0.
    void Clear();
};

// A read-only view of bytes that the caller keeps alive and unchanged while it is read.
class qCMemoryViewStream : public qIReadBinaryStream
{
public:
    qCMemoryViewStream(const u8* data, u32 size) : m_pData(data), m_uSize(data ? size : 0) {}

    // As qCMemoryBinaryStream::Read: fails at the end (also for size 0) and, without copying, when
    // fewer than size bytes remain.
    bool Read(void* destination, u64 size) override;
    bool IsEof() override { return m_uReadPos >= m_uSize; }
    i64 GetRemaining() override { return i64(m_uSize - m_uReadPos); }
    void Rewind() override { m_uReadPos = 0; }

    const u8* m_pData;
    u32 m_uSize;
    u32 m_uReadPos = 0;
};

// Writes the whole buffer of memory (whatever its positions) with one Write.
i64 WriteMemoryStreamTo(qIWriteBinaryStream& to, const qCMemoryBinaryStream& memory);
