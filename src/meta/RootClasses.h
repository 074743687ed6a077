// Root classes of the reflection and serialisation modules that other classes derive from:
// qIAccess, the root of the access interfaces that meta adapters carry, qIMapStorage, the
// interface of reflected key-to-value storages, and qICollection, the stored collection base.
// qISerializable (meta/Serializable.h) is registered beside them.
#pragma once

#include "meta/ClassRegistration.h"
#include "meta/Serializable.h"

// The root of the access interfaces: GetMetaClass, GetTypeId, then the destructor.
class qIAccess
{
    Q_META_CLASS(qIAccess, 0x001C5253u)

public:
    virtual ~qIAccess() = default;
};

// The base of stored collections (label "Collection").
class qICollection : public qISerializable
{
    Q_META_CLASS(qICollection, 0x0066AADCu)

public:
    // Old files recorded this class as "qISerializable" 1.0: that record is taken as this class
    // and the loader skips one class. Any other record is left to the caller.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
};

class qIMapStorage : public qISerializable
{
    Q_META_CLASS(qIMapStorage, 0x01F23762u)

public:
    // Whatever an old file recorded here is taken as this class, and the loader skips one class.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
};
