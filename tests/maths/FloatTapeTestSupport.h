// A serializer that records float operations (values and labels) and reads them back; operation
// m_iFailAt fails. Shared by the maths serialisation tests.
#pragma once

#include "kernel/serialize/Serializer.h"

#include <string>
#include <vector>

// Values and labels are appended while saving and values are replayed in the same order after
// Rewind. Every operation on another type returns false, so code that serializes anything but
// floats fails here.
class CFloatTape : public qISerializer
{
public:
    std::vector<float> m_afValues;
    std::vector<std::string> m_aLabels;
    size_t m_uRead = 0;
    bool m_bSaving = true;
    // Zero-based index of the operation to fail; -1 never matches, since m_iOps counts up from 0.
    int m_iFailAt = -1;
    int m_iOps = 0;

    // Keeps the recorded values and m_iFailAt, so a chosen failure also strikes at the same
    // position while reading.
    void Rewind()
    {
        m_bSaving = false;
        m_uRead = 0;
        m_iOps = 0;
    }

    bool IsSaving() const override { return m_bSaving; }
    bool SerializeRoot(qISerializable*, const char*) override { return false; }
    bool SerializeFloat(float& v, const char* label) override
    {
        // The count advances even on the failing operation, so a later call would succeed again.
        if (m_iOps++ == m_iFailAt)
            return false;
        if (m_bSaving)
        {
            m_afValues.push_back(v);
            // A null label is stored as an empty string, because std::string cannot be built from
            // null.
            m_aLabels.emplace_back(label ? label : "");
            return true;
        }
        // Reading past the end fails and leaves v unchanged.
        if (m_uRead >= m_afValues.size())
            return false;
        v = m_afValues[m_uRead++];
        return true;
    }
    bool SerializeUInt(u32&, const char*) override { return false; }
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
    bool SerializeObject(qISerializable&, const char*) override { return false; }
    bool SerializeReference(qISerializable**, const char*) override { return false; }
    qSClassVersion GetVersion() const override { return {1, 15}; }
};
