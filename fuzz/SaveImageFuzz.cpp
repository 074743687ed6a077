// The save-image reader: an input read as a save image into a small profile through the safe load
// (checks, allowed classes, scratch instance), once as given and once with its checksum made to
// match, so that the loader behind the checksum is reached as well; each also into a prefab's state.
// A refused image must leave the object as it was; an accepted one must read back the same after
// saving it again.
// Q_SAVE_IMAGE_SEEDS=<folder> writes seed images there and ends.
#include "FuzzSupport.h"

#include "game_framework/SavesManager.h"
#include "game_framework/StateSaveOwnership.h"
#include "game_objects/MultiGameObject.h"
#include "kernel/hashing/Crc.h"
#include "meta/ClassRegistration.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

class qCSaveFuzzChild : public qISerializable
{
    Q_META_CLASS(qCSaveFuzzChild, 0x7E5C3281u)

public:
    u32 m_uX = 0;
    qCTString<qChar> m_sText;
    bool Serialize(qISerializer& s) override
    {
        return qISerializable::Serialize(s) && s.SerializeUInt(m_uX, nullptr) && s.SerializeString(m_sText, nullptr);
    }
};

class qCSaveFuzzProfile : public qISerializable
{
    Q_META_CLASS(qCSaveFuzzProfile, 0x7E5C3282u)

public:
    ~qCSaveFuzzProfile() override
    {
        for (qCSaveFuzzChild* c : m_vpChildren)
            delete c;
    }
    u32 m_uValue = 0;
    qCTString<qChar> m_sName;
    qCTVector<qCSaveFuzzChild*> m_vpChildren;
    bool Serialize(qISerializer& s) override
    {
        return qISerializable::Serialize(s) && s.SerializeUInt(m_uValue, nullptr) && s.SerializeString(m_sName, nullptr) &&
               SerializeOwnedVector(s, m_vpChildren);
    }
};

Q_META_CLASS_REGISTER(qCSaveFuzzChild, qISerializable, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCSaveFuzzProfile, qISerializable, MetaClassOption_None, nullptr)

namespace
{
void WriteSeeds(const char* folder)
{
    qCSaveFuzzProfile profile;
    for (u32 n = 0; n < 3; ++n)
    {
        profile.m_uValue = n + 1;
        profile.m_sName = "slot";
        auto* child = new qCSaveFuzzChild;
        child->m_uX = n;
        child->m_sText = "child";
        profile.m_vpChildren.Append(child);
        qCMemoryBinaryStream image;
        if (!WriteSaveImage(&profile, image))
            std::abort();
        const std::string path = std::string(folder) + "/seed" + std::to_string(n) + ".ob";
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(image.m_Buffer.GetData(), 1, image.GetSize(), f) != image.GetSize())
            std::abort();
        std::fclose(f);
    }
}

void LoadOne(const u8* data, u32 size)
{
    qCTVector<const qIMetaClass*> allowed;
    allowed.Append(qCSaveFuzzChild::GetStaticMetaClass());
    qCSaveFuzzProfile profile;
    profile.m_uValue = 0xC0FFEEu;
    const ESaveResult r = LoadSaveImageSafely(&profile, data, size, &allowed, nullptr, nullptr, "fuzz");
    if (r != SaveResult_Ok)
    {
        Q_FUZZ_CHECK(profile.m_uValue == 0xC0FFEEu && profile.m_sName.IsEmpty() && profile.m_vpChildren.IsEmpty());
        return;
    }
    // What was read writes and reads back the same.
    qCMemoryBinaryStream image;
    Q_FUZZ_CHECK(WriteSaveImage(&profile, image));
    qCSaveFuzzProfile again;
    Q_FUZZ_CHECK(LoadSaveImageSafely(&again, image.m_Buffer.GetData(), image.GetSize(), &allowed, nullptr, nullptr,
                                     "fuzz again") == SaveResult_Ok);
    Q_FUZZ_CHECK(again.m_uValue == profile.m_uValue && again.m_sName == profile.m_sName &&
                 again.m_vpChildren.GetCount() == profile.m_vpChildren.GetCount());
}
// The same image as a prefab's saved state: its names and its nested states, of any state class.
void LoadOneState(const u8* data, u32 size)
{
    qCMultiGameObjectState state;
    if (LoadSaveImageSafely(&state, data, size, nullptr, nullptr, nullptr, "fuzz state") != SaveResult_Ok)
    {
        Q_FUZZ_CHECK(!state.m_bAddedToScene && state.m_vNames.IsEmpty() && state.m_vpStates.IsEmpty());
        return;
    }
    qCMemoryBinaryStream image;
    Q_FUZZ_CHECK(WriteSaveImage(&state, image));
    qCMultiGameObjectState again;
    Q_FUZZ_CHECK(LoadSaveImageSafely(&again, image.m_Buffer.GetData(), image.GetSize(), nullptr, nullptr, nullptr,
                                     "fuzz state again") == SaveResult_Ok);
    Q_FUZZ_CHECK(again.m_bAddedToScene == state.m_bAddedToScene && again.m_vNames.GetCount() == state.m_vNames.GetCount() &&
                 again.m_vpStates.GetCount() == state.m_vpStates.GetCount());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(true);
    if (const char* seeds = std::getenv("Q_SAVE_IMAGE_SEEDS"))
    {
        WriteSeeds(seeds);
        std::exit(0);
    }
    if (size > (1u << 24))
        return 0;
    LoadOne(data, u32(size));
    LoadOneState(data, u32(size));
    // The same image with a matching checksum (version 16 and no flags: the checksum sits at 12).
    if (size >= 16)
    {
        u32 version = 0;
        u32 flags = 0;
        std::memcpy(&version, data, 4);
        std::memcpy(&flags, data + 4, 4);
        if (version >= 16 && version <= 0xFFFF && flags == 0)
        {
            qCTVector<u8> fixed;
            fixed.InsertRangeCopyAt(0, data, u32(size));
            const u32 crc = Crc32(fixed.GetData() + 16, u32(size - 16));
            std::memcpy(fixed.GetData() + 12, &crc, 4);
            LoadOne(fixed.GetData(), fixed.GetCount());
            LoadOneState(fixed.GetData(), fixed.GetCount());
        }
    }
    return 0;
}
