// A serializer that records u32, i32, float and bool operations with their labels and reads them
// back in order; operation m_iFailAt fails, and so does a read of another kind or past the end.
// Objects are serialized in place, counting one operation. Shared by the maths serialisation tests.
#pragma once

#include "kernel/serialize/Serializer.h"
#include "meta/Serializable.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

class CValueTape : public qISerializer
{
public:
    enum EKind : char
    {
        UInt = 'u',
        Int = 'i',
        Float = 'f',
        Bool = 'b'
    };
    struct SItem
    {
        EKind m_eKind;
        u32 m_uBits = 0; // the value's bits
        std::string m_sLabel;
        bool m_bNullLabel = false; // given no label at all, not an empty one

        float AsFloat() const
        {
            float f;
            std::memcpy(&f, &m_uBits, 4);
            return f;
        }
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
    // The recorded values as floats; a value of another kind reads as NaN, equal to nothing.
    std::vector<float> Floats() const
    {
        std::vector<float> out;
        for (const SItem& item : m_aItems)
            out.push_back(item.m_eKind == Float ? item.AsFloat() : std::nanf(""));
        return out;
    }
    // One kind letter per recorded value.
    std::string Kinds() const
    {
        std::string out;
        for (const SItem& item : m_aItems)
            out += char(item.m_eKind);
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
    bool SerializeBool(bool& v, const char* label) override
    {
        u32 word = v ? 1 : 0;
        if (!Value(Bool, &word, label))
            return false;
        v = word != 0;
        return true;
    }
    bool SerializeObject(qISerializable& object, const char*) override
    {
        return m_iOps++ != m_iFailAt && object.Serialize(*this);
    }
    bool SerializeData(void*, u32, const char*) override { return false; }
    bool SerializeWideChars(qCharW*, u32, const char*) override { return false; }
    bool SerializeChars(qChar*, u32, const char*) override { return false; }
    bool SerializeWideString(qCTString<qCharW>&, const char*) override { return false; }
    bool SerializeString(qCTString<qChar>&, const char*) override { return false; }
    bool SerializeUChar(u8&, const char*) override { return false; }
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
            SItem item{kind, 0, label ? label : "", label == nullptr};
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
