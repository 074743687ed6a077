/*
 * Writes an object graph as text lines in the order in which the loader asks for them.
 * SerializeRoot collects the graph, sorts and writes the class and object tables, then writes the
 * bodies. The methods for single values build their text in the shared m_sLine, through Line or
 * WriteText, and WriteCurrentLine sends it to the stream. Class and object numbers are positions
 * in the sorted tables, so the tables must be final before a number is written.
 */
#include "serialisation/ObjectText.h"

#include "kernel/hashing/Base64.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "meta/Serializable.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdarg>
#include <cstring>

namespace
{
// The size is written in the frame line and the loader takes it from there. A full chunk becomes
// 2732 Base64 characters, well within the loader's line limit of 64999.
constexpr u32 kChunkSize = 2048;

// Passing a null pointer to a "%s" format is undefined, so labels go through here before they are
// formatted.
const char* LabelText(const char* label)
{
    return label ? label : "(null)";
}
} // namespace

qCTextSaver::qCTextSaver() : qTObjectFileSaver("lines")
{
}

// ReadHeader expects these lines in this order, and the number after FLAGS= must equal the number
// of flag lines that follow.
bool qCTextSaver::WriteHeader()
{
    if (!Line("//QPROJECT qCTextSaver") || !Line("//V%d.%d", kVersionMajor, kVersionMinor))
        return false;
    if (!m_bCooked)
        return Line("//FLAGS=0");
    return Line("//FLAGS=1") && Line("//FLAG:%s=1", "Cooked");
}

// The arguments must not point into m_sLine, which is cleared before they are formatted.
bool qCTextSaver::Line(const char* format, ...)
{
    if (!m_pStream)
    {
        ReportError("nothing to write to: the saver is not open");
        return false;
    }
    m_sLine.Clear();
    va_list args;
    va_start(args, format);
    m_sLine.AppendFormatV(format, args);
    va_end(args);
    return WriteCurrentLine();
}

// m_pStream must not be null; Line and WriteText check it before they call.
bool qCTextSaver::WriteCurrentLine()
{
    if (m_pStream->WriteLine(m_sLine))
        return true;
    ReportError("a line could not be written");
    return false;
}

bool qCTextSaver::SerializeRoot(qISerializable* root, const char* rootName)
{
    if (!CollectRoot(m_pStream != nullptr, root, rootName))
        return false;

    // Sorting comes before anything that writes a number, because C<n> and &<n> are positions in
    // these arrays. Objects of one class end up side by side, and the stable sort keeps the
    // collected order among them.
    auto& classes = m_vClassTable;
    std::stable_sort(classes.begin(), classes.end(),
                     [](const qSClassTableEntry& a, const qSClassTableEntry& b) { return a.m_uId < b.m_uId; });
    std::stable_sort(m_vObjects.begin(), m_vObjects.end(),
                     [](const qISerializable* a, const qISerializable* b) { return a->GetTypeId() < b->GetTypeId(); });
    // The sort moved the entries under any lookup built so far.
    m_vClassLookup.Clear();
    // Built after the sort, since SerializeReference takes its object numbers from this index.
    m_oObjectIndex.Build(m_vObjects);
    // Ids of 2^31 and above are written unsigned so that they read back.
    if (!Line("*Classes=%u", classes.GetCount()))
        return false;
    for (u32 i = 0; i < classes.GetCount(); ++i)
    {
        const qSClassTableEntry& e = classes[i];
        // The "<[id]" part is written for classes with a parent; the loader takes its absence as
        // kNoParent.
        const bool ok = e.m_uParentId == qSClassTableEntry::kNoParent
                            ? Line("*Class%u=%s[%u](%u.%u)", i, e.m_sName.CStr(), e.m_uId, u32(e.m_uVersionMaj),
                                   u32(e.m_uVersionMin))
                            : Line("*Class%u=%s[%u](%u.%u)<[%u]", i, e.m_sName.CStr(), e.m_uId, u32(e.m_uVersionMaj),
                                   u32(e.m_uVersionMin), e.m_uParentId);
        if (!ok)
            return false;
    }
    if (!Line("*Objects=%u", m_vObjects.GetCount()))
        return false;
    // The classes of all table objects come before the first body, so a body can refer to an
    // object whose own body follows later.
    for (u32 i = 0; i < m_vObjects.GetCount(); ++i)
    {
        u32 classIndex = 0;
        if (!FindClassIndex(*m_vObjects[i], classIndex) || !Line("*SingleObject%u=C%u", i, classIndex))
            return false;
    }
    char name[32];
    for (u32 i = 0; i < m_vObjects.GetCount(); ++i)
    {
        std::snprintf(name, sizeof(name), "SingleObject%u", i);
        if (!SerializeObject(*m_vObjects[i], name))
            return false;
    }
    return SerializeObject(*root, rootName);
}

// "a", a line feed and "b" give the lines "// a" and "//b". Without the slashes on the second, the
// loader would take it for content. A failed write is reported by Line but not returned.
void qCTextSaver::Comment(const char* text)
{
    if (!text || !*text)
        return;
    // Every line of a comment stays a comment: the first as "// ", the others as "//".
    const char* line = text;
    bool first = true;
    for (;;)
    {
        const char* end = std::strchr(line, '\n');
        const u32 length = u32(end ? end - line : std::strlen(line));
        Line(first ? "// %.*s" : "//%.*s", int(length), line);
        if (!end)
            break;
        line = end + 1;
        first = false;
    }
}

bool qCTextSaver::SerializeData(void* data, u32 size, const char* label)
{
    // Rounds up: 5000 bytes give 3 chunks and 0 bytes give none. The sum is made in 64 bits
    // because a size near 2^32 would wrap in 32.
    const u32 chunks = u32((u64(size) + kChunkSize - 1) / kChunkSize);
    if (!Line("%s(bin)=LEN %u CHUNKS %u CHUNKSIZE %u", LabelText(label), size, chunks, kChunkSize))
        return false;
    if (size && !data)
        return false;
    const u8* bytes = static_cast<const u8*>(data);
    // Base64 turns each started group of 3 bytes into 4 characters: 683 groups for 2048 bytes make
    // 2732, plus one.
    char text[(kChunkSize + 2) / 3 * 4 + 1];
    for (u32 i = 0; i < chunks; ++i)
    {
        const u32 offset = i * kChunkSize;
        const u32 n = std::min(kChunkSize, size - offset);
        u64 length = 0;
        Base64Encode(bytes + offset, n, text, length);
        if (!Line("Chunk%u=%.*s", i, int(length), text))
            return false;
    }
    return true;
}

bool qCTextSaver::WriteText(const char* prefix, const char* label, const char* text, u32 length)
{
    // A line ends at a zero byte: the text is written up to it.
    if (const void* zero = std::memchr(text, 0, length))
        length = u32(static_cast<const char*>(zero) - text);
    // Escaped only when needed, so plain texts stay as they were written by hand. The escaped form
    // drops carriage returns; a text holding one takes it too, so that the line does not end there.
    bool escape = false;
    for (u32 i = 0; i < length && !escape; ++i)
        escape = text[i] == '\n' || text[i] == '\\' || text[i] == '\r';
    // The line is built here and not through Line, so the stream check that Line makes is repeated
    // below.
    m_sLine.Clear();
    m_sLine.AppendFormat("%s|%s=", prefix, LabelText(label));
    if (!escape)
        m_sLine.Append(qCTStringRef<qChar>(text, length));
    else
        for (u32 i = 0; i < length; ++i)
        {
            const char c = text[i];
            if (c == '\\')
                m_sLine.Append("\\\\"_qs);
            else if (c == '\n')
                m_sLine.Append("\\n"_qs);
            else if (c != '\r')
                m_sLine.AppendChar(c);
        }
    if (!m_pStream)
    {
        ReportError("nothing to write to: the saver is not open");
        return false;
    }
    return WriteCurrentLine();
}

bool qCTextSaver::SerializeChars(qChar* chars, u32 length, const char* label)
{
    if (!chars)
        length = 0;
    // The buffer need not be terminated, so the search for a zero stays within length.
    const void* end = length ? std::memchr(chars, 0, length) : nullptr;
    const u32 n = end ? u32(static_cast<const qChar*>(end) - chars) : length;
    return WriteText("s", label, chars ? chars : "", n);
}

// A text holding a zero byte is written up to it.
bool qCTextSaver::SerializeString(qCTString<qChar>& value, const char* label)
{
    return WriteText("s", label, value.CStr(), value.GetLength());
}

// "Hi" is written as the type line, ver=0, a length of 2 and the codes 72 and 105, one per line.
// The loader's SerializeWideString reads exactly this sequence.
bool qCTextSaver::SerializeWideString(qCTString<qCharW>& value, const char* label)
{
    if (!Line("qCStringW|%s", LabelText(label)) || !Line("ver=%d", 0))
        return false;
    u32 length = value.GetLength();
    if (!SerializeUInt(length, "length"))
        return false;
    for (u32 i = 0; i < length; ++i)
    {
        // Going through u16 keeps the code between 0 and 65535 even if the character type is
        // signed.
        u32 code = u16(value[i]);
        if (!SerializeUInt(code, "char"))
            return false;
    }
    return true;
}

bool qCTextSaver::SerializeUChar(u8& value, const char* label)
{
    return Line("uc|%s=%d", LabelText(label), int(value));
}

bool qCTextSaver::SerializeBool(bool& value, const char* label)
{
    return Line("b|%s=%s", LabelText(label), value ? "1" : "0");
}

// Fails for infinities, which could not be read back; NaN is written as "%.9g" writes it.
bool qCTextSaver::SerializeFloat(float& value, const char* label)
{
    if (std::isinf(value))
    {
        // "%.9g" would write "inf", which does not read back; NaN reads back as written.
        ReportError("the float %s is infinite, which the text format cannot hold", LabelText(label));
        return false;
    }
    // Nine significant digits are enough for a finite float to read back as the same value.
    return Line("f|%s=%.9g", LabelText(label), double(value));
}

bool qCTextSaver::SerializeUInt64(u64& value, const char* label)
{
    return Line("u|%s=%" PRIu64, LabelText(label), value);
}

bool qCTextSaver::SerializeInt64(i64& value, const char* label)
{
    return Line("i|%s=%" PRId64, LabelText(label), value);
}

bool qCTextSaver::SerializeUInt(u32& value, const char* label)
{
    return Line("u|%s=%" PRIu32, LabelText(label), value);
}

bool qCTextSaver::SerializeInt(i32& value, const char* label)
{
    return Line("i|%s=%" PRId32, LabelText(label), value);
}

// The loader's OpenBody reads the "C<n>" line; the braces are passed over on reading. A class
// missing from the table fails before anything is written.
bool qCTextSaver::SerializeObject(qISerializable& object, const char* label)
{
    u32 classIndex = 0;
    if (!FindClassIndex(object, classIndex) || !Line("%s=C%u", LabelText(label), classIndex) || !Line("{"))
        return false;
    return SerializeBody(object) && Line("}");
}

// A null object and a null target are both written as NULL. An object that is neither the root nor
// in the table has no number to write, so the save fails.
bool qCTextSaver::SerializeReference(qISerializable** object, const char* label)
{
    qISerializable* target = object ? *object : nullptr;
    if (!target)
        return Line("%s=NULL", LabelText(label));
    if (target == m_pRoot)
        return Line("%s=MAIN", LabelText(label));
    u32 index = 0;
    if (FindObjectIndex(target, index))
        return Line("%s=&%u", LabelText(label), index);
    ReportError("the reference %s names an object of class %s that is not part of the saved graph", LabelText(label),
                ClassName(*target));
    return false;
}
