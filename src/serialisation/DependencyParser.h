// The serializer that a save runs first: it walks the object graph through every Serialize,
// records each class met (with its bases) and each referenced object, and reads or writes nothing.
#pragma once

#include "kernel/serialize/Serializer.h"

#include <unordered_set>

class qCDependencyParser : public qISerializer
{
public:
    // Fills the saving serializer's class and object tables; cooked copies its flag.
    qCDependencyParser(qCTVector<qSClassTableEntry>& classTable, qCTVector<qISerializable*>& objectTable,
                       qISerializable* root, bool cooked);

    bool IsSaving() const override { return true; }
    // The walk: root, then the pending objects, most recent first; false at the first failure.
    bool SerializeRoot(qISerializable* root, const char* rootName) override;
    bool SerializeData(void*, u32, const char*) override { return true; }
    bool SerializeWideChars(qCharW*, u32, const char*) override { return true; }
    bool SerializeChars(qChar*, u32, const char*) override { return true; }
    bool SerializeWideString(qCTString<qCharW>&, const char*) override { return true; }
    bool SerializeString(qCTString<qChar>&, const char*) override { return true; }
    bool SerializeUChar(u8&, const char*) override { return true; }
    bool SerializeBool(bool&, const char*) override { return true; }
    bool SerializeFloat(float&, const char*) override { return true; }
    bool SerializeUInt64(u64&, const char*) override { return true; }
    bool SerializeInt64(i64&, const char*) override { return true; }
    bool SerializeUInt(u32&, const char*) override { return true; }
    bool SerializeInt(i32&, const char*) override { return true; }
    bool SerializeObject(qISerializable& object, const char* label) override;
    bool SerializeReference(qISerializable** object, const char* label) override;
    // Not meaningful here: the parser writes no format.
    qSClassVersion GetVersion() const override { return {}; }

    // Appends the object's class and its bases to the target class table, stopping at the first one
    // present; false (reported) when the class is not registered yet.
    bool AddClassChain(const qISerializable& object);

private:
    qCTVector<qSClassTableEntry>& m_rClassTable;
    qCTVector<qISerializable*>& m_rObjectTable;
    qCTVector<qISerializable*> m_vPending;
    // The object table's entries: a reference is looked up once per visit, not searched.
    std::unordered_set<const qISerializable*> m_oListed;
    bool m_bUnregistered = false;
};
