// Small reflected classes for the serializer tests: a node with two references and a holder
// (version 1.3) that owns a node in place and gained a member in version 1.2.
#pragma once

#include "meta/Serializable.h"
#include "kernel/serialize/Serializer.h"

#include <algorithm>
#include <vector>

// Each node enters its address in the Live list when constructed and leaves it when destroyed, so
// a test can tell which nodes exist.
class qCSerTestNode : public qISerializable
{
    Q_META_CLASS(qCSerTestNode, 0x7E5A0001u)

public:
    qCSerTestNode() { Live().push_back(this); }
    qCSerTestNode(const qCSerTestNode&) = delete;
    // The erase needs an entry to find. Deleting the copy constructor keeps that true, as a node
    // can then only be built by the constructor that registers it.
    ~qCSerTestNode() override { Live().erase(std::find(Live().begin(), Live().end(), this)); }

    bool Serialize(qISerializer& s) override
    {
        return qISerializable::Serialize(s) && s.SerializeInt(m_iValue, "Value") &&
               s.SerializeBool(m_bNeedsPostLoad, "NeedsPostLoad") && s.SerializeReference(&m_pRef1, "Ref1") &&
               s.SerializeReference(&m_pRef2, "Ref2");
    }
    // Logs the value, so a test can check which nodes were called and in what order.
    void PostLoad(qISerializerPostLoad&) override { PostLoadLog().push_back(m_iValue); }
    bool NeedsPostLoad() const override { return m_bNeedsPostLoad; }

    static std::vector<qCSerTestNode*>& Live()
    {
        static std::vector<qCSerTestNode*> s_Live;
        return s_Live;
    }
    static std::vector<i32>& PostLoadLog()
    {
        static std::vector<i32> s_Log;
        return s_Log;
    }

    i32 m_iValue = 0;
    bool m_bNeedsPostLoad = false;
    qISerializable* m_pRef1 = nullptr;
    qISerializable* m_pRef2 = nullptr;
};

class qCSerTestHolder : public qCSerTestNode
{
    Q_META_CLASS(qCSerTestHolder, 0x7E5A0002u)

public:
    bool Serialize(qISerializer& s) override
    {
        if (!qCSerTestNode::Serialize(s) || !s.SerializeObject(m_oInner, "Inner"))
            return false;
        if (!s.IsSaving())
        {
            m_SeenVersion = s.GetClassVersion(kTypeId);
            m_SeenBaseVersion = s.GetClassVersion(qCSerTestNode::kTypeId);
        }
        // Saving always writes the member. Loading reads it only from version 1.2 on: data stored
        // as 1.1 has no such value, so m_iAdded keeps its -1 and the read position stays right.
        if (s.IsSaving() || s.GetClassVersion(kTypeId) >= qSClassInfo{1, 2})
            return s.SerializeInt(m_iAdded, "Added");
        return true;
    }

    qCSerTestNode m_oInner;
    i32 m_iAdded = -1;
    qSClassInfo m_SeenVersion;
    qSClassInfo m_SeenBaseVersion;
};

// A plain value class, stored by value in vectors.
class qCSerTestValue : public qISerializable
{
    Q_META_CLASS(qCSerTestValue, 0x7E5A0003u)

public:
    bool Serialize(qISerializer& s) override { return s.SerializeInt(m_iA, "A"); }
    i32 m_iA = 0;
};

template <>
struct qSIsRelocatable<qCSerTestValue> : std::true_type
{
};

// Live holds the node's address, so moving its bytes elsewhere would leave a stale entry there.
template <>
struct qSIsRelocatable<qCSerTestNode> : std::false_type
{
};
