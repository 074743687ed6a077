// Entity components copy through their meta classes: a copy of a fresh component, and of one with a
// field set, is made and destroyed beside its source without touching what the source owns or
// listens to.
#include "meta/MetaTestSupport.h"

#include "audio_video/entity/EntityCpntFModEvent.h"
#include "cameras/ToolFreeCamera.h"
#include "entity/EntityCpntAngleValue.h"
#include "entity/EntityCpntEntitySpawner.h"
#include "entity/graphics/EntityCpntRenderSettings.h"
#include "game/core/TkAggro.h"
#include "meta/MetaClass.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
// The components whose meta classes copy; a copy starts without the runtime objects its source
// owns (bound locators, listening pickers, instances, windows).
const char* const kCopyingCpnts[] = {
    "qCEntityCpntAngleValue",
    "qCEntityCpntAnimClip",
    "qCEntityCpntAnimLayerNode",
    "qCEntityCpntButtonUi",
    "qCEntityCpntCinematic",
    "qCEntityCpntClampedRatioCalculator",
    "qCEntityCpntDistanceWithBoundingCalculator",
    "qCEntityCpntEntitySpawner",
    "qCEntityCpntFModEvent",
    "qCEntityCpntFModGlobalParam",
    "qCEntityCpntFuzzPlacer",
    "qCEntityCpntGameCheckDeprecatedSettings",
    "qCEntityCpntGpnDetector",
    "qCEntityCpntGpnProximity",
    "qCEntityCpntGpnProximityTester",
    "qCEntityCpntGpnTargetComputer",
    "qCEntityCpntGpnTraverser",
    "qCEntityCpntGrassField",
    "qCEntityCpntInstancePlacer",
    "qCEntityCpntLineOfSight",
    "qCEntityCpntLocatorOperation",
    "qCEntityCpntLosOccluder",
    "qCEntityCpntNavigableZoneUi",
    "qCEntityCpntNetworkSessionUiController",
    "qCEntityCpntRenderSettings",
    "qCEntityCpntShaderParam",
    "qCEntityCpntSpawnerValue",
    "qCEntityCpntToolFreeCamera",
    "qCEntityCpntTrackSequencer",
    "qCEntityCpntValueOperation",
    "qCTkEntityCpntAggroAttacker",
    "qCTkEntityCpntAggroTarget",
    "qCTkEntityCpntAnimatedCamera",
    "qCTkEntityCpntLadybugController",
};

// The parameter is a class name, so each component becomes a test of its own and one failure does
// not hide the others.
class EntityCpntMetaCopyTest : public testing::TestWithParam<const char*>
{
protected:
    // Has to run before the first name lookup, since classes are found by name in the started meta
    // system.
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};

TEST_P(EntityCpntMetaCopyTest, AFreshComponentCopiesAndBothGo)
{
    const qIMetaClass* meta = FindMetaClassByName(GetParam());
    ASSERT_NE(meta, nullptr);
    // The test knows the component only by name and holds it as void*, so creating, cloning and
    // deleting all go through the same meta class, which knows the real type.
    void* source = meta->CreateInstance();
    ASSERT_NE(source, nullptr);
    // A class that cannot be copied shows up as a null result, which the check below reports with
    // the class name.
    void* copy = meta->CloneInstance(source);
    ASSERT_NE(copy, nullptr) << GetParam() << " refuses to copy";
    // The copy goes first, while its source is still alive. If both believed they owned the same
    // object, the second deletion would free it again, and the test would be likely to crash or be
    // caught by a memory checker.
    meta->DeleteInstance(copy);
    meta->DeleteInstance(source);
}

// The class name becomes part of the test name. GoogleTest accepts only unique names of letters,
// digits and underscores here, so a name must not be listed twice.
INSTANTIATE_TEST_SUITE_P(Cpnts, EntityCpntMetaCopyTest, testing::ValuesIn(kCopyingCpnts),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// A copy keeps what is set on its source.
TEST(EntityCpntMetaCopyFieldsTest, ACopyKeepsItsSourcesFields)
{
    // This test does not use the fixture above, so it starts the meta system itself and can run
    // alone.
    EnsureMetaStarted();
    // One case: set changes the source before it is cloned, and check then looks at the copy only.
    struct SCase
    {
        // Must name the very type that the two functions cast to. A static_cast from void* is not
        // checked, so a mismatch would read or write foreign memory.
        const char* name;
        std::function<void(void*)> set;
        std::function<bool(const void*)> check;
    };
    const SCase cases[] = {
        {"qCEntityCpntAngleValue",
         [](void* cpnt) {
             // The listener's two members are null; it is there to be counted and is not called in
             // this test.
             static_cast<qCEntityCpntAngleValue*>(cpnt)->m_vAngleListeners.Append({nullptr, nullptr});
         },
         [](const void* cpnt) { return static_cast<const qCEntityCpntAngleValue*>(cpnt)->m_vAngleListeners.GetCount() == 1; }},
        {"qCEntityCpntEntitySpawner",
         [](void* cpnt) {
             static_cast<qCEntityCpntEntitySpawner*>(cpnt)->m_vCountListeners.Append({nullptr, nullptr});
         },
         [](const void* cpnt) {
             const auto* spawner = static_cast<const qCEntityCpntEntitySpawner*>(cpnt);
             // The listener list is carried over but the registration is not: the copy must report
             // itself as unregistered.
             return spawner->m_vCountListeners.GetCount() == 1 && !spawner->IsSpawnerRegistered();
         }},
        {"qCEntityCpntFModEvent", [](void* cpnt) { static_cast<qCEntityCpntFModEvent*>(cpnt)->SetFadeOutOnStop(true); },
         [](const void* cpnt) {
             const auto* event = static_cast<const qCEntityCpntFModEvent*>(cpnt);
             // The setting is copied, while the count of event instances must be zero, so the copy
             // holds none of its own.
             return event->IsFadeOutOnStop() && event->GetInstanceCount() == 0;
         }},
        {"qCEntityCpntToolFreeCamera",
         [](void* cpnt) { static_cast<qCEntityCpntToolFreeCamera*>(cpnt)->m_fSpeed = 3.0f; },
         [](const void* cpnt) { return static_cast<const qCEntityCpntToolFreeCamera*>(cpnt)->m_fSpeed == 3.0f; }},
        {"qCTkEntityCpntAggroTarget",
         [](void* cpnt) { static_cast<qCTkEntityCpntAggroTarget*>(cpnt)->SetMaxAttackers(1, 3); },
         [](const void* cpnt) { return static_cast<const qCTkEntityCpntAggroTarget*>(cpnt)->GetMaxAttackers(1) == 3; }},
        // The copy's pipeline user stands for the copy, with the source's priority.
        {"qCEntityCpntRenderSettings",
         [](void* cpnt) {
             auto* settings = static_cast<qCEntityCpntRenderSettings*>(cpnt);
             // The owner is set by hand to the source. A plain member by member copy would leave
             // the copy's user pointing at the source, and the check would catch it.
             settings->GetUser().m_pOwner = settings;
             settings->GetUser().SetPriority(7);
         },
         [](const void* cpnt) {
             // The const is cast away only to call GetUser; the check reads and changes nothing.
             auto* settings = const_cast<qCEntityCpntRenderSettings*>(static_cast<const qCEntityCpntRenderSettings*>(cpnt));
             // Three rules for the copied user: its owner is the copy itself, its priority of 7
             // comes from the source, and it is not on any stack.
             return settings->GetUser().m_pOwner == settings && settings->GetUser().GetPriority() == 7 &&
                    settings->GetUser().m_pStack == nullptr;
         }},
    };
    for (const SCase& test : cases)
    {
        const qIMetaClass* meta = FindMetaClassByName(test.name);
        ASSERT_NE(meta, nullptr);
        void* source = meta->CreateInstance();
        ASSERT_NE(source, nullptr);
        test.set(source);
        void* copy = meta->CloneInstance(source);
        ASSERT_NE(copy, nullptr) << test.name;
        // A non-fatal check, so a failure still reaches the two deletions below and the remaining
        // cases run.
        EXPECT_TRUE(test.check(copy)) << test.name;
        meta->DeleteInstance(copy);
        meta->DeleteInstance(source);
    }
}
} // namespace
