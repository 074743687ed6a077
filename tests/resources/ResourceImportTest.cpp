#include "resources/ResourceImport.h"
#include "resources/ResourceTestSupport.h"

#include "meta/MetaClass.h"
#include "resources/ResourceRef.h"

namespace
{
class qCTestPngImporter : public qIResourceImporter
{
    Q_META_CLASS(qCTestPngImporter, 0x7E570010u)

public:
    void GetFilePatterns(u32, qCTString<>& out) const override { out.Assign("*.png;*.tga"_qs); }
    bool Accepts(const qCResourceRef& source, u32) const override { return source.GetName().IndexOf("No"_qs) != 0; }
    bool Import(const qCResourceRef&, u32 context, qISerializable*) override
    {
        s_uImported = context;
        return true;
    }
    static inline u32 s_uImported = 0;
};
} // namespace

Q_META_CLASS_REGISTER(qCTestPngImporter, qIResourceImporter, MetaClassOption_None, nullptr)

TEST(ResourceImport, FilePatternsMatchTheEndOfLongerNames)
{
    struct Case
    {
        const char* m_pName;
        const char* m_pPatterns;
        bool m_bMatch;
    };
    const Case cases[] = {
        {"Rock.PNG", "*.png", true},     {"Rock.tga", "*.png;*.tga", true}, {".png", "*.png", false},
        {"Rock.png", "", false},          {"Rock.jpg", "*.png;;*.tga", false}, {"a.level.ot", "level.ot", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesFilePatterns(qCTStringRef<>(c.m_pName), qCTStringRef<>(c.m_pPatterns)), c.m_bMatch)
            << c.m_pName << " " << c.m_pPatterns;
}

TEST_F(ResourceFolderTest, ImportGoesToTheImporterThatTakesTheFile)
{
    MakeFolder("Root/Ui");
    qCTString<> filters;
    GetImportFilters(3, filters);
    EXPECT_EQ(filters, "*.png;*.tga"_qs);
    qCTestPngImporter::s_uImported = 0;
    EXPECT_TRUE(ImportResource(qCResourceRef("Ui"_qs, "Rock.png"_qs), 3, nullptr));
    EXPECT_EQ(qCTestPngImporter::s_uImported, 3u);
    EXPECT_FALSE(ImportResource(qCResourceRef("Ui"_qs, "NoRock.png"_qs), 4, nullptr));
    EXPECT_FALSE(ImportResource(qCResourceRef("Ui"_qs, "Rock.wav"_qs), 4, nullptr));
    // Engine binary files never reach an importer; a missing one fails.
    EXPECT_FALSE(ImportResource(qCResourceRef("Ui"_qs, "Walk.oanm"_qs), 5, nullptr));
    EXPECT_EQ(qCTestPngImporter::s_uImported, 3u);
}
