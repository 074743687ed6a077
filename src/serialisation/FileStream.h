// Text and binary streams over a C runtime FILE opened through the kernel's OpenFile. A stream
// owns its file: opening again closes the old one first, and destruction closes it.
//
// Text streams behave as the C runtime's text mode: a line feed written reaches the disk as
// CR LF (a CR LF written by the caller is kept, not doubled), and CR LF read back arrives as a
// line feed. Text is bytes: no character set conversion, no byte-order mark.
#pragma once

#include "kernel/text/String.h"
#include "platform/Types.h"
#include "serialisation/Stream.h"

#include <cstdio>
#include <memory>

class qCMemoryBinaryStream;

// The file and the state shared by both file streams.
class qCFileStreamHandle
{
public:
    enum EState : u32
    {
        Reading = 0,
        Writing = 1,
        Closed = 3,
    };

    qCFileStreamHandle() = default;
    qCFileStreamHandle(const qCFileStreamHandle&) = delete;
    qCFileStreamHandle& operator=(const qCFileStreamHandle&) = delete;
    ~qCFileStreamHandle() { Close(); }

    // Closes the file when one is open; false when buffered data could not be written.
    bool Close();
    bool IsOpen() const { return m_pFile != nullptr; }
    bool IsOpenForRead() const { return m_pFile && m_uState != Writing; }
    bool IsOpenForWrite() const { return m_pFile && m_uState != Reading; }
    FILE* GetFile() const { return m_pFile; }
    u32 GetState() const { return m_uState; }
    // The path of the open file, for messages; empty when closed.
    const qCTString<qChar>& GetPath() const { return m_sPath; }

protected:
    bool Open(const char* path, bool write, bool binary);
    // Bytes from the file position to the end of the open file, or -1.
    i64 RemainingBytes() const;

    // Reads moved the file position by bytes (-1: by an unknown amount).
    void Advanced(i64 bytes) const { m_iReadPos = bytes >= 0 && m_iReadPos >= 0 ? m_iReadPos + bytes : -1; }

    FILE* m_pFile = nullptr;
    u32 m_uState = Closed;
    qCTString<qChar> m_sPath;
    // The size of a file opened for reading, taken once at opening; -1 when unknown.
    i64 m_iReadSize = -1;
    // The read position as the reads moved it, so that asking for it costs no system call; -1 when
    // it must be asked of the file once.
    mutable i64 m_iReadPos = -1;
    // The read buffer, larger than the C runtime's own: a level is read in a few large reads.
    std::unique_ptr<char[]> m_pReadBuffer;
};

class qCFileTextStream : public qIWriteTextStream, public qIReadTextStream, public qCFileStreamHandle
{
public:
    // Existing file, read, shared for reading; false leaves the stream closed.
    bool OpenRead(const char* path);
    bool OpenRead(const char* path, qIReadTextStream*& outStream);
    // Created or truncated, write.
    bool OpenWrite(const char* path);
    bool OpenWrite(const char* path, qIWriteTextStream*& outStream);

    using qIReadTextStream::ReadLine;
    // -1 on a read error or when the line with its line feed needs more than size - 1 bytes,
    // unless the file ended.
    i32 ReadLine(char* buffer, u32 size) override;
    bool ReadHex(u32* value) override;
    // Only true once a read has hit the end.
    bool IsEof() override;
    // The path of the open file.
    qCTString<qChar> GetName() override;
    i64 GetRemaining() override;

    bool WriteLine(const qCTString<qChar>& text) override;
    // False when nothing was written, so an empty result reports false.
    [[gnu::format(printf, 2, 3)]] bool Printf(const char* format, ...) override;
    // False only when the write fails.
    bool VPrintf(const char* format, va_list args) override;

private:
    bool WriteText(const char* text, u64 length);
    i32 FormatAndWrite(const char* format, va_list args, bool& outWritten);

    bool m_bLastWasCR = false;
};

class qCFileBinaryStream : public qIWriteBinaryStream, public qIReadBinaryStream, public qCFileStreamHandle
{
public:
    bool OpenRead(const char* path);
    bool OpenRead(const char* path, qIReadBinaryStream*& outStream);
    bool OpenWrite(const char* path);
    bool OpenWrite(const char* path, qIWriteBinaryStream*& outStream);

    bool Read(void* destination, u64 size) override;
    bool IsEof() override;
    void Rewind() override;
    // The path of the open file.
    qCTString<qChar> GetName() override;
    i64 GetRemaining() override;
    i64 Write(const void* source, u64 size) override;

    // Bytes of the open file (including those still buffered for writing), or -1.
    i64 GetSize();
    // Absolute position from the start.
    bool Seek(i32 position);
    // Up to size bytes; false only on a read error (the end of the file is not one).
    bool ReadSome(void* destination, u64 size, u64& outCount);
    // The whole open file into target's buffer, sized exactly once. An empty file frees the
    // buffer and resets the read position; otherwise the positions stay.
    bool ReadInto(qCMemoryBinaryStream& target);
};

// Closes the stream's file when it goes out of scope.
struct qSFileStreamCloser
{
    qCFileStreamHandle* m_pStream = nullptr;

    qSFileStreamCloser() = default;
    explicit qSFileStreamCloser(qCFileStreamHandle* stream) : m_pStream(stream) {}
    qSFileStreamCloser(const qSFileStreamCloser&) = delete;
    qSFileStreamCloser& operator=(const qSFileStreamCloser&) = delete;
    ~qSFileStreamCloser()
    {
        if (m_pStream && m_pStream->IsOpen())
            m_pStream->Close();
    }
};

// Opens path, reads the whole file into target and closes it; true only when both succeed.
bool ReadWholeFile(qCMemoryBinaryStream& target, const char* path);
