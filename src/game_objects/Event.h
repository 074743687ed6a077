// Named events: the abstract base of an event with an id and a short name, which can sit in two
// node lists at once (lists 0 and 1) and carries a vector of 32-bit values it owns.
#pragma once

#include "kernel/containers/NodeList.h"
#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"

class qIEvent : public qCTNodeListNode<qIEvent, 0>, public qCTNodeListNode<qIEvent, 1>
{
public:
    static constexpr u32 kNameCapacity = 256;

    // The name is copied; one of kNameCapacity bytes or more is cut to kNameCapacity - 1 and
    // reported.
    qIEvent(i32 id, const qCTStringRef<qChar>& name);
    qIEvent(const qIEvent&) = delete;
    qIEvent& operator=(const qIEvent&) = delete;
    virtual ~qIEvent() = default;

    // What a concrete event does when handled.
    virtual void Handle() = 0;

    i32 GetId() const { return m_iId; }
    qCTStringRef<qChar> GetName() const { return qCTStringRef<qChar>(m_acName, m_uNameLength); }
    u64 GetValue(u32 index) const { return index < 2 ? m_auValues[index] : 0; }
    void SetValue(u32 index, u64 value)
    {
        if (index < 2)
            m_auValues[index] = value;
    }
    qCTVector<u32>& GetData() { return m_vData; }

private:
    qChar m_acName[kNameCapacity] = {};
    u32 m_uNameLength = 0;
    i32 m_iId = 0;
    u64 m_auValues[2] = {0, 0};
    qCTVector<u32> m_vData;
};
