// The roots of reflected and stored objects: qIBase (meta class and type id) and qISerializable
// (objects that the object formats read and write through a qISerializer).
#pragma once

#include "kernel/String.h"
#include "kernel/Types.h"
#include "meta/ClassRegistration.h"

#include <cstddef>

class qIMetaClass;
class qISerializer;
class qISerializerPostLoad;

class qIBase
{
public:
    virtual ~qIBase() = default;
    virtual qIMetaClass* GetMetaClass() const = 0;
    virtual u32 GetTypeId() const = 0;

    // Engine objects live in the engine's heap, like the instances their meta classes create.
    static void* operator new(std::size_t size);
    static void operator delete(void* block);
};

class qISerializable : public qIBase
{
    Q_META_CLASS(qISerializable, 0x001DA16Cu)

public:
    // Reads or writes the object's own members in a fixed order; false at the first failure.
    virtual bool Serialize(qISerializer&) { return true; }
    // Runs once a whole file has been read, when NeedsPostLoad says so.
    virtual void PostLoad(qISerializerPostLoad&) {}
    virtual bool NeedsPostLoad() const { return false; }
    // The meta class's label, or its name when the label is empty.
    virtual void GetClassLabel(qCTString<qChar>& out) const;
};
