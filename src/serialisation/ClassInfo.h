// Class-info harvesting: while a loader reads an object body it walks the object's current class
// chain (most derived first) and matches each class with what the file recorded, letting the
// object upgrade renamed or retyped classes, refusing versions the code cannot read and recording
// the file's version of each class for GetClassVersion.
#pragma once

#include "kernel/text/String.h"
#include "platform/Types.h"
#include "meta/Serializable.h"
#include "kernel/serialize/Serializer.h"

class qIMetaClass;

class qIClassInfoHarvester
{
public:
    virtual ~qIClassInfoHarvester() = default;
    // One class of the current chain: its name, type id and current version. False refuses the
    // object.
    virtual bool Harvest(const qCTString<qChar>& name, u32 typeId, u32 major, u32 minor) = 0;
};

// Calls Harvest for meta and each of its bases, most derived first; false at the first refusal.
bool RunClassInfoHarvester(qIClassInfoHarvester& harvester, const qIMetaClass* meta);

// What the harvesters share: the loader, the object read, the stop flag (once set, every further
// class is accepted unread) and the skip counter an upgrade may raise.
class qCClassInfoHarvesterBase : public qIClassInfoHarvester
{
public:
    qCClassInfoHarvesterBase(qISerializer& serializer, qISerializable& object)
        : m_rSerializer(serializer), m_rObject(object)
    {
    }

    bool IsStopped() const { return m_bStop; }
    u32 GetSkipCount() const { return m_uSkip; }
    // True once a record was offered to the object's upgrade rule.
    bool WasUpgradeOffered() const { return m_bUpgradeOffered; }

protected:
    // Step 1 of every harvest: true when this class is passed over.
    bool PassOver();
    // Fills an upgrade record and offers it to the object.
    bool Upgrade(qSClassInfoUpgrade& record, const qCTString<qChar>& fileName, const qCTString<qChar>& name,
                 u32 fileId, u32 id, qSClassInfo fileVersion);
    // The file's version under typeId in the current level's map (only while recording).
    void Record(u32 typeId, qSClassInfo version);
    // Report why a class record is refused; false.
    bool ReportMismatch(const qCTString<qChar>& fileName, u32 fileId, const qCTString<qChar>& name);
    bool ReportVersion(const qCTString<qChar>& name, qSClassInfo file, u32 major, u32 minor);

    qISerializer& m_rSerializer;
    qISerializable& m_rObject;
    bool m_bStop = false;
    bool m_bUpgradeOffered = false;
    u32 m_uSkip = 0;
};

// Readable when the majors match and the file's minor is not newer.
inline bool IsReadableClassVersion(qSClassInfo file, u32 major, u32 minor)
{
    return file.m_uMajor == major && file.m_uMinor <= minor;
}

// The class table of files from format minor version 10 on: starts at the entry an object body
// names and follows the entries' parent ids.
class qCClassInfoLoaderHarvester : public qCClassInfoHarvesterBase
{
public:
    qCClassInfoLoaderHarvester(qISerializer& serializer, qISerializable& object, u32 fileTypeId)
        : qCClassInfoHarvesterBase(serializer, object), m_uExpectedFileId(fileTypeId)
    {
    }
    bool Harvest(const qCTString<qChar>& name, u32 typeId, u32 major, u32 minor) override;

private:
    u32 m_uExpectedFileId;
};

// The class chain written inline after the "=" of an object line by older text files:
// per class Name[id](major.minor) or Name(major.minor), then one separator character.
class qCTextLoaderHarvester : public qCClassInfoHarvesterBase
{
public:
    qCTextLoaderHarvester(qISerializer& serializer, qISerializable& object, const char* text, u32 length)
        : qCClassInfoHarvesterBase(serializer, object), m_pText(text), m_uLength(length)
    {
    }
    bool Harvest(const qCTString<qChar>& name, u32 typeId, u32 major, u32 minor) override;

private:
    bool ReportChain(const qCTString<qChar>& name);

    const char* m_pText;
    u32 m_uLength;
    u32 m_uPos = 0;
};

// The class records at the start of an object body in older binary files: a name, from format
// minor version 5 on a type id, then major and minor, read through the loader.
class qCBinaryLoaderHarvester : public qCClassInfoHarvesterBase
{
public:
    qCBinaryLoaderHarvester(qISerializer& serializer, qISerializable& object)
        : qCClassInfoHarvesterBase(serializer, object)
    {
    }
    bool Harvest(const qCTString<qChar>& name, u32 typeId, u32 major, u32 minor) override;

private:
    qCTString<qChar> m_sFileName;
};

// A class version on its own: two u32 named "m_u16Major" and "m_u16Minor", cut back to 16 bits
// when read.
bool SerializeClassVersion(qISerializer& s, qSClassVersion& version);
