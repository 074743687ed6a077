#include "kernel/hashing/Base64.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "serialisation/ClassInfo.h"
#include "serialisation/ObjectText.h"
#include "meta/Serializable.h"

#include <cerrno>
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
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text, &end, 10);
    outOfRange = errno == ERANGE;
    if (end == text)
        return false;
    out = i64(v);
    return true;
}

bool ParseInRange(const char* text, i64 low, i64 high, i64& out)
{
    bool outOfRange = false;
    return ParseI64(text, out, outOfRange) && !outOfRange && out >= low && out <= high;
}

// A type id of the class table: unsigned decimal digits, or "-N" meaning 2^32 - N (files that
// wrote ids as signed numbers). 0 when it does not parse or does not fit in 32 bits.
u32 ParseTypeId(const char* text)
{
    const bool negative = *text == '-';
    if (negative)
        ++text;
    if (*text < '0' || *text > '9')
        return 0;
    u64 value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
    {
        value = value * 10 + u64(*text - '0');
        if (value > 0xFFFFFFFFull)
            return 0;
    }
    if (negative)
        return value > 0x80000000ull ? 0 : u32(0x100000000ull - value);
    return u32(value);
}

// An unsigned decimal kept to 16 bits; 0 when it does not parse.
u16 ParseVersionPart(const char* text)
{
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text, &end, 10);
    return end == text ? 0 : u16(v);
}

bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

constexpr const char* kRenamedClassOld = "qI3dParticleRendererBillboardSettings";
constexpr const char* kRenamedClassNew = "qI3dBillboardParticleRendererSettings";
} // namespace

qCTextLoader::qCTextLoader()
{
    m_vLine.Resize(kLineSize);
    m_vLine[0] = 0;
}

qCTextLoader::~qCTextLoader()
{
    Close();
}

bool qCTextLoader::Open(const char* path)
{
    Close();
    if (!m_oFile.OpenRead(path))
        return false;
    m_pStream = &m_oFile;
    if (ReadHeader())
        return true;
    m_pStream = nullptr;
    m_oFile.Close();
    return false;
}

bool qCTextLoader::Open(qIReadTextStream& stream)
{
    m_pStream = &stream;
    return ReadHeader();
}

bool qCTextLoader::Close()
{
    m_pStream = nullptr;
    return m_oFile.Close();
}

void qCTextLoader::GetStreamName(qCTString<qChar>& out)
{
    if (m_pStream)
        out = m_pStream->GetName();
    else
        out.Assign("<Null Text Stream>"_qs);
}

bool qCTextLoader::ReadHeader()
{
    char* line = m_vLine.GetData();
    if (!m_pStream || m_pStream->ReadLine(line, kLineSize) < 0)
        return false;
    if (m_pStream->ReadLine(line, kLineSize) < 0)
        return false;
    const char* v = std::strchr(line, 'V');
    int major = 0;
    int minor = 0;
    if (!v || std::sscanf(v + 1, "%d.%d", &major, &minor) != 2)
        return false;
    if (major != 1 || minor < 0 || minor > 15)
        return false;
    if (minor >= 3)
    {
        int count = 0;
        if (m_pStream->ReadLine(line, kLineSize) < 0 || std::sscanf(line, "//FLAGS=%d", &count) != 1)
            return false;
        for (int i = 0; i < count; ++i)
        {
            if (m_pStream->ReadLine(line, kLineSize) < 0 || !StartsWith(line, "//FLAG:"))
                return false;
            char* name = line + 7;
            char* equals = std::strchr(name, '=');
            if (!equals)
                return false;
            *equals = 0;
            _SetFlag(name, equals + 1);
        }
    }
    m_oVersion = {u16(major), u16(minor)};
    return true;
}

const char* qCTextLoader::NextContentLine()
{
    char* line = m_vLine.GetData();
    for (;;)
    {
        if (!m_pStream || m_pStream->IsEof())
            return nullptr;
        if (m_pStream->ReadLine(line, kLineSize) < 0)
            return nullptr;
        const char* p = line;
        while (*p == '\t')
            ++p;
        if (*p == 0 || *p == '/' || p[1] == '/' || *p == '{' || *p == '}')
            continue;
        return p;
    }
}

const char* qCTextLoader::NextValue()
{
    const char* line = NextContentLine();
    if (!line)
        return nullptr;
    const char* equals = std::strchr(line, '=');
    return equals ? equals + 1 : "";
}

bool qCTextLoader::SerializeRoot(qISerializable* root, const char* rootName)
{
    if (!root || !m_pStream)
        return false;
    SetRoot(root);
    if (m_oVersion.m_u16Minor >= 10 && !ReadClassTable())
        return false;
    if (m_oVersion.m_u16Minor >= 1 && !ReadObjectTable())
        return false;
    const u32 made = m_vObjects.GetCount();
    _ResetTableClaims();
    bool ok = true;
    for (u32 i = 0; ok && i < made; ++i)
        ok = SerializeObject(*m_vObjects[i], nullptr);
    ok = ok && SerializeObject(*root, rootName);
    if (!ok)
    {
        // A table object handed to a pointer may now be owned by whoever holds it (the root's
        // owner destroys the root and what it owns): only the unclaimed ones are ours to free.
        _DestroyUnclaimedTableObjects();
        _ClearObjectTable();
        return false;
    }
    _RunPostLoad();
    _ClearObjectTable();
    _DeleteOwnedObjects();
    return true;
}

bool qCTextLoader::ReadClassTable()
{
    const char* value = NextValue();
    i64 count = 0;
    if (!value || !ParseInRange(value, 0, std::numeric_limits<i32>::max(), count))
        return false;
    m_vClassTable.Clear();
    // Entries are appended as they are read: a count alone never allocates.
    for (i64 i = 0; i < count; ++i)
    {
        value = NextValue();
        if (!value || !*value)
            return false;
        const char* open = std::strchr(value, '[');
        if (!open)
            return false;
        qSClassTableEntry entry;
        entry.m_sName.Assign(qCTStringRef<qChar>(value, u32(open - value)));
        entry.m_uId = ParseTypeId(open + 1);
        const char* paren = std::strchr(open + 1, '(');
        if (!paren)
            return false;
        const char* dot = std::strchr(paren + 1, '.');
        if (!dot)
            return false;
        entry.m_uVersionMaj = ParseVersionPart(paren + 1);
        entry.m_uVersionMin = ParseVersionPart(dot + 1);
        const char* parent = std::strchr(dot + 1, '[');
        entry.m_uParentId = parent ? ParseTypeId(parent + 1) : qSClassTableEntry::kNoParent;
        m_vClassTable.Append(std::move(entry));
    }
    _BuildClassLookup();
    return true;
}

bool qCTextLoader::ReadObjectTable()
{
    const char* value = NextValue();
    i64 count = 0;
    if (!value || !ParseInRange(value, 0, std::numeric_limits<i32>::max(), count))
        return false;
    const qIMetaClass* serializable = qISerializable::GetStaticMetaClass();
    for (i64 i = 0; i < count; ++i)
    {
        value = NextValue();
        const qIMetaClass* meta = nullptr;
        if (value && m_oVersion.m_u16Minor >= 10)
        {
            i64 index = 0;
            bool outOfRange = false;
            if (*value == 0 || !ParseI64(value + 1, index, outOfRange))
                index = 0;
            if (index >= 0 && index < i64(m_vClassTable.GetCount()))
                meta = FindMetaClassById(m_vClassTable[u32(index)].m_uId, false);
        }
        else if (value)
        {
            if (const char* open = std::strchr(value, '['))
                meta = FindMetaClassById(ParseTypeId(open + 1), false);
            else
                meta = FindMetaClassByName(std::strcmp(value, kRenamedClassOld) == 0 ? kRenamedClassNew : value,
                                           false);
        }
        // A file may only make classes that can be stored and built: never an interface, whose
        // construction stops the program, nor an arbitrary registered class.
        if (meta && (meta->IsAbstract() || !serializable || !meta->IsKindOf(serializable)))
            meta = nullptr;
        void* object = meta ? meta->CreateInstance() : nullptr;
        if (!object)
        {
            DestroyTableObjects(m_vObjects.GetCount());
            m_vObjects.Clear();
            return false;
        }
        m_vObjects.Append(static_cast<qISerializable*>(static_cast<qIBase*>(object)));
    }
    return true;
}

void qCTextLoader::DestroyTableObjects(u32 count)
{
    for (u32 i = 0; i < count && i < m_vObjects.GetCount(); ++i)
    {
        qISerializable* object = m_vObjects[i];
        if (object && object != m_pRoot)
            object->GetMetaClass()->DeleteInstance(object);
        m_vObjects[i] = nullptr;
    }
}

bool qCTextLoader::SerializeObject(qISerializable& object, const char*)
{
    const char* value = NextValue();
    if (!value || !_EnterLevel())
        return false;
    bool ok = false;
    const qIMetaClass* meta = object.GetMetaClass();
    if (m_oVersion.m_u16Minor >= 10)
    {
        i64 index = 0;
        bool outOfRange = false;
        if (*value == 'C')
        {
            if (!ParseI64(value + 1, index, outOfRange))
                index = 0;
            if (index >= 0 && index < i64(m_vClassTable.GetCount()))
            {
                qCClassInfoLoaderHarvester harvester(*this, object, m_vClassTable[u32(index)].m_uId);
                ok = RunClassInfoHarvester(harvester, meta);
            }
        }
    }
    else
    {
        // The harvester reads a copy: the object's own lines reuse the line buffer.
        const qCTString<qChar> chain(value);
        qCTextLoaderHarvester harvester(*this, object, chain.CStr(), chain.GetLength());
        ok = RunClassInfoHarvester(harvester, meta);
    }
    ok = ok && object.Serialize(*this);
    if (ok)
        _QueuePostLoad(&object);
    _LeaveLevel();
    return ok;
}

bool qCTextLoader::SerializeReference(qISerializable** object, const char*)
{
    const char* value = NextValue();
    if (!value || !object)
        return false;
    if (std::strcmp(value, "NULL") == 0)
    {
        *object = nullptr;
        return true;
    }
    if (std::strcmp(value, "MAIN") == 0)
    {
        *object = m_pRoot;
        return true;
    }
    i64 index = 0;
    bool outOfRange = false;
    if (*value != '&' || !ParseI64(value + 1, index, outOfRange) || outOfRange || index < 0 ||
        index >= i64(m_vObjects.GetCount()))
        return false;
    *object = m_vObjects[u32(index)];
    _ClaimTableObject(u32(index));
    return true;
}

bool qCTextLoader::SerializeUChar(u8& value, const char*)
{
    const char* text = NextValue();
    i64 v = 0;
    if (!text || !ParseInRange(text, 0, 255, v))
        return false;
    value = u8(v);
    return true;
}

bool qCTextLoader::SerializeBool(bool& value, const char*)
{
    const char* text = NextValue();
    i64 v = 0;
    if (!text || !ParseInRange(text, 0, 1, v))
        return false;
    value = v == 1;
    return true;
}

bool qCTextLoader::SerializeFloat(float& value, const char*)
{
    const char* text = NextValue();
    if (!text)
        return false;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (end == text)
        return false;
    value = float(v);
    return !std::isinf(value);
}

bool qCTextLoader::SerializeUInt64(u64& value, const char*)
{
    const char* text = NextValue();
    if (!text)
        return false;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text, &end, 10);
    if (end == text)
        return false;
    value = u64(v);
    return true;
}

bool qCTextLoader::SerializeInt64(i64& value, const char*)
{
    const char* text = NextValue();
    i64 v = 0;
    bool outOfRange = false;
    if (!text || !ParseI64(text, v, outOfRange) || outOfRange)
        return false;
    value = v;
    return true;
}

bool qCTextLoader::SerializeUInt(u32& value, const char*)
{
    const char* text = NextValue();
    i64 v = 0;
    if (!text || !ParseInRange(text, 0, 0xFFFFFFFFll, v))
    {
        value = 0;
        return false;
    }
    value = u32(v);
    return true;
}

bool qCTextLoader::SerializeInt(i32& value, const char*)
{
    const char* text = NextValue();
    i64 v = 0;
    bool outOfRange = false;
    if (!text || !ParseI64(text, v, outOfRange))
        return false;
    value = v > std::numeric_limits<i32>::max()   ? std::numeric_limits<i32>::max()
            : v < std::numeric_limits<i32>::min() ? std::numeric_limits<i32>::min()
                                                  : i32(v);
    return true;
}

bool qCTextLoader::SerializeString(qCTString<qChar>& value, const char*)
{
    // A missing line fails: a cut file must not read as empty strings.
    const char* text = NextValue();
    if (!text)
        return false;
    if (!std::strchr(text, '\\'))
    {
        value.Assign(qCTStringRef<qChar>(text));
        return true;
    }
    qCTString<qChar> decoded;
    for (const char* p = text; *p; ++p)
    {
        if (*p == '\\' && (p[1] == '\\' || p[1] == 'n' || p[1] == 'r'))
        {
            decoded.AppendChar(p[1] == '\\' ? '\\' : p[1] == 'n' ? '\n' : '\r');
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
    qCTString<qChar> text;
    if (!SerializeString(text, label))
        return false;
    if (text.GetLength() > length || (text.GetLength() && !chars))
        return false;
    if (text.GetLength())
        std::memcpy(chars, text.CStr(), text.GetLength());
    return true;
}

bool qCTextLoader::SerializeWideString(qCTString<qCharW>& value, const char*)
{
    const char* line = NextContentLine();
    if (!line || !StartsWith(line, "qCStringW|"))
        return false;
    line = NextContentLine();
    i64 version = 0;
    if (!line || !StartsWith(line, "ver=") || !ParseInRange(line + 4, 0, 0, version))
        return false;
    u32 length = 0;
    if (!SerializeUInt(length, "length"))
        return false;
    value.Clear();
    // The stored length alone never reserves more than a line buffer's worth.
    value.PrepareBuffer(length < kLineSize ? length : kLineSize);
    value.SetLength(0);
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
    if (m_oVersion.m_u16Minor < 13)
        return ReadOldData(static_cast<u8*>(data), size);
    const char* value = NextValue();
    int len = 0;
    int chunks = 0;
    int chunkSize = 0;
    if (!value || std::sscanf(value, "LEN %d CHUNKS %d CHUNKSIZE %d", &len, &chunks, &chunkSize) != 3)
        return false;
    if (chunks == 0)
        return true;
    if (len < 0 || chunks < 0 || chunkSize <= 0)
        return false;
    u8* out = static_cast<u8*>(data);
    u64 room = out ? size : 0;
    for (int i = 0; i < chunks; ++i)
    {
        const i64 expected = i == chunks - 1 ? i64(len) - i64(chunks - 1) * chunkSize : i64(chunkSize);
        value = NextValue();
        if (!value || expected < 0 || u64(expected) > room)
            return false;
        const u64 textLength = std::strlen(value);
        if (Base64DecodedLength(value, textLength) != u64(expected))
            return false;
        u64 written = 0;
        if (expected && (!Base64Decode(value, textLength, out, written) || written != u64(expected)))
            return false;
        out += expected;
        room -= u64(expected);
    }
    return true;
}

bool qCTextLoader::ReadOldData(u8* data, u32 size)
{
    // Two letters a..p per byte, low half first; from minor version 2 on a "z" follows.
    const u64 needed = u64(size) * 2 + 202;
    qCTVector<char> big;
    const char* line = nullptr;
    if (needed > kLineSize)
    {
        big.Resize(u32(needed));
        char* buffer = big.GetData();
        for (;;)
        {
            if (!m_pStream || m_pStream->IsEof() || m_pStream->ReadLine(buffer, u32(needed)) < 0)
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
        line = NextContentLine();
    if (!line)
        return false;
    const char* equals = std::strchr(line, '=');
    const char* value = equals ? equals + 1 : "";
    const u64 letters = u64(size) * 2;
    const bool marker = m_oVersion.m_u16Minor >= 2;
    if (std::strlen(value) != letters + (marker ? 1 : 0) || (marker && value[letters] != 'z'))
        return false;
    if (size && !data)
        return false;
    for (u32 i = 0; i < size; ++i)
    {
        const char low = value[2 * i];
        const char high = value[2 * i + 1];
        if (low < 'a' || low > 'p' || high < 'a' || high > 'p')
            return false;
        data[i] = u8((high - 'a') << 4 | (low - 'a'));
    }
    return true;
}
