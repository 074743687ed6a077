/*
 * Checks how a material edition entry ties an editable definition to a material file, from binding
 * through editing to saving. The fixture writes one material into a resource folder before the
 * folder is scanned, so references to it resolve through the resource database and libraries.
 * Setting a reference fills the definition from the material, OnMaterialDefChanged carries edits
 * of the definition back to it, and SaveMaterial puts the result on disk. An edited field
 * therefore needs OnMaterialDefChanged before the material or its file is looked at.
 */
#include "render/MaterialEdition.h"

#include "kernel/system/LogTestSupport.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaTestSupport.h"
#include "meta/MetaType.h"
#include "meta/Variant.h"
#include "render/RenderTestSupport.h"
#include "resources/ResourceDatabase.h"
#include "resources/ResourceTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace
{
// A resource folder with one material, written by a definition.
class MaterialEditionTest : public ResourceFolderTest
{
protected:
    void SetUp() override
    {
        ResourceFolderTest::SetUp();
        // The material file, written before the folder is scanned.
        qCMaterial wall;
        // Both zeros differ from what a material keeps when its file stores neither value (2 for
        // each), so a test can tell that the definition was filled from this file and not from
        // defaults.
        wall.m_eCullMode = 0;
        wall.m_uPassModeC = 0;
        Write("Root/Stone/Wall.mat.ot", SaveAsText(wall));
        ASSERT_TRUE(BuildDatabaseFromFolders());
        RegisterLibraries();
    }
    void TearDown() override
    {
        // Resources are unloaded before the base fixture ends, the reverse of SetUp, which
        // registers the libraries last.
        UnloadAllResources();
        ResourceFolderTest::TearDown();
    }
    std::string ReadText(const std::string& relative) const
    {
        // Binary mode keeps the \r\n pairs that the save test compares; text mode on Windows would
        // turn them into \n.
        std::ifstream in(m_sTemp + "/" + relative, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};
} // namespace

TEST_F(MaterialEditionTest, AnEntryBindsItsDefinitionToTheMaterial)
{
    qCMaterialEditionListEntry entry;
    entry.SetMaterialRef(qCResourceRef("Stone"_qs, "Wall.mat.ot"_qs));
    qCMaterial* wall = entry.m_oMaterialRef.Get();
    ASSERT_NE(wall, nullptr);
    EXPECT_FALSE(wall->IsMissing());
    EXPECT_EQ(entry.m_oDef.m_pMaterial.Get(), wall);
    // Cull mode 0 of the file appears in the definition as this flag.
    EXPECT_TRUE(entry.m_oDef.m_bCullNone);
    EXPECT_EQ(entry.m_oDef.m_uPassModeC, 0u);
    qCTString<qChar> label;
    entry.GetClassLabel(label);
    EXPECT_STREQ(label.CStr(), "Wall.mat.ot");

    // An edit of the definition reaches the material at once.
    entry.m_oDef.m_bWireframe = true;
    entry.m_oDef.OnMaterialDefChanged();
    EXPECT_TRUE(wall->m_bWireframe);

    // An empty reference leaves the definition bound to its material.
    entry.SetMaterialRef(qCResourceRef());
    EXPECT_TRUE(entry.m_oMaterialRef.IsEmpty());
    EXPECT_EQ(entry.m_oDef.m_pMaterial.Get(), wall);
}

TEST_F(MaterialEditionTest, AMissingMaterialBindsThePlaceholder)
{
    CLogCapture log;
    qCMaterialEditionListEntry stored;
    // The reference is assigned directly, not through SetMaterialRef, because the binding under
    // test is the one made when the second entry is loaded from text.
    stored.m_oMaterialRef = qCResourceRef("Stone"_qs, "Absent.mat.ot"_qs);
    const std::string text = SaveAsText(stored);
    qCMaterialEditionListEntry entry;
    ASSERT_TRUE(LoadFromText(entry, text)) << text;
    ASSERT_NE(entry.m_oDef.m_pMaterial.Get(), nullptr);
    EXPECT_TRUE(entry.m_oDef.m_pMaterial->IsMissing());
    EXPECT_STREQ(entry.m_oDef.m_oShader.GetName().CStr(), "u_EmissiveColor.px.ot");
    EXPECT_TRUE(log.Contains("Absent.mat.ot")) << log.Text();
}

TEST_F(MaterialEditionTest, SavingWritesTheMaterialFileAndAnswersFalse)
{
    qCMaterialEditionListEntry entry;
    entry.SetMaterialRef(qCResourceRef("Stone"_qs, "Wall.mat.ot"_qs));
    entry.m_oDef.m_bCullNone = false;
    entry.m_oDef.m_bCullFront = true;
    entry.m_oDef.OnMaterialDefChanged();
    // The false answer does not mean that nothing was written: the file read next holds the edit.
    EXPECT_FALSE(entry.SaveMaterial());
    const std::string saved = ReadText("Root/Stone/Wall.mat.ot");
    // Searching backwards from position 0 can match only there, so a result of 0 means the file
    // begins with this header.
    EXPECT_EQ(saved.rfind("//QPROJECT qCTextSaver\r\n//V1.15\r\n//FLAGS=0\r\n", 0), 0u);
    EXPECT_NE(saved.find("\r\nMaterial=C"), std::string::npos);
    qCMaterial reread;
    ASSERT_TRUE(LoadFromText(reread, saved));
    // Clearing m_bCullNone and setting m_bCullFront turned cull mode 0 into 1, and the file
    // carries it.
    EXPECT_EQ(reread.m_eCullMode, 1u);
}

// "GetMaterial/SetMaterial" is typed as the entry's definition class (not a serialisable
// pointer); its getter gives the embedded definition and writing through it leaves the entry as
// it was.
TEST_F(MaterialEditionTest, TheMaterialPropertyIsTheEntrysDefinition)
{
    EnsureMetaStarted();
    const qIMetaProperty* property =
        qCMaterialEditionListEntry::GetStaticMetaClass()->FindPropertyById(0x04DFD559u, false);
    ASSERT_NE(property, nullptr);
    EXPECT_STREQ(property->GetName().GetData(), "GetMaterial/SetMaterial");
    EXPECT_STREQ(property->GetLabel().GetData(), "Material");
    EXPECT_EQ(property->GetValueType(), qCMaterialDef::GetStaticMetaClass());

    qCMaterialEditionListEntry entry;
    entry.SetMaterialRef(qCResourceRef("Stone"_qs, "Wall.mat.ot"_qs));

    qCMaterialEditionListEntry other;
    // The opposite of the entry's own value, so a write that got through would show.
    other.m_oDef.m_bWireframe = !entry.m_oDef.m_bWireframe;
    qCVariant write;
    write.SetReference(&other.m_oDef, qCMaterialDef::GetStaticMetaClass());
    const bool wireframe = entry.m_oDef.m_bWireframe;
    property->SetValue(&entry, write);
    EXPECT_EQ(entry.m_oDef.m_bWireframe, wireframe);
    EXPECT_EQ(entry.m_oDef.m_pMaterial.Get(), entry.m_oMaterialRef.Get());
}
