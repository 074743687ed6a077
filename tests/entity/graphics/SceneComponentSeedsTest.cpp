// Older stored layouts of the scene-graph component settings, and the level loaders' fuzz seeds of
// them.
#include "app/SettingsTestSupport.h"
#include "entity/EntitySpawnerGo.h"
#include "entity/graphics/EntityCpnt3dText.h"
#include "entity/graphics/EntityCpntGraphicObjectPlacer.h"
#include "entity/graphics/EntityCpntOccluder.h"
#include "entity/graphics/EntityCpntReflectionProbe.h"
#include "entity/graphics/EntityCpntShaderParam.h"
#include "game_framework/GameLevel.h"
#include "game_framework/LevelFile.h"
#include "game_framework/LevelIdentifier.h"
#include "game_framework/LevelLink.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace SceneComponentSeeds
{
// The classes whose older layouts are written by registering an older version.
std::vector<const qIMetaClass*> VersionedClasses()
{
    // The reflection probe settings are not in this list; the seed writer adds them separately and
    // leaves their version alone.
    return {qCEntityCpntShaderParamSettings::GetStaticMetaClass(), qCEntityCpnt3dTextSettings::GetStaticMetaClass(),
            qCEntityCpntInstancePlacerSettings::GetStaticMetaClass(),
            qCEntityCpntOccluderSettings::GetStaticMetaClass()};
}

// While it lives, the classes are registered at minor min(minor, their own).
class COlderVersions
{
public:
    // The minor is only ever lowered: asked for 2, a class whose own minor is 1 stays at 1. The
    // major is kept.
    COlderVersions(const std::vector<const qIMetaClass*>& classes, u32 minor)
    {
        for (const qIMetaClass* meta : classes)
        {
            // The registered class object itself is changed, so all saving done meanwhile sees the
            // lowered version.
            auto* writable = static_cast<qCMetaClass*>(const_cast<qIMetaClass*>(meta));
            const qSClassVersion version = writable->GetVersion();
            m_vSaved.emplace_back(writable, version);
            writable->SetVersion(version.m_u16Major, u16(std::min<u32>(minor, version.m_u16Minor)));
        }
    }
    ~COlderVersions()
    {
        // Also runs when an ASSERT leaves the test early, so a failure does not leave lowered
        // versions to later tests.
        for (const auto& [meta, version] : m_vSaved)
            meta->SetVersion(version.m_u16Major, version.m_u16Minor);
    }
    // A copy would restore the versions a second time, perhaps while another instance has them
    // lowered.
    COlderVersions(const COlderVersions&) = delete;
    COlderVersions& operator=(const COlderVersions&) = delete;

private:
    std::vector<std::pair<qCMetaClass*, qSClassVersion>> m_vSaved;
};

// The cast goes through the component settings base, so this only works for classes derived from
// it. The caller owns the result.
std::unique_ptr<qISerializable> Make(const qIMetaClass* meta)
{
    return std::unique_ptr<qISerializable>(
        static_cast<qISerializable*>(static_cast<qIEntityCpntSettings*>(meta->CreateInstance())));
}

// Each class written at each older minor reads back: the writer's layouts and the reader's gates agree.
TEST(SceneComponentSettings, OlderLayoutsReadBack)
{
    EnsureMetaStarted();
    for (const qIMetaClass* meta : VersionedClasses())
    {
        // Read before any version is lowered, so it is the class's real newest minor; the loop
        // includes it.
        const u32 newest = meta->GetClassVersion().m_u16Minor;
        for (u32 minor = 0; minor <= newest; ++minor)
        {
            SCOPED_TRACE(std::string(meta->GetName().CStr()) + " 1." + std::to_string(minor));
            std::unique_ptr<qISerializable> written = Make(meta);
            ASSERT_NE(written, nullptr);
            std::string text;
            {
                // Lives only while the text is written. Reading happens with the current version
                // registered again, so the version stored in the text has to select the old
                // layout.
                const COlderVersions older({meta}, minor);
                text = SaveToText(*written);
            }
            // Shows that the older version was really written; otherwise the current layout would
            // simply be read back and prove nothing.
            ASSERT_NE(text.find("(1." + std::to_string(minor) + ")"), std::string::npos) << text;
            std::unique_ptr<qISerializable> read = Make(meta);
            EXPECT_TRUE(LoadFromText(text, *read)) << text;
        }
    }
}

// Run by hand with --gtest_also_run_disabled_tests and Q_SEED_DIR set to fuzz/corpus: both level
// corpora get Scene_Components (current layouts) and Scene_Components_1_<minor>, one spawner per
// settings class.
TEST(SceneComponentSettings, DISABLED_WriteFuzzSeeds)
{
    EnsureMetaStarted();
    const char* dir = std::getenv("Q_SEED_DIR");
    ASSERT_NE(dir, nullptr);
    std::vector<const qIMetaClass*> classes = VersionedClasses();
    // Copied before the probe class joins the list, so the probe settings are saved at their own
    // version in each seed.
    const std::vector<const qIMetaClass*> versioned = classes;
    classes.push_back(qCEntityCpntReflectionProbeSettings::GetStaticMetaClass());
    // Must be no lower than the newest minor of the listed classes, or the seed without a suffix
    // would not hold the current layouts. Minors 0 and 1 give "_1_0" and "_1_1", 2 the plain name.
    constexpr u32 kNewestMinor = 2;
    for (u32 minor = 0; minor <= kNewestMinor; ++minor)
    {
        qCGameLevel level;
        for (const qIMetaClass* meta : classes)
        {
            auto* spawner = new qCEntitySpawnerGo;
            spawner->SetName(meta->GetName());
            ASSERT_NE(spawner->GetSettings().CreateCpntSettings(meta), nullptr) << meta->GetName().CStr();
            level.AddGameObject(spawner);
        }
        const std::string name =
            minor == kNewestMinor ? "Scene_Components" : "Scene_Components_1_" + std::to_string(minor);
        qCGameLevelIdentifier identifier;
        qCGameLevelLinks links;
        // Covers both writers up to the end of this round, so the text and binary seeds share the
        // same versions.
        const COlderVersions older(versioned, minor);
        ASSERT_TRUE(WriteLevelTextFile(&level, (std::string(dir) + "/LevelTextFuzz/" + name).c_str(), false,
                                       &identifier, &links));
        ASSERT_TRUE(WriteLevelBinaryFile(&level, (std::string(dir) + "/LevelBinaryFuzz/" + name).c_str(), false,
                                         &identifier, &links));
    }
}
} // namespace SceneComponentSeeds
