// A level whose data holds numbers far out of range (time scales of 1e30, the largest float and 1e9,
// whose product is infinite; a timer duration of 1e30 s; a saved timer at 1e30 s and the last signed
// loop index; a wheel 1e30 rad off its origin; hit points of maximum 1e30 and of an Int picker whose bits read as a NaN float) reads back, runs its frames and is captured in a game
// save, where a timer's time left is also NaN; a disabled case writes the level and the saves as fuzz
// seeds. The text format holds no infinity or NaN: those come up at run time.
#include "entity/SpawnerSceneTestSupport.h"

#include "entity/EntityCpntPersistentData.h"
#include "entity/EntityCpntStringFormatValue.h"
#include "entity/EntityCpntTimer.h"
#include "entity/gameplay/HitPoint.h"
#include "entity/gameplay/SpinningWheel.h"
#include "entity/gameplay/TimeScale.h"
#include "game_framework/GameSave.h"
#include "game_framework/LevelFile.h"
#include "game_framework/LevelIdentifier.h"
#include "game_framework/LevelLink.h"
#include "game_framework/SavesManager.h"
#include "game_objects/MultiGameObject.h"
#include "game_objects/StateStore.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaRegistry.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <unistd.h>

namespace
{
constexpr f32 kScales[] = {1e30f, std::numeric_limits<f32>::max(), 1e9f};

std::string TempPath(const char* name)
{
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp ? tmp : "/tmp") + "/" + std::to_string(getpid()) + "_" + name;
}

template <class T>
T* NamedCpnt(const char* name)
{
    auto* settings = new T;
    settings->m_oName.SetNameString(qCTString<qChar>(name));
    settings->m_bInitiallyActive = true;
    return settings;
}

qCEntityCpntTimerPersistentData* SavedTimer(const char* name, f32 timeLeft, i32 loopIndex, i32 loopCount)
{
    auto* data = new qCEntityCpntTimerPersistentData;
    data->SetName(qCHashId(qCTStringRef<qChar>(name)));
    data->SetActive(true);
    data->m_fTimeLeft = timeLeft;
    data->m_fLoopDuration = 3.0f;
    data->m_iLoopIndex = loopIndex;
    data->m_iLoopCount = loopCount;
    return data;
}

bool CollectPersistentDataClass(void* out, qIMetaClass* meta)
{
    static_cast<qCTVector<const qIMetaClass*>*>(out)->Append(meta);
    return false;
}

// The classes a game save of entity spawners carries besides the state classes.
qCTVector<const qIMetaClass*> PersistentDataClasses()
{
    qCTVector<const qIMetaClass*> classes;
    classes.Append(qCEntityCpntPersistentData::GetStaticMetaClass());
    ForEachMetaClassOfKind(qCEntityCpntPersistentData::GetStaticMetaClass(), &CollectPersistentDataClass, &classes);
    return classes;
}

class ExtremeValuesLevel : public SpawnerScene
{
protected:
    void SetUp() override
    {
        SpawnerScene::SetUp();
        m_pLevel->m_oIdentifier.UiSetShortId("Extreme"_qs);
        m_oScene.SetSceneName("Extreme"_qs);

        auto* scales = new qCEntitySpawnerGo;
        scales->SetName("Scales"_qs);
        for (u32 i = 0; i < 3; ++i)
        {
            auto* scale = NamedCpnt<qCEntityCpntTimeScaleSettings>(("Scale" + std::to_string(i)).c_str());
            scale->m_fScale = kScales[i];
            scale->m_fHoldTime = 1e30f;
            scales->GetSettings().AddCpntSettings(scale);
        }

        // Timers: a huge duration, and two resumed from saved data; a text display listens to all.
        auto* timers = new qCEntitySpawnerGo;
        timers->SetName("Timers"_qs);
        const char* names[] = {"Drawn", "SavedNaN", "SavedLast"};
        for (const char* name : names)
        {
            auto* timer = NamedCpnt<qCEntityCpntTimerSettings>(name);
            timer->m_oDuration.m_oDefault.SetFloat(1e30f);
            timer->m_oLoopCount.m_oDefault.SetInt(-1);
            timer->m_bKeepsPersistentData = true;
            timers->GetSettings().AddCpntSettings(timer);
        }
        timers->AddOverride(SavedTimer("SavedNaN", 5.0f, 0, 0));
        timers->AddOverride(SavedTimer("SavedLast", 1e30f, 0x7FFFFFFF, -1));
        auto* display = NamedCpnt<qCEntityCpntStringFormatValueSettings>("Display");
        display->m_sFormat = "{0} {1} {2}"_qs;
        // Entries stay Int (String defaults have no stored form); the texts arrive all the same.
        for (u32 i = 0; i < 3; ++i)
        {
            display->m_aEntries[i].m_oValue.SetSource(qCTString<qChar>(names[i]),
                                                      static_cast<i32>(qCEntityCpntTimer::kTextValueId));
        }
        timers->GetSettings().AddCpntSettings(display);

        auto* wheels = new qCEntitySpawnerGo;
        wheels->SetName("Wheel"_qs);
        auto* wheel = NamedCpnt<qCEntityCpntSpinningWheelControllerSettings>("Wheel");
        wheel->m_oReferenceAnglePicker.m_oDefault.SetFloat(1e30f);
        wheel->m_oSpinningPicker.m_oDefault.SetBool(true);
        wheel->m_fNotchAngle = 1.5707964f;
        wheels->GetSettings().AddCpntSettings(wheel);

        // Maxima beyond the i32 range and NaN (the largest Int, taken as a float): the shown maximum
        // saturates rather than overflows.
        auto* health = new qCEntitySpawnerGo;
        health->SetName("Health"_qs);
        auto* huge = NamedCpnt<qCEntityCpntHitPointSettings>("Huge");
        huge->m_oMaxHitPointValuePicker.m_oDefault.SetFloat(1e30f);
        health->GetSettings().AddCpntSettings(huge);
        auto* unknown = NamedCpnt<qCEntityCpntHitPointSettings>("Unknown");
        unknown->m_oMaxHitPointValuePicker.m_oDefault.SetInt(2147483647);
        health->GetSettings().AddCpntSettings(unknown);

        auto* store = new qCMonoStateStoreGo;
        store->SetName("Store"_qs);
        for (qCEntitySpawnerGo* spawner : {scales, timers, wheels, health})
        {
            Add(spawner);
            m_vpSpawners.push_back(spawner);
        }
        Add(store);
        for (qCEntitySpawnerGo* spawner : m_vpSpawners)
            EXPECT_TRUE(store->AddObject(spawner));
    }

    // Started, then two frames at 60 Hz.
    void Run()
    {
        Start();
        const bool noFlags[2] = {false, false};
        m_oScene.Frame(qSTime{1.0f / 60.0f, 0.0f}, noFlags);
        m_oScene.Frame(qSTime{1.0f / 60.0f, 1.0f / 60.0f}, noFlags);
    }
    qIEntityCpnt* Cpnt(u32 spawner, const char* name) const
    {
        const u32 id = qCHashId(qCTStringRef<qChar>(name)).GetId();
        return m_vpSpawners[spawner]->GetEntity()->FindCpntByName(&id);
    }
    // The captured game save's image, with one timer's time left made NaN first.
    void CaptureSave(qCMemoryBinaryStream& image)
    {
        auto* data = static_cast<qCEntityCpntTimerPersistentData*>(
            m_vpSpawners[1]->FindPersistentData(qCHashId("SavedNaN"_qs).GetId()));
        ASSERT_NE(data, nullptr);
        data->m_fTimeLeft = std::numeric_limits<f32>::quiet_NaN();
        qCGameSave save;
        save.Bind(&m_oScene);
        ASSERT_TRUE(save.Capture());
        save.Unbind();
        ASSERT_TRUE(WriteSaveImage(&save, image));
    }

    std::vector<qCEntitySpawnerGo*> m_vpSpawners;
};

TEST_F(ExtremeValuesLevel, ReadsBackInTextAndBinary)
{
    const std::string text = TempPath("extreme.level.ot");
    const std::string binary = TempPath("extreme.level.ob");
    ASSERT_TRUE(WriteLevelTextFile(&m_pLevel->m_oLevel, text.c_str(), false, nullptr, nullptr));
    ASSERT_TRUE(WriteLevelBinaryFile(&m_pLevel->m_oLevel, binary.c_str(), false, nullptr, nullptr));
    for (const std::string& path : {text, binary})
    {
        SCOPED_TRACE(path);
        qCGameLevel back;
        ASSERT_TRUE(path == text ? ReadLevelTextFile(&back, path.c_str(), nullptr, nullptr)
                                 : ReadLevelBinaryFile(&back, path.c_str(), nullptr, nullptr));
        ASSERT_EQ(back.GetGameObjects().GetCount(), 5u);
        auto* scales = dynamic_cast<qCEntitySpawnerGo*>(back.GetGameObjects()[0]);
        auto* timers = dynamic_cast<qCEntitySpawnerGo*>(back.GetGameObjects()[1]);
        auto* wheels = dynamic_cast<qCEntitySpawnerGo*>(back.GetGameObjects()[2]);
        ASSERT_TRUE(scales && timers && wheels);
        ASSERT_EQ(scales->GetSettings().GetOwnCpnts().GetCount(), 3u);
        for (u32 i = 0; i < 3; ++i)
        {
            auto* scale = dynamic_cast<qCEntityCpntTimeScaleSettings*>(scales->GetSettings().GetOwnCpnts()[i]);
            ASSERT_NE(scale, nullptr);
            EXPECT_EQ(scale->m_fScale, kScales[i]);
        }
        auto* drawn = dynamic_cast<qCEntityCpntTimerSettings*>(timers->GetSettings().GetOwnCpnts()[0]);
        ASSERT_NE(drawn, nullptr);
        EXPECT_EQ(drawn->m_oDuration.m_oDefault.GetFloat(), 1e30f);
        auto* wheel = dynamic_cast<qCEntityCpntSpinningWheelControllerSettings*>(wheels->GetSettings().GetOwnCpnts()[0]);
        ASSERT_NE(wheel, nullptr);
        EXPECT_EQ(wheel->m_oReferenceAnglePicker.m_oDefault.GetFloat(), 1e30f);
        auto* health = dynamic_cast<qCEntitySpawnerGo*>(back.GetGameObjects()[3]);
        ASSERT_NE(health, nullptr);
        ASSERT_EQ(health->GetSettings().GetOwnCpnts().GetCount(), 2u);
        auto* unknown = dynamic_cast<qCEntityCpntHitPointSettings*>(health->GetSettings().GetOwnCpnts()[1]);
        ASSERT_NE(unknown, nullptr);
        EXPECT_EQ(unknown->m_oMaxHitPointValuePicker.m_oDefault.GetInt(), 2147483647);
        std::remove(path.c_str());
    }
}

TEST_F(ExtremeValuesLevel, RunsItsFramesWithOneWarningAndSavesItsTimers)
{
    CLogCapture log;
    Run();
    EXPECT_TRUE(std::isinf(m_oScene.GetTimeScale()));
    u32 warnings = 0;
    for (const CLogCapture::SLine& line : log.Lines())
        warnings += line.m_eLevel == qSLogLevel::Warn && line.m_sText.find("dropped") != std::string::npos ? 1 : 0;
    EXPECT_EQ(warnings, 1u) << log.Text();
    EXPECT_TRUE(log.Contains({"Scene 'Extreme'", "time scale inf"})) << log.Text();

    // The saved timer ran past the last signed index (its texts went to the display on the way).
    auto* last = static_cast<qCEntityCpntTimer*>(Cpnt(1, "SavedLast"));
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(last->IsActive());
    EXPECT_EQ(static_cast<u32>(last->GetLoopIndex()), 0x80000000u);
    auto* wheel = static_cast<qCEntityCpntSpinningWheelController*>(Cpnt(2, "Wheel"));
    ASSERT_NE(wheel, nullptr);
    EXPECT_GE(wheel->GetAngle(), -3.1415927f);
    EXPECT_LT(wheel->GetAngle(), 3.1415927f);
    auto* huge = static_cast<qCEntityCpntHitPoint*>(Cpnt(3, "Huge"));
    auto* unknown = static_cast<qCEntityCpntHitPoint*>(Cpnt(3, "Unknown"));
    ASSERT_TRUE(huge && unknown);
    EXPECT_EQ(huge->GetMaxHitPoints(), 1e30f);
    EXPECT_EQ(qCEntityCpntHitPoint::ShownMaxHitPoints(huge->GetMaxHitPoints()), 2147483647);
    EXPECT_TRUE(std::isnan(unknown->GetMaxHitPoints()));
    EXPECT_EQ(qCEntityCpntHitPoint::ShownMaxHitPoints(unknown->GetMaxHitPoints()), 0);

    qCMemoryBinaryStream image;
    CaptureSave(image);
    const qCTVector<const qIMetaClass*> allowed = PersistentDataClasses();
    qCGameSave loaded;
    EXPECT_EQ(LoadSaveImageSafely(&loaded, image.m_Buffer.GetData(), image.GetSize(), &allowed, nullptr, nullptr,
                                  "extreme"),
              SaveResult_Ok);
    m_oScene.StopGame();
}

// Run by hand with --gtest_also_run_disabled_tests and Q_SEED_DIR set: LevelTextFuzz.ot,
// LevelBinaryFuzz.ob, SaveImageFuzz.ob (a game save) and SaveImageFuzzState.ob (the timers' state
// in a prefab's state) are written there.
TEST_F(ExtremeValuesLevel, DISABLED_WriteFuzzSeeds)
{
    const char* dir = std::getenv("Q_SEED_DIR");
    ASSERT_NE(dir, nullptr);
    const std::string base = std::string(dir) + "/";
    qCGameLevelIdentifier identifier;
    qCGameLevelLinks links;
    ASSERT_TRUE(WriteLevelTextFile(&m_pLevel->m_oLevel, (base + "LevelTextFuzz.ot").c_str(), false, &identifier, &links));
    ASSERT_TRUE(
        WriteLevelBinaryFile(&m_pLevel->m_oLevel, (base + "LevelBinaryFuzz.ob").c_str(), false, &identifier, &links));
    Run();
    qCMemoryBinaryStream image;
    CaptureSave(image);
    qCMultiGameObjectState prefab;
    auto* state = new qCEntitySpawnerGoState;
    m_vpSpawners[1]->SaveState(state);
    prefab.m_vNames.Append("Timers"_qs);
    prefab.m_vpStates.Append(state);
    qCMemoryBinaryStream stateImage;
    ASSERT_TRUE(WriteSaveImage(&prefab, stateImage));
    for (const auto& [name, bytes] : {std::pair{"SaveImageFuzz.ob", &image}, std::pair{"SaveImageFuzzState.ob", &stateImage}})
    {
        FILE* f = std::fopen((base + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes->m_Buffer.GetData(), 1, bytes->GetSize(), f);
        std::fclose(f);
    }
    m_oScene.StopGame();
}
} // namespace
