// 32-bit hash ids of names: the CRC-32 of the name folded once more with FoldHashId. qCHashId keeps
// the id beside the name, so lookups compare integers while the name stays available.
#pragma once

#include "kernel/text/String.h"
#include "platform/Types.h"

enum EHashIdFlags : u32
{
    HashId_LowerCase = 0x1, // hash the name's bytes lower-cased (A to Z)
};

// CRC-32 of the 8 bytes seed0, value0, seed1, value1, ... (K-th least significant bytes).
u32 FoldHashId(u32 seed, u32 value);

// 0 for an empty name; else FoldHashId(0, CRC-32 of the name's bytes).
u32 MakeHashId(const qCTStringRef<qChar>& name, u32 flags);
u32 MakeHashIdFromString(const qCTString<qChar>& name);

// Running hashes over an accumulator h.
void HashAccumulateBytes(u32& h, const void* data, u32 n);
void HashAccumulateString(u32& h, const qCTStringRef<qChar>& text); // an empty text leaves h alone
void HashAccumulateValue(u32& h, u32 value);

class qCHashId
{
public:
    static constexpr u32 kTypeId = 0x10417880u;

    qCHashId() = default;
    // Case kept: id = MakeHashId(name, 0). A literal ("u_color"_qs) is shared, not copied.
    explicit qCHashId(const qCTStringRef<qChar>& name) : m_uId(MakeHashId(name, 0)), m_sName(name) {}
    // With HashId_LowerCase the id ignores the case of A to Z; the name is kept as given.
    qCHashId(const qCTStringRef<qChar>& name, u32 flags) : m_uId(MakeHashId(name, flags)), m_sName(name) {}

    void Assign(const qCTStringRef<qChar>& name, u32 flags)
    {
        m_uId = MakeHashId(name, flags);
        m_sName.Assign(name);
    }

    void SetNameString(const qCTString<qChar>& name) { Assign(name, 0); }
    const qCTString<qChar>& GetNameString() const { return m_sName; }

    u32 GetId() const { return m_uId; }
    bool IsEmpty() const { return m_uId == 0; }

    // Hashed names match when their ids do.
    friend bool operator==(const qCHashId& a, const qCHashId& b) { return a.m_uId == b.m_uId; }

    u32 m_uId = 0;
    qCTString<qChar> m_sName;
};

template <>
struct qSIsRelocatable<qCHashId> : std::true_type
{
};
