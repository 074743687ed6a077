/*
 * Matches an object's current class chain against the classes its file recorded, in one of three
 * recorded forms: a class table, inline text or binary records. RunClassInfoHarvester drives it
 * and calls Harvest once per class, so a harvester keeps its place in the file's chain between
 * calls and serves one object. Each Harvest first asks PassOver, then finds the file's record,
 * offers a differing one to the object through Upgrade, checks the version and stores it through
 * Record. An upgrade steers the later calls through the skip counter, and an accepted record that
 * still does not match sets the stop flag.
 */
#include "serialisation/ClassInfo.h"

#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"

// The first refusal ends the walk, so bases further up are not harvested. A null meta has no
// classes to refuse and gives true.
bool RunClassInfoHarvester(qIClassInfoHarvester& harvester, const qIMetaClass* meta)
{
    for (const qIMetaClass* c = meta; c; c = c->GetBaseClass())
    {
        const qSClassVersion version = c->GetClassVersion();
        if (!harvester.Harvest(c->GetName(), c->GetTypeId(), version.m_u16Major, version.m_u16Minor))
            return false;
    }
    return true;
}

bool qCClassInfoHarvesterBase::PassOver()
{
    // The counter is used up before the stop flag is looked at. If an upgrade sets it to 2, the
    // next two classes return here as accepted, nothing of the file's chain is consumed for them,
    // and the third is matched against the record that was next.
    if (m_uSkip > 0)
    {
        --m_uSkip;
        return true;
    }
    return m_bStop;
}

bool qCClassInfoHarvesterBase::Upgrade(qSClassInfoUpgrade& record, const qCTString<qChar>& fileName,
                                       const qCTString<qChar>& name, u32 fileId, u32 id, qSClassInfo fileVersion)
{
    // Set before the object answers, so WasUpgradeOffered is also true after a rejected offer.
    m_bUpgradeOffered = true;
    record.m_pSerializer = &m_rSerializer;
    record.m_sFileName = fileName;
    record.m_sExpectedName = name;
    record.m_uFileId = fileId;
    record.m_uExpectedId = id;
    record.m_uFileMajor = fileVersion.m_uMajor;
    record.m_uFileMinor = fileVersion.m_uMinor;
    // The record points into this harvester, so it must not be used after the harvester is gone.
    // The object raises the skip count through this pointer.
    record.m_pSkipCount = &m_uSkip;
    return m_rObject.UpgradeClassInfo(record);
}

bool qCClassInfoHarvesterBase::ReportMismatch(const qCTString<qChar>& fileName, u32 fileId,
                                              const qCTString<qChar>& name)
{
    m_rSerializer.ReportError("class %s [%u] of the file is not %s and no upgrade accepts it", fileName.CStr(), fileId,
                              name.CStr());
    return false;
}

bool qCClassInfoHarvesterBase::ReportVersion(const qCTString<qChar>& name, qSClassInfo file, u32 major, u32 minor)
{
    m_rSerializer.ReportError("class %s was stored in version %u.%u, which version %u.%u cannot read", name.CStr(),
                              file.m_uMajor, file.m_uMinor, major, minor);
    return false;
}

// Does nothing unless the serializer is recording versions and has a level map. An id already in
// the map has its version replaced, so the last record read for a class wins.
void qCClassInfoHarvesterBase::Record(u32 typeId, qSClassInfo version)
{
    if (!m_rSerializer.IsVersionRecording())
        return;
    qCTMap<u32, qSClassInfo>* map = m_rSerializer._GetLevelMap();
    if (!map)
        return;
    qSClassInfo* slot = map->Find(typeId);
    if (!slot)
        slot = map->InsertKey(typeId);
    if (slot)
        *slot = version;
}

// Follows the table by parent id: m_uExpectedFileId names the entry this class should match and
// moves on only after a success. A class that is passed over leaves it alone, so the same entry
// waits for the next class.
bool qCClassInfoLoaderHarvester::Harvest(const qCTString<qChar>& name, u32 typeId, u32 major, u32 minor)
{
    if (PassOver())
        return true;
    u32 index = 0;
    const qSClassTableEntry* entry = m_rSerializer.FindClassEntry(m_uExpectedFileId, index);
    if (!entry)
    {
        m_rSerializer.ReportError("class %s: the file's class chain has no class [%u] where it is expected", name.CStr(),
                                  m_uExpectedFileId);
        return false;
    }
    // Id, parent and version are copied out now because entry must not be read after Upgrade,
    // which may change the table.
    const u32 fileId = entry->m_uId;
    u32 parentId = entry->m_uParentId;
    qSClassInfo version{entry->m_uVersionMaj, entry->m_uVersionMin};

    const bool namesDiffer = !(entry->m_sName == name);
    const bool idsDiffer = fileId != typeId;
    if (namesDiffer || idsDiffer)
    {
        // A copy: an upgrade may change the table. Matching records, the common case of every
        // object of a file, copy nothing.
        const qCTString<qChar> fileName = entry->m_sName;
        qSClassInfoUpgrade record;
        if (!Upgrade(record, fileName, name, fileId, typeId, version))
            return ReportMismatch(fileName, fileId, name);
        // One repaired difference is enough: the upgrade settles the record by setting either the
        // name or the id to the current class's. Accepted but unsettled, the record stands for
        // something else, so the rest of the current chain is accepted without being compared.
        const bool settled = (namesDiffer && record.m_sFileName == name) || (idsDiffer && record.m_uFileId == typeId);
        if (!settled)
            m_bStop = true;
        version = {record.m_uFileMajor, record.m_uFileMinor};
        // A retired subclass read as its parent (old game saves): the file records that parent
        // next, which this level already stands for. Its entry is taken here and gives the
        // version of the data; left for the next level, it would meet the wrong class and refuse
        // the file.
        u32 parentIndex = 0;
        // Suppose the file has class 9 with parent 5, and the current class is 5. Once the upgrade
        // has settled 9 as 5, parentId equals typeId, so entry 5 is taken as well: its version is
        // checked below and its parent becomes the next expected id.
        const qSClassTableEntry* parent = settled && parentId == typeId && fileId != typeId
                                              ? m_rSerializer.FindClassEntry(parentId, parentIndex)
                                              : nullptr;
        if (parent)
        {
            version = {parent->m_uVersionMaj, parent->m_uVersionMin};
            parentId = parent->m_uParentId;
        }
    }
    // Checked after the upgrade, so an object can make an old version readable by rewriting the
    // record's major and minor.
    if (!IsReadableClassVersion(version, major, minor))
        return ReportVersion(name, version, major, minor);
    Record(typeId, version);
    m_rSerializer._BuildClassLookup();
    m_uExpectedFileId = parentId;
    return true;
}

namespace
{
// An unsigned decimal of text[begin, end): 0 when it does not parse or exceeds 32 bits.
u32 ParseChainNumber(const char* text, u32 begin, u32 end)
{
    if (begin >= end)
        return 0;
    u64 value = 0;
    for (u32 i = begin; i < end; ++i)
    {
        const char c = text[i];
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + u64(c - '0');
        // Tested after each digit, so value stays below 2^32 before the next multiplication and
        // the u64 cannot overflow. "4294967295" is the largest number returned as itself;
        // "4294967296" gives 0.
        if (value > 0xFFFFFFFFull)
            return 0;
    }
    return u32(value);
}

// Position of the first of c1 or c2 at or after pos, or length.
u32 FindEither(const char* text, u32 length, u32 pos, char c1, char c2)
{
    // Passing the same character twice searches for that one alone.
    while (pos < length && text[pos] != c1 && text[pos] != c2)
        ++pos;
    return pos;
}
} // namespace

bool qCTextLoaderHarvester::ReportChain(const qCTString<qChar>& name)
{
    // Prints the chain from its start, not from the record that failed, and at most 80 characters
    // of it.
    m_rSerializer.ReportError("class %s: the class chain \"%.*s\" is not Name[id](major.minor) records", name.CStr(),
                              int(m_uLength > 80 ? 80 : m_uLength), m_pText);
    return false;
}

// Reads one record at m_uPos. In "Foo[7](1.2),Bar(1.0)" the first call finds "[" at 3, "." at 8
// and ")" at 10, and leaves m_uPos at 12, the start of "Bar". The second finds ")" at 19, the last
// character, so m_uPos is held at the length, 20. A refused record does not move it.
bool qCTextLoaderHarvester::Harvest(const qCTString<qChar>& name, u32 typeId, u32 major, u32 minor)
{
    if (PassOver())
        return true;
    const char* text = m_pText;
    const u32 length = m_uLength;
    if (m_uPos >= length)
    {
        // The file recorded fewer classes than the chain has: only an upgrade can supply this one.
        qSClassInfoUpgrade record;
        // The return value is not used here: only a record whose file name was set to the current
        // name supplies the class. m_uPos stays at the end, so every further class that is not
        // passed over comes here too.
        Upgrade(record, qCTString<qChar>(), name, 0, typeId, {});
        if (record.m_sFileName == name)
            return true;
        m_rSerializer.ReportError("class %s: the file's class chain ends before it", name.CStr());
        return false;
    }

    u32 pos = m_uPos;
    const u32 nameEnd = FindEither(text, length, pos, '(', '[');
    if (nameEnd >= length)
        return ReportChain(name);
    const qCTString<qChar> fileName(text + pos, nameEnd - pos);
    pos = nameEnd;
    bool hasId = false;
    u32 fileId = 0;
    if (text[pos] == '[')
    {
        const u32 idBegin = ++pos;
        while (pos < length && text[pos] >= '0' && text[pos] <= '9')
            ++pos;
        if (pos >= length || text[pos] != ']')
            return ReportChain(name);
        // Only digits lie between the brackets, so 0 means "[]", a stored 0 or a number over 32
        // bits. hasId is still set, and the 0 is compared with typeId like any other id.
        fileId = ParseChainNumber(text, idBegin, pos);
        hasId = true;
        ++pos;
        if (pos >= length || text[pos] != '(')
            return ReportChain(name);
    }
    ++pos; // the "("
    const u32 majorEnd = FindEither(text, length, pos, '.', '.');
    if (majorEnd >= length)
        return ReportChain(name);
    const u32 minorEnd = FindEither(text, length, majorEnd + 1, ')', ')');
    if (minorEnd >= length)
        return ReportChain(name);
    qSClassInfo version{ParseChainNumber(text, pos, majorEnd), ParseChainNumber(text, majorEnd + 1, minorEnd)};

    u32 recordId = typeId;
    const bool namesDiffer = !(fileName == name);
    // A record without brackets has no id to disagree with, so its name alone decides.
    const bool idsDiffer = hasId && fileId != typeId;
    if (namesDiffer || idsDiffer)
    {
        qSClassInfoUpgrade record;
        if (!Upgrade(record, fileName, name, fileId, typeId, version))
            return ReportMismatch(fileName, fileId, name);
        const bool settled = (namesDiffer && record.m_sFileName == name) || (idsDiffer && record.m_uFileId == typeId);
        if (!settled)
            m_bStop = true;
        version = {record.m_uFileMajor, record.m_uFileMinor};
        // The version is stored under the id the upgrade left in the record, which need not be
        // typeId.
        recordId = record.m_uFileId;
    }
    if (!IsReadableClassVersion(version, major, minor))
        return ReportVersion(name, version, major, minor);
    Record(recordId, version);
    // Past the ")" and the separator after it.
    m_uPos = minorEnd + 2 > length ? length : minorEnd + 2;
    return true;
}

// Reads straight from the loader's stream, so a class that is passed over takes no bytes and the
// next class reads the record in its place. The fields must be read in the order name, id, major,
// minor.
bool qCBinaryLoaderHarvester::Harvest(const qCTString<qChar>& name, u32 typeId, u32 major, u32 minor)
{
    if (PassOver())
        return true;
    qISerializer& s = m_rSerializer;
    u32 fileId = 0;
    qSClassInfo version;
    // Records of files before minor version 5 hold no type id.
    const bool idStored = s.GetVersion().m_u16Minor >= 5;
    if (!s.SerializeString(m_sFileName, "ClassName"))
        return false;
    // For the older files fileId stays 0, which sends the record to the match by name below.
    if (idStored && !s.SerializeUInt(fileId, nullptr))
        return false;
    if (!s.SerializeUInt(version.m_uMajor, nullptr) || !s.SerializeUInt(version.m_uMinor, nullptr))
        return false;

    // A record with type id 0 (none stored, or 0 stored) is matched by name and never recorded
    // under 0.
    if (fileId == 0 && !(m_sFileName == name))
    {
        // If the file's name still belongs to a registered class, the version is kept under that
        // class's id, and this happens before the upgrade can change the name or version.
        if (const qIMetaClass* old = FindMetaClassByName(m_sFileName.CStr(), false))
            Record(old->GetTypeId(), version);
        qSClassInfoUpgrade record;
        if (!Upgrade(record, m_sFileName, name, fileId, typeId, version))
            return ReportMismatch(m_sFileName, fileId, name);
        m_sFileName = record.m_sFileName;
        if (!(m_sFileName == name))
            m_bStop = true;
        version = {record.m_uFileMajor, record.m_uFileMinor};
    }
    if (!IsReadableClassVersion(version, major, minor))
        return ReportVersion(name, version, major, minor);
    if (fileId != 0)
        Record(fileId, version);
    return true;
}

// Serves reading and writing alike, going through u32 because SerializeUInt takes a u32 reference.
// The version is assigned only after both numbers succeeded, so a failure leaves it as it was. A
// stored 65537 comes back as 1.
bool SerializeClassVersion(qISerializer& s, qSClassVersion& version)
{
    u32 major = version.m_u16Major;
    u32 minor = version.m_u16Minor;
    if (!s.SerializeUInt(major, "m_u16Major") || !s.SerializeUInt(minor, "m_u16Minor"))
        return false;
    version = {u16(major), u16(minor)};
    return true;
}
