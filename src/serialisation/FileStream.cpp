/*
 * Opens, reads, writes and closes C runtime files for a text stream and a binary stream built on
 * one shared handle. Open closes the previous file and sets up the state the later calls rely on.
 * Reads tell Advanced how far they moved, so RemainingBytes can answer from the stored size and
 * position and asks ftell only when a read or seek left the position unknown. Text lines pass
 * through ReadTextModeLine and WriteText, which convert the line ends themselves, while the binary
 * methods hand whole blocks to fread and fwrite.
 */
#include "serialisation/FileStream.h"

#include "kernel/files/File.h"
#include "serialisation/MemoryStream.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

namespace
{
constexpr size_t kReadBufferSize = 64 * 1024;
} // namespace

bool qCFileStreamHandle::Close()
{
    // Closing a closed stream succeeds, so Open and the destructor can call this without checking.
    if (!m_pFile)
        return true;
    const bool ok = CloseFile(m_pFile);
    m_pFile = nullptr;
    m_uState = Closed;
    m_sPath.Clear();
    m_iReadSize = -1;
    m_iReadPos = -1;
    // The FILE uses this buffer until it is closed, so it is freed only after CloseFile.
    m_pReadBuffer.reset();
    return ok;
}

bool qCFileStreamHandle::Open(const char* path, bool write, bool binary)
{
    // The old file goes first, so a failed opening leaves the stream closed rather than on its
    // former file.
    Close();
    const qSFileOpenMode mode = write ? qSFileOpenMode(qSFileOpenMode::Any, qSFileOpenMode::Write, binary)
                                      : qSFileOpenMode(qSFileOpenMode::Existing, qSFileOpenMode::Read, binary);
    FILE* file = nullptr;
    if (!path || !OpenFile(file, qCFilePath(path), mode) || !file)
        return false;
    m_pFile = file;
    m_uState = write ? Writing : Reading;
    m_sPath.Assign(qCTStringRef<qChar>(path));
    u64 size = 0;
    // -1 marks a stream opened for writing or a size that could not be had; RemainingBytes then
    // answers -1 as well.
    m_iReadSize = !write && GetOpenFileSize(file, size) && size <= u64(INT64_MAX) ? i64(size) : -1;
    m_iReadPos = write ? -1 : 0;
    if (!write)
    {
        // setvbuf has to come before the first read of the file. A failed allocation gives null
        // here instead of throwing.
        m_pReadBuffer.reset(new (std::nothrow) char[kReadBufferSize]);
        // Without it the C runtime's own buffer serves.
        if (m_pReadBuffer && std::setvbuf(file, m_pReadBuffer.get(), _IOFBF, kReadBufferSize) != 0)
            m_pReadBuffer.reset();
    }
    return true;
}

i64 qCFileStreamHandle::RemainingBytes() const
{
    // Loaders ask before every counted read: the size is not asked of the system each time.
    if (!m_pFile || m_uState != Reading || m_iReadSize < 0)
        return -1;
    if (m_iReadPos < 0)
    {
        const long pos = std::ftell(m_pFile);
        if (pos < 0)
            return -1;
        // Kept for the next call, so one unknown move costs a single ftell. With size 100 and
        // position 40 the answer is 60; at or past the end it is 0.
        m_iReadPos = pos;
    }
    return m_iReadPos < m_iReadSize ? m_iReadSize - m_iReadPos : 0;
}

// ---------------------------------------------------------------------------------------------
// Text

bool qCFileTextStream::OpenRead(const char* path)
{
    m_bLastWasCR = false;
    return Open(path, false, false);
}

bool qCFileTextStream::OpenRead(const char* path, qIReadTextStream*& outStream)
{
    if (!OpenRead(path))
        return false;
    outStream = this;
    return true;
}

bool qCFileTextStream::OpenWrite(const char* path)
{
    // A CR that ended the previous file's text must not count as the one before this file's first
    // line feed.
    m_bLastWasCR = false;
    return Open(path, true, false);
}

bool qCFileTextStream::OpenWrite(const char* path, qIWriteTextStream*& outStream)
{
    if (!OpenWrite(path))
        return false;
    outStream = this;
    return true;
}

namespace
{
// The kernel's line reader with the text mode's CR LF folded into one line feed: stores bytes
// until a line feed is stored (true) or size - 1 bytes are (false); at the end of the file sets
// atEnd and succeeds when something was stored.
bool ReadTextModeLine(FILE* file, char* buffer, u64 size, bool& atEnd, i64& consumed)
{
    atEnd = false;
    consumed = 0;
    if (size == 0)
        return true;
    u64 stored = 0;
    for (;;)
    {
        // Tested before the next byte is taken, so nothing is read that cannot be stored. With
        // size 4, "abc" and a line feed fill the buffer at "abc" and return false, the line feed
        // staying in the file; size 5 takes the whole line.
        if (stored + 1 >= size)
        {
            buffer[size - 1] = '\0';
            return false;
        }
        int c = std::getc(file);
        if (c == EOF)
        {
            buffer[stored] = '\0';
            if (std::ferror(file))
                return false;
            atEnd = true;
            // A last line without a line feed still counts as a line; false together with atEnd
            // means nothing was left.
            return stored > 0;
        }
        ++consumed;
        if (c == '\r')
        {
            // A CR is dropped only when a line feed follows. Any other byte is pushed back and not
            // counted, so consumed matches the bytes really taken from the file: 2 for CR LF,
            // although one is stored.
            const int next = std::getc(file);
            if (next == '\n')
            {
                c = '\n';
                ++consumed;
            }
            else if (next != EOF)
                std::ungetc(next, file);
        }
        buffer[stored++] = char(c);
        if (c == '\n')
        {
            buffer[stored] = '\0';
            return true;
        }
    }
}
} // namespace

i32 qCFileTextStream::ReadLine(char* buffer, u32 size)
{
    if (size == 0)
        return 0;
    buffer[0] = '\0';
    if (!m_pFile)
        return -1;
    bool atEnd = false;
    i64 consumed = 0;
    const bool whole = ReadTextModeLine(m_pFile, buffer, size, atEnd, consumed);
    // Done before the early returns, so the position stays right even when the line did not fit.
    Advanced(std::ferror(m_pFile) ? -1 : consumed);
    // Not whole and not at the end means a full buffer or a read error. The end of the file with
    // nothing stored goes on and gives 0, as a blank line does.
    if (!whole && !atEnd)
        return -1;
    if (buffer[0] == '\0')
        return 0;
    const size_t cut = std::strcspn(buffer, "\r\n");
    buffer[cut] = '\0';
    return i32(cut);
}

bool qCFileTextStream::ReadHex(u32* value)
{
    if (!m_pFile)
        return false;
    unsigned int scanned = 0;
    // The scan may skip white space: the position is asked again when wanted.
    Advanced(-1);
    // At most two hex digits are taken: "1F2A" gives 31, and the next call 42. On failure value is
    // left alone.
    if (std::fscanf(m_pFile, "%02x", &scanned) != 1)
        return false;
    *value = scanned;
    return true;
}

bool qCFileTextStream::IsEof()
{
    return !m_pFile || std::feof(m_pFile) != 0;
}

qCTString<qChar> qCFileTextStream::GetName()
{
    return m_pFile ? m_sPath : qIReadTextStream::GetName();
}

i64 qCFileTextStream::GetRemaining()
{
    return RemainingBytes();
}

bool qCFileTextStream::WriteText(const char* text, u64 length)
{
    if (!m_pFile)
        return false;
    bool ok = true;
    u64 start = 0;
    for (u64 i = 0; i < length; ++i)
    {
        if (text[i] != '\n')
            continue;
        // A line feed that opens the text may belong to a CR that closed the previous call, so
        // "a\r" followed by "\n" still reaches the file as one CR LF.
        const bool hasCR = i > 0 ? text[i - 1] == '\r' : m_bLastWasCR;
        if (hasCR)
            continue;
        // Everything up to the line feed, then CR LF in its place.
        if (i > start && std::fwrite(text + start, size_t(i - start), 1, m_pFile) != 1)
            ok = false;
        if (std::fwrite("\r\n", 2, 1, m_pFile) != 1)
            ok = false;
        // The next run starts after the line feed. For "a\n\nb" the second line feed finds an
        // empty run, which the i > start test skips, as fwrite returns 0 for a zero size and would
        // look like a failure.
        start = i + 1;
    }
    if (length > start && std::fwrite(text + start, size_t(length - start), 1, m_pFile) != 1)
        ok = false;
    if (length > 0)
        m_bLastWasCR = text[length - 1] == '\r';
    return ok;
}

bool qCFileTextStream::WriteLine(const qCTString<qChar>& text)
{
    const bool textOk = WriteText(text.CStr(), text.GetLength());
    // Written even when the text failed. A text ending in CR gets just one CR LF, through
    // m_bLastWasCR.
    const bool endOk = WriteText("\n", 1);
    return textOk && endOk;
}

i32 qCFileTextStream::FormatAndWrite(const char* format, va_list args, bool& outWritten)
{
    outWritten = false;
    char local[512];
    va_list copy;
    // Formatting uses up a va_list, and a long result is formatted twice, so each pass works on
    // its own copy.
    va_copy(copy, args);
    const int needed = std::vsnprintf(local, sizeof(local), format, copy);
    va_end(copy);
    if (needed < 0)
        return -1;
    // needed leaves out the closing NUL: 511 characters fit the local buffer, 512 go to a heap
    // block of 513.
    if (size_t(needed) < sizeof(local))
    {
        outWritten = WriteText(local, u64(needed));
        return needed;
    }
    const std::unique_ptr<char[]> heap(new char[size_t(needed) + 1]);
    va_copy(copy, args);
    std::vsnprintf(heap.get(), size_t(needed) + 1, format, copy);
    va_end(copy);
    outWritten = WriteText(heap.get(), u64(needed));
    // The length of the formatted text, not the bytes in the file: "a\n" returns 2 while three
    // bytes are written.
    return needed;
}

bool qCFileTextStream::Printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    bool written = false;
    const i32 count = FormatAndWrite(format, args, written);
    va_end(args);
    return count > 0 && written;
}

bool qCFileTextStream::VPrintf(const char* format, va_list args)
{
    bool written = false;
    const i32 count = FormatAndWrite(format, args, written);
    // An empty result has count 0 and counts as written, unlike in Printf.
    return count >= 0 && written;
}

// ---------------------------------------------------------------------------------------------
// Binary

bool qCFileBinaryStream::OpenRead(const char* path)
{
    return Open(path, false, true);
}

bool qCFileBinaryStream::OpenRead(const char* path, qIReadBinaryStream*& outStream)
{
    if (!OpenRead(path))
        return false;
    outStream = this;
    return true;
}

bool qCFileBinaryStream::OpenWrite(const char* path)
{
    return Open(path, true, true);
}

bool qCFileBinaryStream::OpenWrite(const char* path, qIWriteBinaryStream*& outStream)
{
    if (!OpenWrite(path))
        return false;
    outStream = this;
    return true;
}

bool qCFileBinaryStream::Read(void* destination, u64 size)
{
    if (size == 0)
        return true;
    if (!m_pFile)
        return false;
    // Read as one item of size bytes, so the result is all or nothing. Size 0 was answered above
    // because fread would return 0 for it.
    const bool ok = std::fread(destination, size_t(size), 1, m_pFile) == 1;
    // A short read stopped somewhere inside the block.
    Advanced(ok ? i64(size) : -1);
    return ok;
}

bool qCFileBinaryStream::IsEof()
{
    // A closed stream counts as ended, so loops that read until the end stop.
    return !m_pFile || std::feof(m_pFile) != 0;
}

qCTString<qChar> qCFileBinaryStream::GetName()
{
    return m_pFile ? m_sPath : qIReadBinaryStream::GetName();
}

i64 qCFileBinaryStream::GetRemaining()
{
    return RemainingBytes();
}

void qCFileBinaryStream::Rewind()
{
    if (m_pFile)
        m_iReadPos = std::fseek(m_pFile, 0, SEEK_SET) == 0 ? 0 : -1;
}

i64 qCFileBinaryStream::Write(const void* source, u64 size)
{
    if (size == 0)
        return 0;
    if (!m_pFile || std::fwrite(source, size_t(size), 1, m_pFile) != 1)
        return -1;
    return i64(size);
}

i64 qCFileBinaryStream::GetSize()
{
    u64 size = 0;
    // Bytes still buffered for writing count as well.
    if (m_pFile && m_uState == Writing)
        std::fflush(m_pFile);
    if (!m_pFile || !GetOpenFileSize(m_pFile, size) || size > u64(INT64_MAX))
        return -1;
    return i64(size);
}

bool qCFileBinaryStream::Seek(i32 position)
{
    if (!m_pFile || position < 0)
        return false;
    const bool ok = std::fseek(m_pFile, long(position), SEEK_SET) == 0;
    // A failed seek leaves the position to be asked of the file again.
    m_iReadPos = ok ? position : -1;
    return ok;
}

bool qCFileBinaryStream::ReadSome(void* destination, u64 size, u64& outCount)
{
    outCount = 0;
    if (size == 0)
        return true;
    if (!m_pFile)
        return false;
    // Items of one byte make fread return a byte count: with 10 bytes left and size 64, outCount
    // is 10. At the end it is 0 and the call still succeeds.
    outCount = std::fread(destination, 1, size_t(size), m_pFile);
    Advanced(i64(outCount));
    if (outCount > 0)
        return true;
    return !std::ferror(m_pFile);
}

bool qCFileBinaryStream::ReadInto(qCMemoryBinaryStream& target)
{
    u64 size = 0;
    if (!m_pFile || !GetOpenFileSize(m_pFile, size))
        return false;
    if (size == 0)
    {
        target.m_uReadPos = 0;
        target.m_Buffer.Clear();
        return true;
    }
    // The memory stream counts bytes in 32 bits.
    if (size > 0xFFFFFFFFull)
        return false;
    target.m_Buffer.ResizeZeroed(u32(size));
    target.m_Buffer.SetCapacity(u32(size));
    // Reads from the current position, so the file must stand at its start or the read falls
    // short. On failure target has already been resized.
    return Read(target.m_Buffer.GetData(), size);
}

bool ReadWholeFile(qCMemoryBinaryStream& target, const char* path)
{
    qCFileBinaryStream file;
    if (!file.OpenRead(path))
        return false;
    const bool ok = file.ReadInto(target);
    file.Close();
    return ok;
}
