// A serializer that records u32, i32 and float operations with their labels and reads them back in
// order; operation m_iFailAt fails, and so does a read of another kind or past the end.
#pragma once

#include "kernel/serialize/Serializer.h"

#include <cstring>
#include <string>
#include <vector>

class CValueTape : public qISerializer
{
public:
    enum EKind
    {
        UInt,
        Int,
        Float
    };
    struct SItem
    {
        EKind m_eKind;
        u32 m_uBits = 0; // the value's bits
        std::string m_sLabel;
    };
    std::vector<SItem> m_aItems;
    size_t m_uRead = 0;
    bool m_bSaving = true;
    int m_iFailAt = -1;
    int m_iOps = 0;
    qSClassVersion m_Version{1, 15};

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
    void PushUInt(u32 v) { m_aItems.push_back({UInt, v, ""}); }
    void PushInt(i32 v) { m_aItems.push_back({Int, u32(v), ""}); }
    void PushFloat(float v)
    {
        u32 bits;
        std::memcpy(&bits, &v, 4);
        m_aItems.push_back({Float, bits, ""});
    }

    bool IsSaving() const override { return m_bSaving; }
    bool SerializeRoot(qISerializable*, const char*) override { return false; }
    bool SerializeFloat(float& v, const char* label) override { return Value(Float, &v, label); }
    bool SerializeUInt(u32& v, const char* label) override { return Value(UInt, &v, label); }
    bool SerializeInt(i32& v, const char* label) override { return Value(Int, &v, label); }
    bool SerializeObject(qISerializable&, const char*) override { return false; }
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
    bool Value(EKind kind, void* value, const char* label)
    {
        if (m_iOps++ == m_iFailAt)
            return false;
        if (m_bSaving)
        {
            SItem item{kind, 0, label ? label : ""};
            std::memcpy(&item.m_uBits, value, 4);
            m_aItems.push_back(item);
            return true;
        }
        if (m_uRead >= m_aItems.size() || m_aItems[m_uRead].m_eKind != kind)
            return false;
        std::memcpy(value, &m_aItems[m_uRead++].m_uBits, 4);
        return true;
    }
};
