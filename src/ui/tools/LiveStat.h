// Live statistic values (a named float or unsigned counter that tools keep, reset and save) and the
// remembered state of an editor tree view (two maps from an item's text to a flag).
#pragma once

#include "kernel/containers/Map.h"
#include "kernel/containers/NodeList.h"
#include "kernel/text/String.h"
#include "meta/Serializable.h"

class qILiveStatValue : public qISerializable, public qCTNodeListNode<qILiveStatValue>
{
    Q_META_CLASS(qILiveStatValue, 0x08F5929Du)

public:
    qILiveStatValue() = default;
    // The name is a view of the caller's characters: they must outlive the value.
    qILiveStatValue(const char* name, i32 tag) : m_sName(name ? name : ""), m_iTag(tag) {}
    // An unlinked copy sharing the name's characters.
    qILiveStatValue(const qILiveStatValue& other)
        : qISerializable(other), qCTNodeListNode<qILiveStatValue>(), m_sName(other.m_sName), m_iTag(other.m_iTag)
    {
    }
    qILiveStatValue& operator=(const qILiveStatValue&) = delete;

    virtual void Reset() = 0;

    const qCTStringRef<qChar>& GetName() const { return m_sName; }
    i32 GetTag() const { return m_iTag; }

private:
    qCTStringRef<qChar> m_sName;
    i32 m_iTag = 0;
};

class qCLiveStatFloat : public qILiveStatValue
{
    Q_META_CLASS(qCLiveStatFloat, 0x08F59298u)

public:
    qCLiveStatFloat() = default;
    qCLiveStatFloat(const char* name, i32 tag) : qILiveStatValue(name, tag) {}
    qCLiveStatFloat(const qCLiveStatFloat& other) = default;

    // The value alone, unnamed.
    bool Serialize(qISerializer& s) override;
    void Reset() override { m_fValue = 0.0f; }
    void Add(f32 x) { m_fValue += x; }
    void Set(f32 x) { m_fValue = x; }
    f32 GetValue() const { return m_fValue; }

private:
    f32 m_fValue = 0.0f;
};

class qCLiveStatUInt : public qILiveStatValue
{
    Q_META_CLASS(qCLiveStatUInt, 0x08F59294u)

public:
    qCLiveStatUInt() = default;
    qCLiveStatUInt(const char* name, i32 tag) : qILiveStatValue(name, tag) {}
    qCLiveStatUInt(const qCLiveStatUInt& other) = default;

    bool Serialize(qISerializer& s) override;
    void Reset() override { m_uValue = 0; }
    void Set(u32 x) { m_uValue = x; }
    u32 GetValue() const { return m_uValue; }

private:
    u32 m_uValue = 0;
};

class qCEditorMemoTreeViewStatus : public qISerializable
{
    Q_META_CLASS(qCEditorMemoTreeViewStatus, 0x03656CD9u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qCEditorMemoTreeViewStatus() = default;
    qCEditorMemoTreeViewStatus(const qCEditorMemoTreeViewStatus& other) = default;

    // 1.1: the two maps in order, each a map storage object (a count then its entries: text, flag).
    // A 1.0 status held one map storage from an unsigned number to a flag: it is read, dropped, and
    // both maps stay empty.
    bool Serialize(qISerializer& s) override;

    static void _RegisterMembers(qIMetaClass* meta);

    qCTMap<qCTString<qChar>, bool> m_mFirst;
    qCTMap<qCTString<qChar>, bool> m_mSecond;
};
