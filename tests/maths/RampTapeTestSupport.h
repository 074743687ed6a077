// A serializer that records u32 and float operations with their labels and reads them back in the
// same order; operation m_iFailAt fails, and so does a read of the wrong kind or past the end.
#pragma once

#include "meta/Serializable.h"
#include "kernel/serialize/Serializer.h"

#include <string>
#include <vector>

// Starts out saving; after Rewind the same Serialize calls replay the items. Each item carries its
// kind, so code that reads in a different order from its writes fails as soon as the kinds differ.
// Labels are recorded for inspection but not compared on reading.
class CRampTape : public qISerializer
{
public:
    struct SItem
    {
        bool m_bUInt = false;
        u32 m_uValue = 0;
        float m_fValue = 0.0f;
        std::string m_sLabel;
    };
    std::vector<SItem> m_aItems;
    size_t m_uRead = 0;
    bool m_bSaving = true;
    // Zero-based operation number; -1 never matches because the count starts at 0 and rises.
    int m_iFailAt = -1;
    int m_iOps = 0;
    qSClassVersion m_Version{1, 15};

    // Restarts the operation count too, so m_iFailAt counts from the first read. Items and
    // m_iFailAt itself are kept.
    void Rewind()
    {
        m_bSaving = false;
        m_uRead = 0;
        m_iOps = 0;
    }
    std::vector<std::string> Labels() const
    {
        std::vector<std::string> out;
        for (const SItem& item : m_aItems)
            out.push_back(item.m_sLabel);
        return out;
    }

    bool IsSaving() const override { return m_bSaving; }
    bool SerializeRoot(qISerializable*, const char*) override { return false; }
    bool SerializeFloat(float& v, const char* label) override
    {
        SItem* item = Next(false, label);
        if (!item)
            return false;
        if (m_bSaving)
            item->m_fValue = v;
        else
            v = item->m_fValue;
        return true;
    }
    bool SerializeUInt(u32& v, const char* label) override
    {
        SItem* item = Next(true, label);
        if (!item)
            return false;
        if (m_bSaving)
            item->m_uValue = v;
        else
            v = item->m_uValue;
        return true;
    }
    // Entering an object uses up one operation number but records no item, so with nested objects
    // operation numbers run ahead of item indices.
    bool SerializeObject(qISerializable& object, const char*) override
    {
        return m_iOps++ != m_iFailAt && object.Serialize(*this);
    }
    // The remaining kinds are refused without being recorded or counted, so code that uses one of
    // them fails at once.
    bool SerializeInt(i32&, const char*) override { return false; }
    bool SerializeData(void*, u32, const char*) override { return false; }
    bool SerializeWideChars(qCharW*, u32, const char*) override { return false; }
    bool SerializeChars(qChar*, u32, const char*) override { return false; }
    bool SerializeWideString(qCTString<qCharW>&, const char*) override { return false; }
    bool SerializeString(qCTString<qChar>&, const char*) override { return false; }
    bool SerializeUChar(u8&, const char*) override { return false; }
    bool SerializeBool(bool&, const char*) override { return false; }
    bool SerializeUInt64(u64&, const char*) override { return false; }
    bool SerializeInt64(i64&, const char*) override { return false; }
    bool SerializeReference(qISerializable**, const char*) override { return false; }
    qSClassVersion GetVersion() const override { return m_Version; }

private:
    // Returns the slot to fill when saving or to copy from when reading, or null on failure, in
    // which case the caller's value stays unchanged. The pointer is good only until the next item
    // is appended, since the vector may reallocate.
    SItem* Next(bool uint, const char* label)
    {
        if (m_iOps++ == m_iFailAt)
            return nullptr;
        if (m_bSaving)
        {
            m_aItems.push_back(SItem{uint, 0, 0.0f, label ? label : ""});
            return &m_aItems.back();
        }
        // A mismatch does not advance the read position, though the operation has been counted.
        if (m_uRead >= m_aItems.size() || m_aItems[m_uRead].m_bUInt != uint)
            return nullptr;
        return &m_aItems[m_uRead++];
    }
};
