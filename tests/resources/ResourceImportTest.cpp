/*
 * Checks file pattern matching, then import and export as whole calls, using one small importer
 * and one small exporter that note their arguments in static fields. Neither class is passed to
 * the functions under test; they are found through their registered meta classes, so the static
 * fields are the way a test sees which one ran. Engine binary files take another path, in which
 * the object is loaded straight from disk, and that path is run once with folders and once in
 * cache mode.
 */
#include "resources/ResourceImport.h"
#include "resources/ResourceTestSupport.h"

#include "meta/MetaClass.h"
#include "resources/GameStream.h"
#include "resources/ResourceRef.h"

namespace
{
class qCTestPngImporter : public qIResourceImporter
{
    Q_META_CLASS(qCTestPngImporter, 0x7E570010u)

public:
    void GetFilePatterns(u32, qCTString<>& out) const override { out.Assign("*.png;*.tga"_qs); }
    // Refuses names that begin with "No" and takes the rest: "NoRock.png" has the text at index 0,
    // "Rock.png" does not have it at all.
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
    // The end of the name is compared without regard to case, and something must stand before it,
    // so ".png" fails "*.png". A pattern without a star works the same way: "level.ot" takes
    // "a.level.ot". The empty pattern inside "*.png;;*.tga" must not match everything.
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
    // The name fits "*.png", so this failure comes from Accepts. Context 4 differs from the
    // earlier 3, so a wrong call to Import would show in the last check.
    EXPECT_FALSE(ImportResource(qCResourceRef("Ui"_qs, "NoRock.png"_qs), 4, nullptr));
    EXPECT_FALSE(ImportResource(qCResourceRef("Ui"_qs, "Rock.wav"_qs), 4, nullptr));
    // Engine binary files never reach an importer; a missing one fails.
    EXPECT_FALSE(ImportResource(qCResourceRef("Ui"_qs, "Walk.oanm"_qs), 5, nullptr));
    EXPECT_EQ(qCTestPngImporter::s_uImported, 3u);
}

// An engine binary file is read from the reference's full path; in cache mode a listed file has
// none, and its copy beside the cooked one is not read in its place.
TEST_F(ResourceFolderTest, EngineBinaryFilesAreReadFromTheirFullPath)
{
    // The source path is the mark that shows later whether the file was really read.
    qCGameStream stored;
    stored.m_sSourcePath = "Walk"_qs;
    for (const char* file : {"Root/Ui/Walk.oanm", "Root/_Cooking/Ui/Walk.oanm"})
    {
        std::filesystem::create_directories(std::filesystem::path(m_sTemp + "/" + file).parent_path());
        ASSERT_TRUE(SaveObjectToFile(&stored, FromPosixPath((m_sTemp + "/" + file).c_str()), true));
    }
    {
        ScopedArguments folders({"-usenocache"});
        ASSERT_TRUE(OpenResourceDatabase(nullptr));
        qCGameStream loaded;
        EXPECT_TRUE(ImportResource(qCResourceRef("Ui"_qs, "Walk.oanm"_qs), 0, &loaded));
        EXPECT_EQ(loaded.GetSourcePath(), "Walk"_qs);
        CloseResourceDatabase();
    }

    SetResourceRoots(m_sRoot);
    Write("Root/UsedRscList.ot", "Ui\nWalk.oanm\nUi\\Walk.oanm\n");
    ScopedArguments args({"-usecache"});
    ASSERT_TRUE(OpenResourceDatabase(nullptr));
    // Without cache mode the import below would find the file in its folder, so the mode is
    // checked first.
    ASSERT_TRUE(GetResourceDatabase().m_bUseCache);
    qCGameStream none;
    EXPECT_FALSE(ImportResource(qCResourceRef("Ui"_qs, "Walk.oanm"_qs), 0, &none));
    EXPECT_TRUE(none.GetSourcePath().IsEmpty());
}

namespace
{
class qCTestExported : public qISerializable
{
    Q_META_CLASS(qCTestExported, 0x7E570012u)

public:
    ~qCTestExported() override { ++s_uDestroyed; }
    static inline u32 s_uDestroyed = 0;
};

class qCTestExporter : public qIResourceExporter
{
    Q_META_CLASS(qCTestExporter, 0x7E570011u)

public:
    void Export(qCTVector<qISerializable*>& objects, u32 context) override
    {
        s_uCount = objects.GetCount();
        s_uContext = context;
        // Copies the destruction count while the export is running; a value of 0 shows that both
        // objects were still alive when the exporter got them.
        s_uDestroyedBefore = qCTestExported::s_uDestroyed;
    }
    static inline u32 s_uCount = 0;
    static inline u32 s_uContext = 0;
    static inline u32 s_uDestroyedBefore = 0;
};
} // namespace

Q_META_CLASS_REGISTER(qCTestExported, qISerializable, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCTestExporter, qIResourceExporter, MetaClassOption_None, nullptr)

TEST_F(ResourceFolderTest, ExportHandsTheObjectsToTheExporterThenDestroysThem)
{
    qCTVector<qISerializable*> objects;
    objects.Append(new qCTestExported);
    objects.Append(new qCTestExported);
    qCTestExported::s_uDestroyed = 0;
    // The call takes over the objects: it deletes them after the export and empties the vector, so
    // the test must not delete them itself.
    ExportResources(objects, 7);
    EXPECT_EQ(qCTestExporter::s_uCount, 2u);
    EXPECT_EQ(qCTestExporter::s_uContext, 7u);
    EXPECT_EQ(qCTestExporter::s_uDestroyedBefore, 0u);
    EXPECT_EQ(qCTestExported::s_uDestroyed, 2u);
    EXPECT_TRUE(objects.IsEmpty());
}
