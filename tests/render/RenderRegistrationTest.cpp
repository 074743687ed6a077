/*
 * Looks up each render class by name in the running meta system and compares its type id,
 * reflected base and abstractness with a fixed table, then checks labels and a version of the two
 * debug-draw classes. The meta system has to be started before the first lookup.
 */
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class RenderRegistration : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite, since lookups by name need the registered
    // classes.
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};
} // namespace

// The render classes data and tools name: type id, reflected base ("" for a chain of its own) and
// whether the meta class refuses to construct.
TEST_F(RenderRegistration, TypeIdsBasesAndAbstractClasses)
{
    const struct
    {
        const char* m_pName;
        u32 m_uTypeId;
        const char* m_pBase;
        bool m_bAbstract;
    } cases[] = {
        {"qCDebugDrawFlag", 264420754, "qISerializable", false},
        {"qCDebugDrawFlagsMgr", 264420752, "qISerializable", false},
        {"qIImmaterialGo", 5488623, "qCGameObject", true},
        {"qCRenderTarget", 42140684, "qIResource", false},
        {"qIRenderModule", 27170017, "", true},
        {"qI3dRenderModule", 27170018, "qIRenderModule", true},
        {"qGlEngine", 6004, "qIEngine", false},
        {"qCRenderView", 5817, "", false},
        {"qCGlRenderView", 342289680, "qCRenderView", false},
        {"qCRenderFrame", 341079065, "", false},
        {"qI3dShape", 8620, "qISerializable", true},
        {"qCBox3dShape", 8660, "qI3dShape", false},
        {"qCSphere3dShape", 8630, "qI3dShape", false},
        {"qCCylinder3dShape", 8650, "qI3dShape", false},
        {"qCMesh3dShape", 8640, "qI3dShape", false},
        {"qICollection", 6728412, "qISerializable", false},
        {"qIStringFormatAccess", 56093, "qIAccess", true},
        {"qCColorSchemeSettings", 331493610, "qISerializable", false},
    };
    for (const auto& c : cases)
    {
        // Adds the class name to each failure in this row. A missing class ends the whole test, so
        // later rows are then not checked.
        SCOPED_TRACE(c.m_pName);
        const qIMetaClass* meta = FindMetaClassByName(c.m_pName);
        ASSERT_NE(meta, nullptr);
        EXPECT_EQ(meta->GetTypeId(), c.m_uTypeId);
        const qIMetaClass* base = meta->GetBaseClass();
        // A class without a reflected base gives a null pointer, turned into "" here to match the
        // table.
        EXPECT_EQ(std::string(base ? base->GetName().CStr() : ""), c.m_pBase);
        EXPECT_EQ(meta->IsAbstract(), c.m_bAbstract);
    }
    // The result is used without a null check because the loop above has already required this
    // name to exist.
    const auto* flag = static_cast<const qCMetaClass*>(FindMetaClassByName("qCDebugDrawFlag"));
    EXPECT_STREQ(flag->GetLabel().CStr(), "DebugDraw Flag");
    EXPECT_EQ(flag->GetVersion().m_u16Major, 1u);
    const auto* manager = static_cast<const qCMetaClass*>(FindMetaClassByName("qCDebugDrawFlagsMgr"));
    EXPECT_STREQ(manager->GetLabel().CStr(), "Debug Draw flag manager");
}
