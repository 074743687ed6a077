// Where each object of a saver's object table stands, found in logarithmic time: a save that
// references many shared objects must not search the table once per reference.
#pragma once

#include "kernel/containers/Vector.h"
#include "platform/Types.h"

class qISerializable;

class qCObjectIndex
{
public:
    // Indexes table as it stands; a table changed afterwards needs another Build.
    void Build(const qCTVector<qISerializable*>& table);
    // The first index of object in the table built; false when it is not there.
    bool Find(const qISerializable* object, u32& index) const;
    void Clear() { m_vEntries.Clear(); }
    u32 GetCount() const { return m_vEntries.GetCount(); }

private:
    struct SEntry
    {
        const qISerializable* m_pObject;
        u32 m_uIndex;
    };
    qCTVector<SEntry> m_vEntries; // by object address, then index
};
