/*
 * Builds an event by copying its name into a fixed, zero-terminated buffer.
 */
#include "game_objects/Event.h"

#include "kernel/system/Log.h"

#include <cstring>

qIEvent::qIEvent(i32 id, const qCTStringRef<qChar>& name) : m_iId(id)
{
    u32 length = name.GetLength();
    if (length >= kNameCapacity)
    {
        qLogWarn("Event %d: name of %u characters cut to %u", id, length, kNameCapacity - 1);
        // One byte stays free for the terminator: a 300-byte name keeps 255.
        length = kNameCapacity - 1;
    }
    if (length)
        std::memcpy(m_acName, name.GetData(), length);
    m_acName[length] = 0;
    m_uNameLength = length;
}
