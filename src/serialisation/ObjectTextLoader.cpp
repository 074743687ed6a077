/*
 * Turns the lines of a text object file back into values by consuming content lines strictly in
 * order. ReadHeader fixes the format version, and later reads branch on it for class references
 * and byte blocks. The typed value reads go through NextValue or NextContentLine, which share one
 * line buffer, so a returned pointer is good until the next read. Nothing is matched by label:
 * calls must come in the order in which the data was written. Failures are reported with the
 * current line number and return false.
 */
#include "serialisation/ObjectText.h"

#include "kernel/hashing/Base64.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "serialisation/ClassInfo.h"
#include "meta/Serializable.h"

#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace
{
// strtoll in the C locale: leading white space and one sign; false when no digits were found.
bool ParseI64(const char* text, i64& out, bool& outOfRange)
{
    // A text without digits leaves out untouched, and whatever follows the digits is ignored:
    // "12abc" gives 12. A number beyond 64 bits saturates to the nearest limit and sets
    // outOfRange, yet the call still returns true, so a caller that cares must test both.
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so a stale ERANGE from an
    // earlier call would make a good number look out of range.
    errno = 0;
    const long long v = std::strtoll(text, &end, 10);
    outOfRange = errno == ERANGE;
    if (end == text)
        return false;
    out = i64(v);
    return true;
}

// Both bounds are included. out may be overwritten even when the call fails, for instance with 300
// for a range of 0 to 255, so callers parse into a local and copy it after success.
bool ParseInRange(const char* text, i64 low, i64 high, i64& out)
{
    bool outOfRange = false;
    return ParseI64(text, out, outOfRange) && !outOfRange && out >= low && out <= high;
}

// A type id of the class table: unsigned decimal digits, or "-N" meaning 2^32 - N (files that
// wrote ids as signed numbers). 0 when it does not parse or does not fit in 32 bits.
u32 ParseTypeId(const char* text)
{
    // "-5" gives 4294967291, the unsigned form of the same 32 bits. The sign is taken off here and
    // applied once the digits are known.
    const bool negative = *text == '-';
    if (negative)
        ++text;
    if (*text < '0' || *text > '9')
        return 0;
    u64 value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
    {
        // value is at most 2^32 - 1 before this step, so the product fits in 64 bits and the test
        // below catches an overflow before another digit is added.
        value = value * 10 + u64(*text - '0');
        if (value > 0xFFFFFFFFull)
            return 0;
    }
    // A signed 32-bit number goes down to -2147483648, so a larger magnitude has no matching id
    // and gives 0.
    if (negative)
        return value > 0x80000000ull ? 0 : u32(0x100000000ull - value);
    return u32(value);
}

// strtod in the C locale (leading white space, a sign, decimals, hexadecimals, inf and nan); false
// when nothing parses. Plain decimals, nearly every value of a file, take the faster exact
// from_chars: both round correctly, so they give the same double.
bool ParseDouble(const char* text, const char* textEnd, double& out)
{
    // from_chars takes a minus sign but no plus sign or white space in front, and it would read
    // "0x10" as 0 and stop at the x. Such texts are left to strtod, as are inf and nan.
    const char* digits = *text == '-' ? text + 1 : text;
    if (*digits >= '0' && *digits <= '9' && !(digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')))
    {
        // A number outside the range of a double, such as 1e999, is an error here that leaves out
        // unset. It goes on to strtod, which turns it into infinity.
        const auto [end, error] = std::from_chars(text, textEnd, out);
        if (error == std::errc())
            return true;
    }
    char* end = nullptr;
    out = std::strtod(text, &end);
    return end != text;
}

// An unsigned decimal kept to 16 bits; 0 when it does not parse.
u16 ParseVersionPart(const char* text)
{
    // Parsing stops at the first character that is not a digit. In "1.2)" the major part ends at
    // the dot, and the minor part, started behind the dot, ends at the parenthesis.
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text, &end, 10);
    return end == text ? 0 : u16(v);
}

bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// A class stored under the first name is looked up under the second. The swap applies to old
// object entries that hold a bare name; entries with a type id are resolved by that id.
constexpr const char* kRenamedClassOld = "qI3dParticleRendererBillboardSettings";
constexpr const char* kRenamedClassNew = "qI3dBillboardParticleRendererSettings";
} // namespace

qCTextLoader::qCTextLoader() : qTObjectFileLoader("<Null Text Stream>")
{
    // The buffer keeps this size, since m_pLineEnd and the returned line pointers point into it.
    // The zero makes it an empty string before the first read.
    m_vLine.Resize(kLineSize);
    m_vLine[0] = 0;
}

bool qCTextLoader::ReadRawLine(char* buffer, u32 size, u32* length)
{
    if (!m_pStream)
    {
        ReportError("nothing to read from: the loader is not open");
        return false;
    }
    // Counted before the read, so that a failure names the line being read, starting from 1. Blank
    // and comment lines count too, which keeps the number equal to the line's place in the text.
    ++m_uLine;
    const i32 read = m_pStream->ReadLine(buffer, size);
    if (read >= 0)
    {
        // Capped at size - 1, the last index of the buffer, so that a line end computed from it
        // stays inside the buffer.
        if (length)
            *length = u32(read) < size ? u32(read) : size - 1;
        return true;
    }
    ReportError("line %u cannot be read: a read error, or longer than %u characters", m_uLine, size - 1);
    return false;
}

// The caller still has to return false itself. The number printed is that of the last line read,
// so this must be called before reading further.
void qCTextLoader::ReportValue(const char* expected, const char* value)
{
    // Enough of the value to recognise it; a line may be very long.
    ReportError("line %u: expected %s, found \"%.48s%s\"", m_uLine, expected, value,
                std::strlen(value) > 48 ? "..." : "");
}

// Header lines begin with "//", which NextContentLine would pass over as comments, so they are
// read raw and in a fixed order. m_oVersion is set at the end, once all the checks have passed.
bool qCTextLoader::ReadHeader()
{
    char* line = m_vLine.GetData();
    // The second read overwrites the first line, whose text is not checked; the version stands on
    // the second.
    if (!ReadRawLine(line, kLineSize) || !ReadRawLine(line, kLineSize))
        return false;
    const char* v = std::strchr(line, 'V');
    int major = 0;
    int minor = 0;
    // The minor version is a whole number and not a decimal fraction: "V1.15" gives 1 and 15,
    // which is later than 1.3.
    if (!v || std::sscanf(v + 1, "%d.%d", &major, &minor) != 2)
    {
        ReportValue("the version line //V1.<minor>", line);
        return false;
    }
    if (major != 1 || minor < 0 || minor > 15)
    {
        ReportError("line %u: format version %d.%d is not one this program reads (1.0 to 1.15)", m_uLine, major,
                    minor);
        return false;
    }
    // Files before minor version 3 have no flag lines; asking for them there would fail on the
    // first line after the version.
    if (minor >= 3)
    {
        int count = 0;
        if (!ReadRawLine(line, kLineSize))
            return false;
        if (std::sscanf(line, "//FLAGS=%d", &count) != 1)
        {
            ReportValue("the flags line //FLAGS=<count>", line);
            return false;
        }
        for (int i = 0; i < count; ++i)
        {
            if (!ReadRawLine(line, kLineSize))
                return false;
            // The 7 is the length of "//FLAG:". Replacing the equals sign by a zero splits the
            // line in place: "//FLAG:Cooked=1" becomes the name "Cooked" and the value "1".
            char* equals = StartsWith(line, "//FLAG:") ? std::strchr(line + 7, '=') : nullptr;
            if (!equals)
            {
                ReportValue("a flag line //FLAG:<name>=<value>", line);
                return false;
            }
            *equals = 0;
            _SetFlag(line + 7, equals + 1);
        }
    }
    m_oVersion = {u16(major), u16(minor)};
    return true;
}

// The returned pointer holds until the next line is read into m_vLine. Tabs are skipped as
// indentation, spaces are not. Braces are passed over like comments, so the nesting of objects
// comes from the order of calls and not from the text.
const char* qCTextLoader::NextContentLine(const char* expected)
{
    char* line = m_vLine.GetData();
    for (;;)
    {
        u32 length = 0;
        if (!ReadRawLine(line, kLineSize, &length))
            return nullptr;
        // Only an empty read can be the end: one test per line that has no content.
        if (length == 0 && m_pStream->IsEof())
        {
            ReportError("line %u: the text ends where %s is expected", m_uLine, expected);
            return nullptr;
        }
        const char* p = line;
        while (*p == '\t')
            ++p;
        // The zero test comes first, so that p[1] is read only when there is a character at p.
        if (*p == 0 || *p == '/' || p[1] == '/' || *p == '{' || *p == '}')
            continue;
        // length counts from the start of the buffer, tabs included, so the end is measured from
        // line and not from p.
        m_pLineEnd = line + length;
        return p;
    }
}

// The split is at the first equals sign, so "s|path=a=b" gives "a=b". A line without one gives an
// empty string and not null; the caller's parser then accepts or refuses it.
const char* qCTextLoader::NextValue(const char* expected)
{
    const char* line = NextContentLine(expected);
    if (!line)
        return nullptr;
    const char* equals = static_cast<const char*>(std::memchr(line, '=', size_t(m_pLineEnd - line)));
    return equals ? equals + 1 : m_pLineEnd;
}

// For "*Class0=Shape[7](1.2)<[5]" the entry gets the name Shape, id 7, version 1.2 and parent id
// 5. The separators are searched from left to right, each behind the one before, so a missing one
// leaves dot null and the line is refused.
bool qCTextLoader::ReadClassTable()
{
    const char* value = NextValue("the class count *Classes=<count>");
    i64 count = 0;
    if (!value)
        return false;
    if (!ParseInRange(value, 0, std::numeric_limits<i32>::max(), count))
    {
        ReportValue("the class count *Classes=<count>", value);
        return false;
    }
    m_vClassTable.Clear();
    // The cached metaclass belongs to an index of the previous table. As -1 equals no valid index,
    // the next object entry looks its class up afresh.
    m_iEntryClass = -1;
    // Entries are appended as they are read: a count alone never allocates.
    for (i64 i = 0; i < count; ++i)
    {
        constexpr const char* kEntry = "a class entry *Class<n>=<name>[<id>](<major>.<minor>)";
        value = NextValue(kEntry);
        if (!value)
            return false;
        const char* open = std::strchr(value, '[');
        const char* paren = open ? std::strchr(open + 1, '(') : nullptr;
        const char* dot = paren ? std::strchr(paren + 1, '.') : nullptr;
        if (!*value || !dot)
        {
            ReportValue(kEntry, value);
            return false;
        }
        qSClassTableEntry entry;
        entry.m_sName.Assign(qCTStringRef<qChar>(value, u32(open - value)));
        entry.m_uId = ParseTypeId(open + 1);
        entry.m_uVersionMaj = ParseVersionPart(paren + 1);
        entry.m_uVersionMin = ParseVersionPart(dot + 1);
        // The search starts behind the dot, past the bracket of the class's own id, so a bracket
        // found here belongs to the parent.
        const char* parent = std::strchr(dot + 1, '[');
        entry.m_uParentId = parent ? ParseTypeId(parent + 1) : qSClassTableEntry::kNoParent;
        m_vClassTable.Append(std::move(entry));
    }
    _BuildClassLookup();
    return true;
}

bool qCTextLoader::ReadObjectCount(u32& count)
{
    const char* value = NextValue("the object count *Objects=<count>");
    i64 parsed = 0;
    if (!value)
        return false;
    if (!ParseInRange(value, 0, std::numeric_limits<i32>::max(), parsed))
    {
        ReportValue("the object count *Objects=<count>", value);
        return false;
    }
    count = u32(parsed);
    return true;
}

// From minor version 10 on, an entry is a letter and an index into the class table, as in "C3";
// before that it is "Name[id]" or a bare name. An unregistered class leaves m_pMeta null and still
// returns true, so the caller has to deal with it.
bool qCTextLoader::ReadObjectClass(u32, SEntryClass& out)
{
    const char* value = NextValue("an object entry *SingleObject<n>=<class>");
    if (!value)
        return false;
    if (m_oVersion.m_u16Minor >= 10)
    {
        i64 index = 0;
        bool outOfRange = false;
        // The empty test keeps value + 1 from stepping past the terminator. Without digits the
        // index is 0; a number too large for 64 bits saturates and is refused by the range test
        // below.
        if (*value == 0 || !ParseI64(value + 1, index, outOfRange))
            index = 0;
        if (index < 0 || index >= i64(m_vClassTable.GetCount()))
        {
            ReportError("line %u: class %" PRId64 " outside the class table of %u classes", m_uLine, index,
                        m_vClassTable.GetCount());
            return false;
        }
        const qSClassTableEntry& entry = m_vClassTable[u32(index)];
        out.m_uId = entry.m_uId;
        if (index != m_iEntryClass)
        {
            m_iEntryClass = index;
            m_pEntryMeta = FindMetaClassById(entry.m_uId, false);
        }
        out.m_pMeta = m_pEntryMeta;
        // The name only serves the report of a class that is not registered.
        if (!out.m_pMeta)
            out.m_sName = entry.m_sName;
        return true;
    }
    if (const char* open = std::strchr(value, '['))
    {
        out.m_sName.Assign(qCTStringRef<qChar>(value, u32(open - value)));
        out.m_uId = ParseTypeId(open + 1);
        out.m_pMeta = FindMetaClassById(out.m_uId, false);
        return true;
    }
    out.m_sName.Assign(qCTStringRef<qChar>(std::strcmp(value, kRenamedClassOld) == 0 ? kRenamedClassNew : value));
    out.m_pMeta = FindMetaClassByName(out.m_sName.CStr(), false);
    return true;
}

// Consumes the line that names the object's class and leaves the result in m_iBodyClass or
// m_sBodyChain. HarvestBody must pick it up before another body is opened, since the fields hold
// one body at a time.
bool qCTextLoader::OpenBody()
{
    const char* value = NextValue("an object");
    if (!value)
        return false;
    if (m_oVersion.m_u16Minor < 10)
    {
        // The harvester reads a copy: the object's own lines reuse the line buffer.
        m_sBodyChain.Assign(qCTStringRef<qChar>(value));
        return true;
    }
    if (*value != 'C')
    {
        ReportValue("an object's class C<index>", value);
        return false;
    }
    bool outOfRange = false;
    if (!ParseI64(value + 1, m_iBodyClass, outOfRange))
        m_iBodyClass = 0;
    return true;
}

bool qCTextLoader::HarvestBody(qISerializable& object)
{
    if (m_oVersion.m_u16Minor >= 10)
    {
        // The index is checked before it is narrowed to 32 bits: 4294967296 would otherwise become
        // 0 and select the wrong class.
        if (m_iBodyClass >= 0 && m_iBodyClass < i64(m_vClassTable.GetCount()))
            return HarvestFromClassTable(object, u32(m_iBodyClass));
        ReportError("line %u: class %" PRId64 " outside the class table of %u classes", m_uLine, m_iBodyClass,
                    m_vClassTable.GetCount());
        return false;
    }
    // Moved into a local because a nested object opens its own body and assigns m_sBodyChain while
    // this one is still being read. The harvester is given a pointer into chain, so chain has to
    // outlive it.
    const qCTString<qChar> chain = std::move(m_sBodyChain);
    qCTextLoaderHarvester harvester(*this, object, chain.CStr(), chain.GetLength());
    return RunClassInfoHarvester(harvester, object.GetMetaClass());
}

// NULL and MAIN must match the whole value. "&2" means the third object of the table, so the table
// has to be filled before a body with references is read.
bool qCTextLoader::SerializeReference(qISerializable** object, const char*)
{
    if (!object)
    {
        ReportError("a reference read into no pointer");
        return false;
    }
    const char* value = NextValue("a reference");
    if (!value)
        return false;
    if (std::strcmp(value, "NULL") == 0)
    {
        *object = nullptr;
        return true;
    }
    if (std::strcmp(value, "MAIN") == 0)
    {
        *object = m_pRoot;
        _ClaimRoot();
        return true;
    }
    i64 index = 0;
    bool outOfRange = false;
    if (*value != '&' || !ParseI64(value + 1, index, outOfRange) || outOfRange)
    {
        ReportValue("a reference NULL, MAIN or &<object>", value);
        return false;
    }
    if (index < 0 || index >= i64(m_vObjects.GetCount()))
    {
        ReportError("line %u: a reference to object %" PRId64 " of an object table of %u", m_uLine, index,
                    m_vObjects.GetCount());
        return false;
    }
    *object = m_vObjects[u32(index)];
    _ClaimTableObject(u32(index));
    return true;
}

bool qCTextLoader::SerializeUChar(u8& value, const char*)
{
    const char* text = NextValue("an unsigned char");
    i64 v = 0;
    if (!text)
        return false;
    if (!ParseInRange(text, 0, 255, v))
    {
        ReportValue("an unsigned char (0 to 255)", text);
        return false;
    }
    value = u8(v);
    return true;
}

bool qCTextLoader::SerializeBool(bool& value, const char*)
{
    const char* text = NextValue("a bool");
    i64 v = 0;
    if (!text)
        return false;
    if (!ParseInRange(text, 0, 1, v))
    {
        ReportValue("a bool (0 or 1)", text);
        return false;
    }
    value = v == 1;
    return true;
}

bool qCTextLoader::SerializeFloat(float& value, const char*)
{
    const char* text = NextValue("a float");
    if (!text)
        return false;
    double v = 0;
    if (!ParseDouble(text, m_pLineEnd, v))
    {
        ReportValue("a float", text);
        return false;
    }
    // Narrowing can overflow: 1e39 is finite as a double but infinite as a float, so the test is
    // made on the float. NaN passes it.
    value = float(v);
    if (!std::isinf(value))
        return true;
    ReportValue("a finite float", text);
    return false;
}

bool qCTextLoader::SerializeUInt64(u64& value, const char*)
{
    const char* text = NextValue("an unsigned 64-bit integer");
    if (!text)
        return false;
    char* end = nullptr;
    // ParseI64 would not do here: values of 2^63 and above do not fit in a signed 64-bit integer.
    const unsigned long long v = std::strtoull(text, &end, 10);
    if (end == text)
    {
        ReportValue("an unsigned 64-bit integer", text);
        return false;
    }
    value = u64(v);
    return true;
}

bool qCTextLoader::SerializeInt64(i64& value, const char*)
{
    const char* text = NextValue("a 64-bit integer");
    i64 v = 0;
    bool outOfRange = false;
    if (!text)
        return false;
    if (!ParseI64(text, v, outOfRange) || outOfRange)
    {
        ReportValue("a 64-bit integer", text);
        return false;
    }
    value = v;
    return true;
}

bool qCTextLoader::SerializeUInt(u32& value, const char*)
{
    const char* text = NextValue("an unsigned integer");
    i64 v = 0;
    // The signed 64-bit parse holds the whole range and keeps the sign, so "-1" is refused instead
    // of wrapping to 4294967295.
    if (!text || !ParseInRange(text, 0, 0xFFFFFFFFll, v))
    {
        if (text)
            ReportValue("an unsigned integer (0 to 4294967295)", text);
        // The other integer reads leave value as it was on failure; this one clears it.
        value = 0;
        return false;
    }
    value = u32(v);
    return true;
}

bool qCTextLoader::SerializeInt(i32& value, const char*)
{
    const char* text = NextValue("an integer");
    i64 v = 0;
    bool outOfRange = false;
    if (!text)
        return false;
    if (!ParseI64(text, v, outOfRange))
    {
        ReportValue("an integer", text);
        return false;
    }
    // Numbers out of range are clamped and not refused: 4294967295 reads as 2147483647. Those
    // beyond 64 bits arrive saturated from ParseI64 and end at the same limits, which is why
    // outOfRange is not tested.
    value = v > std::numeric_limits<i32>::max()   ? std::numeric_limits<i32>::max()
            : v < std::numeric_limits<i32>::min() ? std::numeric_limits<i32>::min()
                                                  : i32(v);
    return true;
}

bool qCTextLoader::SerializeString(qCTString<qChar>& value, const char*)
{
    // A missing line fails: a cut file must not read as empty strings.
    const char* text = NextValue("a string");
    if (!text)
        return false;
    const size_t length = size_t(m_pLineEnd - text);
    // Without a backslash there is nothing to decode, and the text is copied in one piece.
    if (!std::memchr(text, '\\', length))
    {
        value.Assign(qCTStringRef<qChar>(text, u32(length)));
        return true;
    }
    qCTString<qChar> decoded;
    for (const char* p = text; *p; ++p)
    {
        // Only a doubled backslash and backslash-n are escapes: any other backslash stays as it is.
        if (*p == '\\' && (p[1] == '\\' || p[1] == 'n'))
        {
            decoded.AppendChar(p[1] == 'n' ? '\n' : '\\');
            // Steps over the second character of the pair so that it cannot start another escape.
            // A backslash at the very end is kept, as the terminator behind it matches neither
            // escape.
            ++p;
        }
        else
            decoded.AppendChar(*p);
    }
    value = std::move(decoded);
    return true;
}

bool qCTextLoader::SerializeChars(qChar* chars, u32 length, const char* label)
{
    // Escapes decode left to right, as for strings. Turning every backslash-n pair into a line
    // feed before undoing the doubled backslashes would read a saved backslash and "n" (written
    // as two backslashes and "n") back as a backslash and a line feed.
    qCTString<qChar> text;
    if (!SerializeString(text, label))
        return false;
    // A null buffer is accepted for an empty text. A text shorter than the buffer leaves the
    // remaining characters as they were.
    if (text.GetLength() > length || (text.GetLength() && !chars))
    {
        ReportError("line %u: a text of %u characters for a buffer of %u", m_uLine, text.GetLength(), chars ? length : 0);
        return false;
    }
    if (text.GetLength())
        std::memcpy(chars, text.CStr(), text.GetLength());
    return true;
}

// A wide string takes several lines: its type line, ver=0, the length, then one line per character
// with its code. The type line holds no value behind an equals sign, so it is matched whole
// through NextContentLine.
bool qCTextLoader::SerializeWideString(qCTString<qCharW>& value, const char*)
{
    const char* line = NextContentLine("a wide string qCStringW|<name>");
    if (!line)
        return false;
    if (!StartsWith(line, "qCStringW|"))
    {
        ReportValue("a wide string qCStringW|<name>", line);
        return false;
    }
    line = NextContentLine("a wide string's version ver=0");
    i64 version = 0;
    if (!line)
        return false;
    if (!StartsWith(line, "ver=") || !ParseInRange(line + 4, 0, 0, version))
    {
        ReportValue("a wide string's version ver=0", line);
        return false;
    }
    u32 length = 0;
    if (!SerializeUInt(length, "length"))
        return false;
    value.Clear();
    // The stored length alone never reserves more than a line buffer's worth, nor more characters
    // than the rest of the text has lines for.
    u64 reserve = length < kLineSize ? length : kLineSize;
    const u64 remaining = GetBytesRemaining();
    // With 3000 bytes left, a stored length of 1000000 is first cut to 65000 and then to 1500.
    // This limits the reservation and not the string, which grows as characters are appended.
    if (remaining != kUnknownSize && reserve > remaining / 2)
        reserve = remaining / 2;
    if (reserve)
    {
        value.PrepareBuffer(u32(reserve));
        value.SetLength(0);
    }
    for (u32 i = 0; i < length; ++i)
    {
        u32 code = 0;
        if (!SerializeUInt(code, "char"))
            return false;
        value.AppendChar(qCharW(code & 0xFFFF));
    }
    return true;
}

bool qCTextLoader::SerializeData(void* data, u32 size, const char*)
{
    return ReadData(static_cast<u8*>(data), size, nullptr);
}

bool qCTextLoader::SerializeDataBlock(qCTVector<u8>& bytes, u32 size, const char*)
{
    // ReadData appends chunk by chunk, so old contents have to go first.
    bytes.Clear();
    return ReadData(nullptr, size, &bytes);
}

// The bytes go to block when it is set and to data otherwise. Before minor version 13 a block was
// a single line of letters; since then a frame line gives the sizes and one Base64 line per chunk
// follows.
bool qCTextLoader::ReadData(u8* data, u32 size, qCTVector<u8>* block)
{
    if (m_oVersion.m_u16Minor < 13)
        return ReadOldData(data, size, block);
    constexpr const char* kFrame = "a byte block LEN <n> CHUNKS <n> CHUNKSIZE <n>";
    const char* value = NextValue(kFrame);
    int len = 0;
    int chunks = 0;
    int chunkSize = 0;
    if (!value)
        return false;
    if (std::sscanf(value, "LEN %d CHUNKS %d CHUNKSIZE %d", &len, &chunks, &chunkSize) != 3)
    {
        ReportValue(kFrame, value);
        return false;
    }
    // With zero chunks the block counts as empty, and the other two numbers are not used or
    // checked.
    if (chunks != 0 && (len < 0 || chunks < 0 || chunkSize <= 0))
    {
        ReportValue("a byte block of positive sizes", value);
        return false;
    }
    // A block read whole must be as long as its reader expects: a short one leaves bytes unset.
    const i64 stored = chunks == 0 ? 0 : len;
    if (block && stored != i64(size))
    {
        ReportError("line %u: a byte block of %" PRId64 " bytes where %u are expected", m_uLine, stored, size);
        return false;
    }
    if (chunks == 0)
        return true;
    u8* out = data;
    // Null data leaves no room, so a chunk that holds bytes is refused before anything is written
    // through the null pointer.
    u64 room = block || data ? size : 0;
    for (int i = 0; i < chunks; ++i)
    {
        // The last chunk takes what the full ones leave: 5000 bytes in 3 chunks of 2048 leave 5000
        // - 4096 = 904. Sizes that disagree, such as 100 bytes in 2 such chunks, give a negative
        // number, which is refused below.
        const i64 expected = i == chunks - 1 ? i64(len) - i64(chunks - 1) * chunkSize : i64(chunkSize);
        value = NextValue("a byte block chunk");
        if (!value)
            return false;
        if (expected < 0 || u64(expected) > room)
        {
            ReportError("line %u: chunk %d of a byte block of %d bytes does not fit the %" PRIu64 " bytes left",
                        m_uLine, i, len, room);
            return false;
        }
        const u64 textLength = std::strlen(value);
        if (Base64DecodedLength(value, textLength) != u64(expected))
        {
            ReportError("line %u: chunk %d does not hold the %" PRId64 " bytes expected", m_uLine, i, expected);
            return false;
        }
        // A growing block takes each chunk's bytes once the line is known to hold them.
        u8* to = block ? block->InsertRangeAt(block->GetCount(), u32(expected)) : out;
        u64 written = 0;
        if (expected && (!Base64Decode(value, textLength, to, written) || written != u64(expected)))
        {
            ReportValue("Base64 text", value);
            return false;
        }
        if (!block)
            out += expected;
        room -= u64(expected);
    }
    return true;
}

bool qCTextLoader::ReadOldData(u8* data, u32 size, qCTVector<u8>* block)
{
    // Two letters a..p per byte, low half first; from minor version 2 on a "z" follows.
    const u64 letters = u64(size) * 2;
    const bool marker = m_oVersion.m_u16Minor >= 2;
    const u64 needed = letters + 202;
    qCTVector<char> big;
    const char* line = nullptr;
    // Blocks of up to 32399 bytes use the shared line buffer (64798 + 202 = 65000); larger ones
    // get a buffer of their own.
    if (needed > kLineSize)
    {
        // The line buffer for this block is sized from what the text can still hold, never from
        // the size alone.
        const u64 remaining = GetBytesRemaining();
        // Sizes above 2147483546 bytes are refused too, since needed would no longer fit the
        // 32-bit size that ReadRawLine takes.
        if ((remaining != kUnknownSize && remaining < letters) || needed > 0xFFFFFFFFull)
        {
            ReportError("line %u: a byte block of %u bytes, longer than the rest of the text", m_uLine + 1, size);
            return false;
        }
        big.Reserve(u32(needed));
        big.SetCountGrow(u32(needed));
        char* buffer = big.GetData();
        // Applies the same line rules as NextContentLine to the larger buffer, so a change to what
        // counts as content belongs in both places. m_pLineEnd is not set here, which is why the
        // code below measures value with strlen.
        for (;;)
        {
            if (!m_pStream || m_pStream->IsEof())
            {
                ReportError("line %u: the text ends where a byte block is expected", m_uLine + 1);
                return false;
            }
            if (!ReadRawLine(buffer, u32(needed)))
                return false;
            const char* p = buffer;
            while (*p == '\t')
                ++p;
            if (*p == 0 || *p == '/' || p[1] == '/' || *p == '{' || *p == '}')
                continue;
            line = p;
            break;
        }
    }
    else
        line = NextContentLine("a byte block");
    if (!line)
        return false;
    const char* equals = std::strchr(line, '=');
    const char* value = equals ? equals + 1 : "";
    // The length must match exactly: 3 bytes need 6 letters, plus the z where it applies. With
    // that settled, the loop below can read value[2 * i + 1] without a further bounds test.
    if (std::strlen(value) != letters + (marker ? 1 : 0) || (marker && value[letters] != 'z'))
    {
        ReportError("line %u: a byte block of %zu letters where %u bytes (%" PRIu64 " letters%s) are expected", m_uLine,
                    std::strlen(value), size, letters, marker ? " and z" : "");
        return false;
    }
    // The block is sized after the line has proved to hold all its letters.
    if (block)
    {
        block->Reserve(size);
        block->SetCountGrow(size);
        data = block->GetData();
    }
    if (size && !data)
    {
        ReportError("line %u: a byte block of %u bytes for no buffer", m_uLine, size);
        return false;
    }
    for (u32 i = 0; i < size; ++i)
    {
        const char low = value[2 * i];
        const char high = value[2 * i + 1];
        if (low < 'a' || low > 'p' || high < 'a' || high > 'p')
        {
            ReportValue("letters a to p", value + 2 * i);
            return false;
        }
        // The letters are base-16 digits with a as 0 and p as 15: "fb" has the low half 5 and the
        // high half 1, which gives 0x15.
        data[i] = u8((high - 'a') << 4 | (low - 'a'));
    }
    return true;
}
