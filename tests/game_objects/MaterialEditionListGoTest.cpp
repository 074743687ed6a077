/*
 * Saves a material list as text and reads it back, to show that an entry stores a reference to its
 * material and finds the material again on loading. The fixture writes one wireframe material to a
 * temporary resource folder and builds the database from it before a test runs.
 */
#include "game_objects/MaterialEditionListGo.h"

#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "render/RenderTestSupport.h"
#include "resources/ResourceDatabase.h"
#include "resources/ResourceTestSupport.h"

#include <gtest/gtest.h>

namespace
{
class MaterialEditionListGoTest : public ResourceFolderTest
{
protected:
    void SetUp() override
    {
        ResourceFolderTest::SetUp();
        qCMaterial wall;
        wall.m_bWireframe = true;
        Write("Root/Stone/Wall.mat.ot", SaveAsText(wall));
        // Has to follow Write(): the database is built from the files present in the folders at
        // this moment.
        ASSERT_TRUE(BuildDatabaseFromFolders());
        RegisterLibraries();
    }
    void TearDown() override
    {
        UnloadAllResources();
        ResourceFolderTest::TearDown();
    }
};
} // namespace

TEST_F(MaterialEditionListGoTest, EntriesAreStoredByReferenceAndRebound)
{
    qCMaterialEditionListGo list;
    EXPECT_TRUE(list.AddEntry());
    EXPECT_TRUE(list.AddEntry());
    // The first entry keeps no reference, so both an empty and a bound one go through the text.
    list.m_vpMaterials[1]->SetMaterialRef(qCResourceRef("Stone"_qs, "Wall.mat.ot"_qs));
    const std::string text = SaveAsText(list);
    ASSERT_FALSE(text.empty());

    qCMaterialEditionListGo read;
    ASSERT_TRUE(LoadFromText(read, text)) << text;
    ASSERT_EQ(read.m_vpMaterials.GetCount(), 2u);
    EXPECT_TRUE(read.m_vpMaterials[0]->m_oMaterialRef.IsEmpty());
    EXPECT_EQ(read.m_vpMaterials[0]->m_oDef.m_pMaterial.Get(), nullptr);
    const qCMaterialEditionListEntry& wall = *read.m_vpMaterials[1];
    ASSERT_NE(wall.m_oDef.m_pMaterial.Get(), nullptr);
    EXPECT_FALSE(wall.m_oDef.m_pMaterial->IsMissing());
    // The flag was set on the material in SetUp(), never on the entry.
    EXPECT_TRUE(wall.m_oDef.m_bWireframe);

    // A cut list fails without leaking what it had read.
    qCMaterialEditionListGo broken;
    EXPECT_FALSE(LoadFromText(broken, text.substr(0, text.size() - 20)));
}
