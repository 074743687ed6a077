// The save-image reader: an input read as a save image into a small profile and into a game save
// through the safe load (checks, allowed classes, scratch instance), once as given and once with its
// checksum made to match, so that the loader behind the checksum is reached as well; each also into a
// prefab's state and into a pair of entity values. Game saves and states may carry the entity
// components' persistent data. A refused image must leave the object as it was; an accepted one must
// read back the same after saving it again, and an accepted game save is applied to, captured from
// and checked against a small scene.
// Q_SAVE_IMAGE_SEEDS=<folder> writes seed images there and ends.
#include "FuzzSupport.h"

#include "entity/EntityValue.h"
#include "game/level_mechanics/TkDestructible.h"
#include "game/level_mechanics/TkIvy.h"
#include "game/level_mechanics/TkTeleportDoor.h"
#include "game_framework/CheckReport.h"
#include "game_framework/GameSave.h"
#include "game_framework/GameScene.h"
#include "game_framework/SavesManager.h"
#include "game_objects/BasicSignal.h"
#include "game_objects/Counter.h"
#include "game_objects/Detector.h"
#include "game_objects/GoState.h"
#include "game_objects/MultiState.h"
#include "game_objects/StateStore.h"
#include "game_objects/Timer.h"
#include "game_framework/StateSaveOwnership.h"
#include "game_objects/MultiGameObject.h"
#include "entity/EntityCpntPersistentData.h"
#include "kernel/hashing/Crc.h"
#include "meta/ClassRegistration.h"
#include "meta/MetaRegistry.h"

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

// Two entity values, as saved component states hold them.
class qCSaveFuzzValues : public qISerializable
{
    Q_META_CLASS(qCSaveFuzzValues, 0x7E5C3284u)

public:
    qCEntityValueUnion m_oFirst;
    qCEntityValueUnion m_oSecond;
    bool Serialize(qISerializer& s) override
    {
        return qISerializable::Serialize(s) && s.SerializeObject(m_oFirst, nullptr) &&
               s.SerializeObject(m_oSecond, nullptr);
    }
};

class qCSaveFuzzState : public qIGoState
{
    Q_META_CLASS(qCSaveFuzzState, 0x7E5C3283u)

public:
    u32 m_uLevel = 0;
    bool Serialize(qISerializer& s) override { return qIGoState::Serialize(s) && s.SerializeUInt(m_uLevel, nullptr); }
};

Q_META_CLASS_REGISTER(qCSaveFuzzChild, qISerializable, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCSaveFuzzProfile, qISerializable, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCSaveFuzzState, qIGoState, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCSaveFuzzValues, qISerializable, MetaClassOption_None, nullptr)

namespace
{
class qCSaveFuzzLampGo : public qCGameObject
{
public:
    u32 m_uLevel = 0;
    qIMetaClass* GetSaveStateClass() const override { return qCSaveFuzzState::GetStaticMetaClass(); }
    void SaveState(qIGoState* state) override { static_cast<qCSaveFuzzState*>(state)->m_uLevel = m_uLevel; }
    void LoadState(qIGoState* state) override { m_uLevel = static_cast<qCSaveFuzzState*>(state)->m_uLevel; }
};

// A scene of two named levels: lamps and logic objects listed by a mono-state store, a multi-state
// store with an apply object.
struct SFuzzScene
{
    qCGameScene m_oScene;

    SFuzzScene()
    {
        const char* names[] = {"L1", "L2"};
        for (const char* name : names)
        {
            qCLevelRecord* record = m_oScene.GetLevelSet().CreateEmptyLevel();
            record->m_oIdentifier.UiSetShortId(qCTString<qChar>(name));
            qCGameLevel& level = record->m_oLevel;
            auto* lamp = new qCSaveFuzzLampGo();
            lamp->SetName("Lamp"_qs);
            lamp->m_uLevel = 3;
            level.AddGameObject(lamp);
            auto* store = new qCMonoStateStoreGo();
            store->SetName(qCTString<qChar>(name[1] == '1' ? "Store" : "Other"));
            level.AddGameObject(store);
            store->AddObject(lamp);
            // Logic objects whose states join and leave their per-frame steps.
            auto* timer = new qCTimerGo();
            timer->SetName("Timer"_qs);
            level.AddGameObject(timer);
            auto* counter = new qCCounterGo();
            counter->SetName("Counter"_qs);
            level.AddGameObject(counter);
            auto* detector = new qCDetectorGo();
            detector->SetName("Detector"_qs);
            level.AddGameObject(detector);
            auto* signal = new qCBasicSignalGo();
            signal->SetName("Signal"_qs);
            signal->m_bTriggerEveryFrame = true;
            level.AddGameObject(signal);
            for (qCGameObject* object : {static_cast<qCGameObject*>(timer), static_cast<qCGameObject*>(counter),
                                         static_cast<qCGameObject*>(detector), static_cast<qCGameObject*>(signal)})
                store->AddObject(object);
            auto* bridge = new qCMultiStateStoreGo();
            bridge->SetName(qCTString<qChar>(name[1] == '1' ? "Bridge" : "Gate"));
            level.AddGameObject(bridge);
            auto* apply = new qCMultiStateApplyGo();
            apply->SetName("Apply"_qs);
            apply->m_pStore.SetPath("scene:Bridge"_qs);
            apply->AddTarget("L1:Lamp"_qs);
            apply->AddState();
            apply->AddState()->m_oState.m_vpGoStates.Append(new qCSaveFuzzState());
            level.AddGameObject(apply);
        }
        m_oScene.StartGame();
    }
    ~SFuzzScene()
    {
        m_oScene.StopGame();
        m_oScene.GetLevelSet().UnloadAll();
    }
};

SFuzzScene& FuzzScene()
{
    static SFuzzScene s_Scene;
    return s_Scene;
}

bool WriteFile(const std::string& path, const qCMemoryBinaryStream& image)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    const bool ok = f && std::fwrite(image.m_Buffer.GetData(), 1, image.GetSize(), f) == image.GetSize();
    if (f)
        std::fclose(f);
    return ok;
}

// Game saves captured from the fuzz scene: whole, and with the filter of one level.
void WriteGameSaveSeeds(const char* folder)
{
    qCGameSave save;
    save.Bind(&FuzzScene().m_oScene);
    if (!save.Capture())
        std::abort();
    save.Unbind();
    qCMemoryBinaryStream image;
    if (!WriteSaveImage(&save, image) || !WriteFile(std::string(folder) + "/gamesave0.ob", image))
        std::abort();
    qCStateSave states;
    states.AttachScene(&FuzzScene().m_oScene);
    states.UpdateEntries();
    states.StoreStates("L2"_qs);
    states.DetachScene();
    qCMemoryBinaryStream second;
    if (!WriteSaveImage(&states, second) || !WriteFile(std::string(folder) + "/statesave0.ob", second))
        std::abort();
}

void WriteSeeds(const char* folder)
{
    WriteGameSaveSeeds(folder);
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
    // A String with a localised sentence and a Texture, then a Vec3 and an Int.
    qCSaveFuzzValues values;
    values.m_oFirst.SetString("Score: {0}"_qs);
    qCLocalSentence sentence;
    sentence.Set("Texts"_qs, "Hud.csv"_qs, "SCORE"_qs);
    sentence.m_iIndex = 2;
    values.m_oFirst.SetLocalSentence(sentence);
    values.m_oSecond.SetType(qCEntityValueUnion::Type_Texture);
    values.m_oSecond.GetTexturePayload()->m_oRef.Set("Ui"_qs, "Icons\\Rock.png"_qs);
    qCMemoryBinaryStream first;
    if (!WriteSaveImage(&values, first) || !WriteFile(std::string(folder) + "/values-string-texture.ob", first))
        std::abort();
    values.m_oFirst.SetVec3(1.0f, 2.0f, 3.0f);
    values.m_oSecond.SetInt(7);
    qCMemoryBinaryStream second;
    if (!WriteSaveImage(&values, second) || !WriteFile(std::string(folder) + "/values-vec3-int.ob", second))
        std::abort();
}

void LoadValues(const u8* data, u32 size)
{
    qCSaveFuzzValues values;
    if (LoadSaveImageSafely(&values, data, size, nullptr, nullptr, nullptr, "fuzz values") != SaveResult_Ok)
    {
        Q_FUZZ_CHECK(values.m_oFirst.GetType() == qCEntityValueUnion::Type_Float &&
                     values.m_oSecond.GetType() == qCEntityValueUnion::Type_Float);
        return;
    }
    // Resources of what was read are held and given back (no library answers here).
    values.m_oFirst.LoadResources();
    values.m_oSecond.LoadResources();
    qCTString<qChar> text;
    values.m_oFirst.ToString(text);
    values.m_oSecond.ToString(text);
    values.m_oFirst.UnloadResources();
    values.m_oSecond.UnloadResources();
    qCMemoryBinaryStream image;
    Q_FUZZ_CHECK(WriteSaveImage(&values, image));
    qCSaveFuzzValues again;
    Q_FUZZ_CHECK(LoadSaveImageSafely(&again, image.m_Buffer.GetData(), image.GetSize(), nullptr, nullptr, nullptr,
                                     "fuzz values again") == SaveResult_Ok);
    // Compared by their images: a NaN never equals itself.
    qCMemoryBinaryStream twice;
    Q_FUZZ_CHECK(WriteSaveImage(&again, twice));
    Q_FUZZ_CHECK(twice.GetSize() == image.GetSize() &&
                 std::memcmp(twice.m_Buffer.GetData(), image.m_Buffer.GetData(), image.GetSize()) == 0);
}

bool CollectClass(void* out, qIMetaClass* meta)
{
    static_cast<qCTVector<const qIMetaClass*>*>(out)->Append(meta);
    return false;
}

// What entity spawner states carry besides state classes: the components' persistent data.
const qCTVector<const qIMetaClass*>* PersistentDataClasses()
{
    static const qCTVector<const qIMetaClass*> s_Classes = [] {
        qCTVector<const qIMetaClass*> classes;
        classes.Append(qCEntityCpntPersistentData::GetStaticMetaClass());
        // Named so the level mechanics' records are linked in (and so registered) as the program has them.
        for (const qIMetaClass* linked : {qCTkEntityCpntDestructiblePersistentData::GetStaticMetaClass(),
                                          qCTkEntityCpntIvyControllerPersistentData::GetStaticMetaClass(),
                                          qCTkEntityCpntTeleportDoorControllerPersistentData::GetStaticMetaClass()})
            if (!linked)
                std::abort();
        ForEachMetaClassOfKind(qCEntityCpntPersistentData::GetStaticMetaClass(), &CollectClass, &classes);
        return classes;
    }();
    return &s_Classes;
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
u32 CountItems(qCStateSave& states)
{
    u32 count = 0;
    for (const qCMonoStateSaveEntry* entry : states.GetMonoEntries())
        count += entry ? entry->GetItems().GetCount() : 0;
    return count;
}

void LoadGameSave(const u8* data, u32 size)
{
    qCGameSave save;
    const ESaveResult r =
        LoadSaveImageSafely(&save, data, size, PersistentDataClasses(), nullptr, nullptr, "fuzz game save");
    if (r != SaveResult_Ok)
    {
        Q_FUZZ_CHECK(save.GetLevelPaths().IsEmpty() && save.GetStateSave().GetMonoEntries().IsEmpty() &&
                     save.GetStateSave().GetMultiEntries().IsEmpty());
        return;
    }
    qCMemoryBinaryStream image;
    Q_FUZZ_CHECK(WriteSaveImage(&save, image));
    qCGameSave again;
    Q_FUZZ_CHECK(LoadSaveImageSafely(&again, image.m_Buffer.GetData(), image.GetSize(), PersistentDataClasses(), nullptr,
                                     nullptr, "fuzz game save again") == SaveResult_Ok);
    Q_FUZZ_CHECK(again.GetLevelPaths().GetCount() == save.GetLevelPaths().GetCount() &&
                 again.GetStateSave().GetMonoEntries().GetCount() == save.GetStateSave().GetMonoEntries().GetCount() &&
                 again.GetStateSave().GetMultiEntries().GetCount() == save.GetStateSave().GetMultiEntries().GetCount() &&
                 CountItems(again.GetStateSave()) == CountItems(save.GetStateSave()));

    // Whatever the paths say, applying, capturing and checking against a scene is safe.
    qCStateSave& states = save.GetStateSave();
    qCTString<qChar> label;
    for (qCMonoStateSaveEntry* entry : states.GetMonoEntries())
        if (entry)
            entry->GetClassLabel(label);
    save.Bind(&FuzzScene().m_oScene);
    Q_FUZZ_CHECK(save.Restore(false));
    states.UpdateEntries();
    states.StoreStates("L1"_qs);
    qCCheckReport report;
    states.Check(report);
    save.Unbind();
}

// The same image as a prefab's saved state: its names and its nested states, of any state class.
void LoadOneState(const u8* data, u32 size)
{
    qCMultiGameObjectState state;
    if (LoadSaveImageSafely(&state, data, size, PersistentDataClasses(), nullptr, nullptr, "fuzz state") != SaveResult_Ok)
    {
        Q_FUZZ_CHECK(!state.m_bAddedToScene && state.m_vNames.IsEmpty() && state.m_vpStates.IsEmpty());
        return;
    }
    qCMemoryBinaryStream image;
    Q_FUZZ_CHECK(WriteSaveImage(&state, image));
    qCMultiGameObjectState again;
    Q_FUZZ_CHECK(LoadSaveImageSafely(&again, image.m_Buffer.GetData(), image.GetSize(), PersistentDataClasses(), nullptr,
                                     nullptr, "fuzz state again") == SaveResult_Ok);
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
    LoadGameSave(data, u32(size));
    LoadOneState(data, u32(size));
    LoadValues(data, u32(size));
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
            LoadGameSave(fixed.GetData(), fixed.GetCount());
            LoadOneState(fixed.GetData(), fixed.GetCount());
            LoadValues(fixed.GetData(), fixed.GetCount());
        }
    }
    return 0;
}
