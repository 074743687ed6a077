#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <string>

// The condition classes and the deferred render window register with these ids and bases; the
// tool UI sample object is the samples folder's own.
TEST(RegistrationGlue, ClassesRegisterWithTheirIdsAndBases)
{
    EnsureMetaStarted();
    struct Row
    {
        const char* name;
        u32 id;
        const char* base;
    };
    const Row rows[] = {
        // The two abstract roots are serializable here: levels store their conditions.
        {"qIGameTest", 0x202E, "qISerializable"},
        {"qCInputTesterGameTest", 0x207D, "qIGameTest"},
        {"qCBoolGoDelegateGameTest", 0x2018, "qIGameTest"},
        {"qCFloatGoDelegateGameTest", 0x201A, "qIGameTest"},
        {"qCIntGoDelegateGameTest", 0x1B66, "qIGameTest"},
        {"qCCombinerGameTest", 0x2019, "qIGameTest"},
        {"qIEntityCpntTestSettings", 281347468u, "qISerializable"},
        {"qCCombinerCpntTestSettings", 281347532u, "qIEntityCpntTestSettings"},
        {"qCEntityCpntTesterSettings", 260116880u, "qIEntityCpntSettings"},
        {"qCEntityCpntTester", 260116898u, "qIEntityCpnt"},
        {"qCUIDeferredRenderWindow", 211167767u, "qCUIWindow"},
        {"qCToolUiSampleGo", 0x42A70001u, "qIImmaterialGo"},
        // The point-network and navigation-mesh test classes beside the test objects.
        {"qCEntityCpntGpnProximityTester", 0x1459A1ACu, "qIEntityCpnt"},
        {"qCDetourRequestTestGo", 0x4CBEC1D3u, "qCPosRotGo"},
        {"qCDetourFlagsFindTestGo", 0x4CBEC1E7u, "qCPosRotGo"},
    };
    for (const Row& row : rows)
    {
        const qIMetaClass* meta = FindMetaClassByName(row.name);
        ASSERT_NE(meta, nullptr) << row.name;
        EXPECT_EQ(meta->GetTypeId(), row.id) << row.name;
        const qIMetaClass* base = meta->GetBaseClass();
        ASSERT_NE(base, nullptr) << row.name;
        EXPECT_EQ(std::string(base->GetName().CStr()), row.base) << row.name;
    }
}
