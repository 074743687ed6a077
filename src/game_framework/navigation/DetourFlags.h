// The navigation mesh's six polygon flags: their names, which are in use, and the extra test a game
// may add to the flag manager's own acceptance of a navigation object. The navigation meshes read
// them when they build tiles; until they exist nothing else does. Main thread only.
#pragma once

#include "kernel/text/String.h"
#include "platform/Types.h"

// What the extra test asks of a navigation object: its usability for an (empty) value set.
class qIDetourUsability
{
public:
    virtual ~qIDetourUsability() = default;
    virtual i32 QueryUsability() const = 0;
};

class qCDetourFlagsMgr
{
public:
    static constexpr u32 kFlagCount = 6;
    using ExtraTest = bool (*)(const qIDetourUsability& object);

    static qCDetourFlagsMgr& GetInstance();

    // "Flag 0" to "Flag 5", none in use, no extra test.
    qCDetourFlagsMgr();
    void Reset();

    // Indices at or past 6 are ignored (and read as "" and unused).
    void SetFlagName(u32 index, const char* name);
    const qCTString<qChar>& GetFlagName(u32 index) const;
    void SetFlagUsed(u32 index, bool used);
    bool IsFlagUsed(u32 index) const { return index < kFlagCount && m_abUsed[index]; }

    void SetExtraTest(ExtraTest test) { m_pfnExtraTest = test; }
    ExtraTest GetExtraTest() const { return m_pfnExtraTest; }
    // The manager's own test accepts every object; the extra test, when set, must agree.
    bool Accepts(const qIDetourUsability& object) const { return !m_pfnExtraTest || m_pfnExtraTest(object); }

private:
    qCTString<qChar> m_asNames[kFlagCount];
    bool m_abUsed[kFlagCount] = {};
    ExtraTest m_pfnExtraTest = nullptr;
};
