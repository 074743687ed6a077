// The material edition list as a level stores it: an object text file (or the object binary form)
// holding one qCMaterialEditionListGo with its entries. Entries name materials; a material that
// cannot be found binds the placeholder. A list that loads owns each entry once and saves in both
// formats stably.
#include "FuzzSupport.h"

#include "game_objects/MaterialEditionListGo.h"
#include "resources/Library.h"
#include "serialisation/ObjectBinary.h"
#include "serialisation/SerializableText.h"

#include <cstring>
#include <unordered_set>

Q_FUZZ_START_BEFORE_INPUTS(true)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(true);
    static constexpr char kTextHeader[] = "//QPROJECT";
    const bool text = size >= sizeof(kTextHeader) - 1 && std::memcmp(data, kTextHeader, sizeof(kTextHeader) - 1) == 0;
    {
        qCMaterialEditionListGo list;
        bool loaded = false;
        if (text)
            loaded = LoadObjectFromTextString(
                &list, qCTString<qChar>(qCTStringRef<qChar>(reinterpret_cast<const qChar*>(data), u32(size))));
        else
        {
            qCTVector<u8> buffer;
            buffer.Resize(u32(size));
            if (size)
                std::memcpy(buffer.GetData(), data, size);
            loaded = LoadObjectFromBinaryBuffer(buffer, &list);
        }
        if (loaded)
        {
            std::unordered_set<const void*> seen;
            for (const qCMaterialEditionListEntry* entry : list.m_vpMaterials)
            {
                Q_FUZZ_CHECK(entry && seen.insert(entry).second);
                Q_FUZZ_CHECK(entry->m_oMaterialRef.IsEmpty() || entry->m_oDef.m_pMaterial);
            }
            qCMaterialEditionListGo fromText;
            qCMaterialEditionListGo fromBinary;
            FuzzCheckSavesAreStable(list, fromText, fromBinary);
        }
    }
    PurgeUnusedResources();
    return 0;
}
