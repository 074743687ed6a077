// Slots of one kind of object, reached by handles that carry the slot's generation: freeing a slot
// bumps its generation, so every older handle to it answers null from Get.
#pragma once

#include "audio_video/studio/StudioTypes.h"

#include <vector>

namespace qStudio
{
template <class T, class H>
class TPool
{
public:
    H Add(T value)
    {
        u32 index;
        if (!m_vFree.empty())
        {
            index = m_vFree.back();
            m_vFree.pop_back();
        }
        else
        {
            index = u32(m_vSlots.size());
            m_vSlots.push_back(Slot{});
        }
        Slot& slot = m_vSlots[index];
        slot.m_oValue = std::move(value);
        slot.m_bLive = true;
        return H{index, slot.m_uGeneration};
    }
    T* Get(H handle)
    {
        if (handle.m_uIndex >= m_vSlots.size())
            return nullptr;
        Slot& slot = m_vSlots[handle.m_uIndex];
        return slot.m_bLive && slot.m_uGeneration == handle.m_uGeneration ? &slot.m_oValue : nullptr;
    }
    bool Remove(H handle)
    {
        if (!Get(handle))
            return false;
        Slot& slot = m_vSlots[handle.m_uIndex];
        slot.m_oValue = T{};
        slot.m_bLive = false;
        // Zero is never issued: a default handle stays null.
        if (++slot.m_uGeneration == 0)
            slot.m_uGeneration = 1;
        m_vFree.push_back(handle.m_uIndex);
        return true;
    }
    // Calls f(handle, value) for every live object; f may remove the one it is given.
    template <class F>
    void ForEach(F&& f)
    {
        for (u32 i = 0; i < m_vSlots.size(); ++i)
            if (m_vSlots[i].m_bLive)
                f(H{i, m_vSlots[i].m_uGeneration}, m_vSlots[i].m_oValue);
    }
    u32 GetLiveCount() const
    {
        u32 n = 0;
        for (const Slot& slot : m_vSlots)
            n += slot.m_bLive ? 1 : 0;
        return n;
    }
    void Clear()
    {
        for (u32 i = 0; i < m_vSlots.size(); ++i)
            if (m_vSlots[i].m_bLive)
                Remove(H{i, m_vSlots[i].m_uGeneration});
    }

private:
    struct Slot
    {
        T m_oValue{};
        u32 m_uGeneration = 1;
        bool m_bLive = false;
    };
    std::vector<Slot> m_vSlots;
    std::vector<u32> m_vFree;
};
} // namespace qStudio
