// Debug-draw flags: categories of debug drawing switched on and off while the program runs, each
// named by a constant 32-bit id, with a label and an editor icon. The maths types' editing views,
// game objects and entities sit below the render layer, so they register and test flags through
// this interface; the render layer's manager implements it and is the current registry for the
// whole run. Main thread only.
#pragma once

#include "kernel/text/String.h"
#include "platform/Types.h"

// Ids of the flags that the engine's own objects draw under (part of stored settings).
namespace qDebugDrawFlagId
{
inline constexpr u32 WorldOBox = 0x0FC3133Fu;
inline constexpr u32 Lines3d = 0x1206E141u;
inline constexpr u32 EntitySpawner = 0x1206E142u;
inline constexpr u32 Detector = 0x13DD7529u;
inline constexpr u32 EntitySector = 0x0FB6E56Au;
inline constexpr u32 Fx = 0x10A0DA99u;
inline constexpr u32 Sound = 0x0FC31342u;
} // namespace qDebugDrawFlagId

class qCDebugDrawFlag;

class qIDebugDrawFlags
{
public:
    qIDebugDrawFlags() = default;
    qIDebugDrawFlags(const qIDebugDrawFlags&) = default;
    qIDebugDrawFlags& operator=(const qIDebugDrawFlags&) = default;
    // The current registry is no longer current once destroyed.
    virtual ~qIDebugDrawFlags()
    {
        if (s_pCurrent == this)
            s_pCurrent = nullptr;
    }

    // The registry the drawing code asks; null when there is none.
    static qIDebugDrawFlags* GetInstance() { return s_pCurrent; }
    static void SetCurrent(qIDebugDrawFlags* flags) { s_pCurrent = flags; }

    // Finds the flag by id or appends it (off), then sets its label and icon; an existing flag
    // keeps its state. The flag returned is valid until the next flag is added.
    virtual qCDebugDrawFlag& RegisterFlag(u32 id, const qCTStringRef<qChar>& label,
                                          const qCTStringRef<qChar>& icon) = 0;
    // The flag exists and is on.
    virtual bool IsFlagActive(u32 id) const = 0;
    // The flag exists and has a label.
    virtual bool IsFlagRegistered(u32 id) const = 0;
    // Nothing for an id that is not in the registry.
    virtual void SetFlagActive(u32 id, bool active) = 0;
    // Removes the flag; nothing for an unknown id.
    virtual void RemoveFlag(u32 id) = 0;
    // The first flag whose label is label: its id in out, true; false when none has it.
    virtual bool FindFlagByLabel(const qCTStringRef<qChar>& label, u32& out) const = 0;
    // The flag's label; empty for an unknown id.
    virtual void GetFlagLabel(u32 id, qCTString<qChar>& out) const = 0;

    // The state test on the current registry; false when there is none.
    static bool IsOn(u32 id)
    {
        const qIDebugDrawFlags* flags = GetInstance();
        return flags && flags->IsFlagActive(id);
    }
    // An owner's registration: label and icon set unless the flag already has a label, so a state
    // read back from stored settings is kept.
    static void RegisterOnce(u32 id, const qCTStringRef<qChar>& label, const qCTStringRef<qChar>& icon)
    {
        qIDebugDrawFlags* flags = GetInstance();
        if (flags && !flags->IsFlagRegistered(id))
            flags->RegisterFlag(id, label, icon);
    }

private:
    static inline qIDebugDrawFlags* s_pCurrent = nullptr;
};
