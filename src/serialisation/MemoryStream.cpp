#include "serialisation/MemoryStream.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

namespace
{
i32 ClampPos(i64 pos)
{
    return pos > 0x7FFFFFFF ? 0x7FFFFFFF : i32(pos);
}
} // namespace

i64 qCMemoryTextStream::TextEnd()
{
    // The text ends at its first NUL, as C text does: a reader stopped on a NUL would otherwise
    // never reach the end. The end found is kept while the text keeps its storage and length and
    // still holds a NUL there; a NUL written earlier into the same storage is found by ReadLine.
    const char* text = m_sText.CStr();
    const u32 length = m_sText.GetLength();
    if (text != m_pEndText || length != m_uEndLength || m_iEnd > i64(length) || text[m_iEnd] != 0)
    {
        const void* nul = std::memchr(text, 0, length);
        m_iEnd = nul ? static_cast<const char*>(nul) - text : i64(length);
        m_pEndText = text;
        m_uEndLength = length;
    }
    return m_iEnd;
}

i32 qCMemoryTextStream::ReadLine(char* buffer, u32 size)
{
    const char* text = m_sText.CStr();
    const i64 length = TextEnd();
    i64 pos = m_iReadPos < 0 ? 0 : m_iReadPos;
    u32 copied = 0;
    if (size > 0)
    {
        // The line ends at a line break, a NUL or the end of the text, whichever comes first.
        const i64 limit = pos + i64(size - 1) < length ? pos + i64(size - 1) : length;
        i64 end = pos;
        // Eight bytes at a time while none of them ends the line.
        constexpr u64 kOnes = 0x0101010101010101ull;
        constexpr u64 kHighs = 0x8080808080808080ull;
        auto hasZeroByte = [](u64 v) { return ((v - kOnes) & ~v & kHighs) != 0; };
        while (end + 8 <= limit)
        {
            u64 word;
            std::memcpy(&word, text + end, 8);
            if (hasZeroByte(word) || hasZeroByte(word ^ (kOnes * '\n')) || hasZeroByte(word ^ (kOnes * '\r')))
                break;
            end += 8;
        }
        while (end < limit)
        {
            const char c = text[end];
            if (c == '\n' || c == '\r' || c == 0)
                break;
            ++end;
        }
        if (end < limit && text[end] == 0)
            m_iEnd = end;
        copied = u32(end - pos);
        std::memcpy(buffer, text + pos, copied);
        buffer[copied] = '\0';
        pos = end;
    }
    while (pos < length && (text[pos] == '\n' || text[pos] == '\r'))
        ++pos;
    m_iReadPos = ClampPos(pos);
    return i32(copied);
}

bool qCMemoryTextStream::ReadHex(u32* value)
{
    const char* text = m_sText.CStr();
    const i64 length = TextEnd();
    const i64 pos = m_iReadPos < 0 ? 0 : m_iReadPos;
    // The scan skips white space and then takes at most two characters; copying just those
    // keeps it inside the text.
    i64 at = pos;
    while (at < length && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    char window[3] = {};
    for (i64 i = 0; i < 2 && at + i < length; ++i)
        window[i] = text[at + i];
    unsigned int scanned = 0;
    const bool ok = std::sscanf(window, "%02x", &scanned) == 1;
    if (ok)
        *value = scanned;
    m_iReadPos = ClampPos(pos + 2);
    return ok;
}

bool qCMemoryTextStream::IsEof()
{
    return m_iReadPos >= TextEnd();
}

i64 qCMemoryTextStream::GetRemaining()
{
    const i64 end = TextEnd();
    const i64 pos = m_iReadPos < 0 ? 0 : m_iReadPos;
    return pos < end ? end - pos : 0;
}

bool qCMemoryTextStream::WriteLine(const qCTString<qChar>& text)
{
    m_sText.Append(text);
    m_sText.AppendChar('\n');
    return true;
}

bool qCMemoryTextStream::Printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    m_sText.AppendFormatV(format, args);
    va_end(args);
    return true;
}

bool qCMemoryTextStream::VPrintf(const char* format, va_list args)
{
    m_sText.AppendFormatV(format, args);
    return true;
}

bool qCMemoryBinaryStream::Read(void* destination, u64 size)
{
    const u32 count = m_Buffer.GetCount();
    if (m_uReadPos >= count)
        return false;
    if (size > u64(count - m_uReadPos))
        return false;
    if (size > 0)
        std::memcpy(destination, m_Buffer.GetData() + m_uReadPos, size_t(size));
    m_uReadPos += u32(size);
    return true;
}

bool qCMemoryViewStream::Read(void* destination, u64 size)
{
    if (m_uReadPos >= m_uSize || size > u64(m_uSize - m_uReadPos))
        return false;
    if (size > 0)
        std::memcpy(destination, m_pData + m_uReadPos, size_t(size));
    m_uReadPos += u32(size);
    return true;
}

bool qCMemoryBinaryStream::IsEof()
{
    return m_uReadPos >= m_Buffer.GetCount();
}

i64 qCMemoryBinaryStream::GetRemaining()
{
    const u32 count = m_Buffer.GetCount();
    return m_uReadPos < count ? i64(count - m_uReadPos) : 0;
}

void qCMemoryBinaryStream::Rewind()
{
    m_uReadPos = 0;
}

i64 qCMemoryBinaryStream::Write(const void* source, u64 size)
{
    if (size == 0)
        return 0;
    const u64 end = u64(m_uWritePos) + size;
    // The buffer counts bytes in 32 bits.
    if (end > 0xFFFFFFFFull)
        return -1;
    const u32 count = m_Buffer.GetCount();
    const u8* from = static_cast<const u8*>(source);
    const u8* data = m_Buffer.GetData();
    if (end > count && data && from >= data && from < data + count)
    {
        // The source lies in our own buffer, which growing may move: copy it out first.
        const std::unique_ptr<u8[]> copy(new u8[size_t(size)]);
        std::memcpy(copy.get(), from, size_t(size));
        return Write(copy.get(), size);
    }
    if (end > count)
    {
        // A write position left past the end (the buffer was replaced under it) grows the
        // buffer up to it as well; the gap reads as zeros.
        const u32 missing = u32(end - count);
        u8* added = m_Buffer.InsertRangeAt(count, missing);
        // Only the gap before the write position needs zeros: the write fills the rest.
        if (m_uWritePos > count)
            std::memset(added, 0, m_uWritePos - count);
    }
    std::memmove(m_Buffer.GetData() + m_uWritePos, source, size_t(size));
    m_uWritePos = u32(end);
    return i64(size);
}

qSMemoryUnread qCMemoryBinaryStream::GetUnread()
{
    const u32 count = m_Buffer.GetCount();
    if (m_uReadPos >= count)
        return {};
    return {count - m_uReadPos, m_Buffer.GetData() + m_uReadPos};
}

bool qCMemoryBinaryStream::SkipRead(i64 offset)
{
    const u32 count = m_Buffer.GetCount();
    if (m_uReadPos >= count)
        return false;
    if (offset < 0 && u64(-(offset + 1)) + 1 > m_uReadPos)
        return false;
    if (offset > i64(count))
        return false;
    const i64 target = i64(m_uReadPos) + offset;
    if (target > i64(count))
        return false;
    m_uReadPos = u32(target);
    return true;
}

bool qCMemoryBinaryStream::SetWritePos(u32 position)
{
    if (position > m_Buffer.GetCount())
        return false;
    m_uWritePos = position;
    return true;
}

bool qCMemoryBinaryStream::SkipWrite(i64 offset)
{
    const i64 count = m_Buffer.GetCount();
    // Offsets this large cannot land inside a 32-bit buffer; checked first so the sum cannot overflow.
    if (offset > count || offset < -count)
        return false;
    const i64 target = i64(m_uWritePos) + offset;
    if (target < 0 || target > count)
        return false;
    m_uWritePos = u32(target);
    return true;
}

u8* qCMemoryBinaryStream::SetBufferSize(u32 n)
{
    m_uReadPos = 0;
    m_uWritePos = 0;
    if (n == 0)
    {
        m_Buffer.Clear();
        return nullptr;
    }
    m_Buffer.Resize(n);
    m_Buffer.SetCapacity(n);
    return m_Buffer.GetData();
}

void qCMemoryBinaryStream::Clear()
{
    m_Buffer.Clear();
    m_uReadPos = 0;
    m_uWritePos = 0;
}

i64 WriteMemoryStreamTo(qIWriteBinaryStream& to, const qCMemoryBinaryStream& memory)
{
    return to.Write(memory.m_Buffer.GetData(), memory.m_Buffer.GetCount());
}
