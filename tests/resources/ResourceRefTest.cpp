/*
 * Covers resource references from plain path values up to typed, counted pointers. The first tests
 * check how a folder and a name are compared, printed, split from a path and turned back into a
 * full path; the path tests need an open database because known files take their spelling from it.
 * Others store references through recording serializers and inspect the single records. The last
 * test walks the registered meta classes to see that each concrete resource type has a matching
 * reference class.
 */
#include "resources/ResourceTestSupport.h"

#include "kernel/system/LogTestSupport.h"
#include "kernel/system/Process.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaTestSupport.h"
#include "meta/MetaRegistry.h"
#include "resources/GameStream.h"
#include "resources/ResourceRef.h"
#include "resources/TextStream.h"
#include "serialisation/MemoryStream.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{
// Copies by length and not up to a terminator, so a view into the middle of a longer string yields
// just its own characters.
std::string Text(const qCTStringRef<>& text)
{
    return std::string(text.GetData(), text.GetLength());
}

// A counted object standing for a resource class.
class CCountedThing : public qCRefCountObject
{
public:
    static constexpr u32 kTypeId = 0x7E6A0001u;
};
using CThingRef = qCTResourceRef<CCountedThing>;

TEST(ResourceRef, EmptinessFollowsFolderAndName)
{
    EnsureMetaStarted();
    qCResourceRef ref;
    EXPECT_TRUE(ref.IsEmpty());
    EXPECT_EQ(ref.GetResourceClass(), nullptr);
    // Setting two empty texts leaves the reference empty; the next call shows that a folder alone
    // is enough to make it count as filled.
    ref.Set(qCTStringRef<>(), qCTStringRef<>());
    EXPECT_TRUE(ref.IsEmpty());
    ref.Set("Ui"_qs, qCTStringRef<>(), qCArchive::s_pMetaClass);
    EXPECT_FALSE(ref.IsEmpty());
    ref.Clear();
    EXPECT_TRUE(ref.IsEmpty());
    // Clear drops folder and name but keeps the resource class.
    EXPECT_EQ(ref.GetResourceClass(), qCArchive::s_pMetaClass);

    const qCResourceRef& dynamic = qCResourceRef::GetDynamicPath();
    EXPECT_FALSE(dynamic.IsEmpty());
    EXPECT_TRUE(dynamic.IsDynamic());
    EXPECT_EQ(dynamic, qCResourceRef(">DYN"_qs, qCTStringRef<>())); // both not empty
    EXPECT_EQ(Text(qCResourceRef::GetDefaultResourcePath().GetName()), ">DEFRSC");
    EXPECT_FALSE(qCResourceRef::GetDefaultResourcePath().IsListedFolder());
    EXPECT_TRUE(qCResourceRef::GetEmptyReference().IsEmpty());
    // A leading underscore keeps a folder from being listed, as the ">" of the built-in paths
    // does.
    EXPECT_FALSE(qCResourceRef("_Temp"_qs, "A"_qs).IsListedFolder());
    EXPECT_TRUE(qCResourceRef("Ui"_qs, "A"_qs).IsListedFolder());
}

TEST(ResourceRef, EqualityIsCaseSensitiveAndIgnoresTheClass)
{
    EnsureMetaStarted();
    const qCResourceRef a("Ui"_qs, "A.png"_qs, nullptr);
    EXPECT_EQ(a, qCResourceRef("Ui"_qs, "A.png"_qs, qCArchive::s_pMetaClass));
    EXPECT_NE(a, qCResourceRef("UI"_qs, "A.png"_qs));
    EXPECT_NE(a, qCResourceRef("Ui"_qs, "a.png"_qs));
    qCResourceRef emptyFlagDiffers = a;
    // The flag takes part in the comparison: equal texts with a different flag are not equal, so
    // code that changes the texts must keep the flag in step.
    emptyFlagDiffers.m_bEmpty = true;
    EXPECT_NE(a, emptyFlagDiffers);
}

TEST(ResourceRef, TextForms)
{
    qCTString<> text;
    qCResourceRef().GetDisplayText(text);
    EXPECT_EQ(Text(text), "(Empty)");
    const qCResourceRef ref("Levels"_qs, "Menus\\Loading.level.ot"_qs);
    // Replaces the earlier "(Empty)" and joins folder and name with a slash, while AppendBracketed
    // keeps the text before it and joins with a backslash.
    ref.GetDisplayText(text);
    EXPECT_EQ(Text(text), "Levels/Menus\\Loading.level.ot");
    text.Assign("x"_qs);
    ref.AppendBracketed(text);
    EXPECT_EQ(Text(text), "x[Levels\\Menus\\Loading.level.ot]");
    qCMemoryTextStream stream;
    stream.Printf("x");
    ref.AppendBracketed(stream);
    // The percent signs must come out unchanged, so folder and name may not be used as a format
    // string.
    qCResourceRef("A%d"_qs, "%s"_qs).AppendBracketed(stream);
    EXPECT_EQ(Text(stream.m_sText), "x[Levels\\Menus\\Loading.level.ot][A%d\\%s]");

    // The result is what follows the last backslash. A name without one gives an empty text and
    // not the whole name, and so does a name that ends in one.
    const std::pair<const char*, const char*> names[] = {
        {"Menus\\Loading.level.ot", "Loading.level.ot"}, {"Loading.level.ot", ""}, {"Menus\\", ""}};
    for (const auto& [name, file] : names)
    {
        // Starts with other text to prove that the view is set even when there is no file name to
        // return.
        qCTStringRef<> view("stale"_qs);
        const qCResourceRef ref("L"_qs, qCTStringRef<>(name));
        ref.GetFileName(view); // a view into ref
        EXPECT_EQ(Text(view), file) << name;
    }
}

class ResourceRefPathTest : public ResourceFolderTest
{
};

TEST_F(ResourceRefPathTest, SetFromPathSplitsFolderAndName)
{
    Write("Root/Ui/Known.png");
    Write("Root/EngineSettings.ini", "[Debug]\nUseRscCache=0\n");
    ScopedArguments args({"-usenocache"});
    ASSERT_TRUE(OpenResourceDatabase(nullptr));

    struct Case
    {
        std::string m_sPath;
        bool m_bResult;
        const char* m_pFolder; // null: the reference is left as it was
        const char* m_pName;
    };
    const std::string root = Text(m_sRoot);
    // The first separator of either kind splits folder from name and later ones stay as they are,
    // so "Ui\Deep/Er\A.png" keeps "Deep/Er\A.png". The root, an "@" and all up to
    // "CommonResources\" are stripped first. Failures come in two sorts: a path with no folder and
    // name to split leaves the reference alone, while an empty path, one with ".." or an absolute
    // one outside the known folders clears it. "Ui\..\Levels" is refused although it would end up
    // inside the root.
    const Case cases[] = {
        {root + "Ui\\Icons\\A.png", true, "Ui", "Icons\\A.png"},
        {"@shaders\\Light.px.ot", true, "shaders", "Light.px.ot"},
        {"Textures/Rock.png", true, "Textures", "Rock.png"},
        {"Ui\\Deep/Er\\A.png", true, "Ui", "Deep/Er\\A.png"},
        {"X:\\Games\\CommonResources\\Fonts\\Big.ttf", true, "Fonts", "Big.ttf"},
        {root + "Ui\\Known.png", true, "Ui", "Known.png"},
        {root, false, nullptr, nullptr},
        {"NoSeparator.png", false, nullptr, nullptr},
        {"X:\\Games\\CommonResources", false, nullptr, nullptr},
        {"", false, "", ""},
        {"Ui\\..\\Levels\\A.level.ot", false, "", ""},
        {"..\\Secret.txt", false, "", ""},
        {"Ui\\Icons\\..\\..\\Secret.txt", false, "", ""},
        {"X:\\Other\\Ui\\A.png", false, "", ""},
        {"/etc/passwd", false, "", ""},
        {"\\\\server\\share\\A.png", false, "", ""},
    };
    for (const Case& c : cases)
    {
        // Old values tell the two failures apart: untouched shows "Old", cleared shows empty
        // texts.
        qCResourceRef ref("Old"_qs, "Old.png"_qs);
        EXPECT_EQ(ref.SetFromPath(qCTStringRef<>(c.m_sPath.c_str())), c.m_bResult) << c.m_sPath;
        const char* folder = c.m_pFolder ? c.m_pFolder : "Old";
        const char* name = c.m_pFolder ? c.m_pName : "Old.png";
        EXPECT_EQ(Text(ref.GetFolder()), folder) << c.m_sPath;
        EXPECT_EQ(Text(ref.GetName()), name) << c.m_sPath;
        // The empty flag must agree with the texts after each outcome, including the refused
        // paths.
        EXPECT_EQ(ref.IsEmpty(), *folder == 0 && *name == 0) << c.m_sPath;
    }

    // A known absolute path (any case) is found in the database.
    qCResourceRef ref;
    EXPECT_TRUE(ref.SetFromPath(EnginePath("ROOT/ui/known.PNG")));
    // The result has the spelling of the database and not that of the path passed in.
    EXPECT_EQ(ref, qCResourceRef("Ui"_qs, "Known.png"_qs));
}

TEST_F(ResourceRefPathTest, FullPathsAndFileChecks)
{
    Write("Root/Ui/A.png");
    ScopedArguments args({"-usenocache"});
    ASSERT_TRUE(OpenResourceDatabase(nullptr));
    qCTString<> path;
    // The lower-case reference finds the entry, and the path comes back with the file's own
    // spelling.
    qCResourceRef("ui"_qs, "a.png"_qs).GetFullPath(path);
    EXPECT_EQ(path, m_sRoot + "Ui\\A.png"_qs);
    qCResourceRef("Ui"_qs, "B.png"_qs).GetFullPath(path);
    EXPECT_EQ(path, m_sRoot + "Ui\\B.png"_qs); // the archive's folder
    qCResourceRef("Nowhere"_qs, "C.png"_qs).GetFullPath(path);
    EXPECT_EQ(path, m_sRoot + "Nowhere\\C.png"_qs); // the root

    EXPECT_TRUE(qCResourceRef("Ui"_qs, "A.png"_qs).FileExists());
    EXPECT_FALSE(qCResourceRef("Ui"_qs, "B.png"_qs).FileExists());
    qCTString<> error;
    // Without a folder there is nothing to look up, so the check passes and no error is set.
    EXPECT_TRUE(qCResourceRef(qCTStringRef<>(), "B.png"_qs).CheckFileExists(error));
    EXPECT_TRUE(qCResourceRef("Ui"_qs, "A.png"_qs).CheckFileExists(error));
    EXPECT_TRUE(error.IsEmpty());
    EXPECT_FALSE(qCResourceRef("Ui"_qs, "B.png"_qs, qCArchive::s_pMetaClass).CheckFileExists(error));
    // The class name is put before "Ref" in the message; without a class the message begins with
    // "Ref" alone.
    EXPECT_EQ(Text(error), "qCArchiveRef 'B.png' not found");
    EXPECT_FALSE(qCResourceRef("Ui"_qs, "B.png"_qs).CheckFileExists(error));
    EXPECT_EQ(Text(error), "Ref 'B.png' not found");
    // A path that would leave the folders counts as no path.
    CLogCapture log;
    EXPECT_TRUE(qCResourceRef("Ui"_qs, "..\\..\\x"_qs).CheckFileExists(error));
    EXPECT_FALSE(qCResourceRef("Ui"_qs, "..\\..\\x"_qs).OpenInEditor());
    // A quote would end the editor's one argument early: refused, naming the resource.
    const bool headless = IsHeadless();
    // Headless mode is switched off so that the refusal has to come from the quote, as the logged
    // error confirms; the old setting is put back afterwards.
    SetHeadless(false);
    EXPECT_FALSE(qCResourceRef("Ui"_qs, "a\" -x \"b.png"_qs).OpenInEditor());
    SetHeadless(headless);
    EXPECT_TRUE(log.Contains({"Resource Ui/a\" -x \"b.png", "holding a quote"}, qSLogLevel::Error));
}

TEST(ResourceRef, StoredAsTwoUnnamedStrings)
{
    EnsureMetaStarted();
    qCResourceRef ref("Levels"_qs, "A.level.ot"_qs, qCArchive::s_pMetaClass);
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(ref.Serialize(saver));
    // Just the two texts are stored: neither the resource class nor the empty flag gets a record.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].m_sText, "Levels");
    EXPECT_EQ(records[1].m_sText, "A.level.ot");
    EXPECT_TRUE(records[0].m_sLabel.empty() && records[1].m_sLabel.empty());

    // The last case has a name but no folder and must be read back as not empty.
    for (const auto& [folder, name, empty] : {std::tuple{"Levels", "A", false}, std::tuple{"", "", true},
                                               std::tuple{"", "A", false}})
    {
        CRecords stored;
        CRecordingSaver writer(stored);
        qCResourceRef source{qCTStringRef<>(folder), qCTStringRef<>(name)};
        ASSERT_TRUE(source.Serialize(writer));
        qCResourceRef read("X"_qs, "Y"_qs);
        read.m_bEmpty = !empty; // recomputed, not kept
        CRecordingLoader loader(stored);
        ASSERT_TRUE(read.Serialize(loader));
        EXPECT_EQ(read, source);
        EXPECT_EQ(read.IsEmpty(), empty);
    }
    // Keeps only the folder record, so reading the name runs out of data and the whole call must
    // report failure.
    CRecords truncated(records.begin(), records.begin() + 1);
    CRecordingLoader loader(truncated);
    qCResourceRef read;
    EXPECT_FALSE(read.Serialize(loader));
}

TEST(ResourceRef, TypedReferencesCountTheirResource)
{
    // This object is on the stack and its count is read after the last reference is gone, so
    // reaching zero must not destroy it.
    CCountedThing thing;
    {
        CThingRef a("Ui"_qs, "A.png"_qs);
        CThingRef empty;
        EXPECT_TRUE(empty.IsEmpty());
        EXPECT_EQ(empty.Get(), nullptr);

        // Holds one count through the inner blocks, so the numbers below are this one plus those
        // of the references.
        qCTResourcePtr<CCountedThing> held(&thing);
        EXPECT_EQ(thing.GetReferenceCount(), 1);
        {
            CThingRef resolved("Ui"_qs, "A.png"_qs);
            // Neither side has a resource here, so the assignment must not produce one.
            resolved = a;
            EXPECT_EQ(resolved.Get(), nullptr);
        }
        // A copy of a resolved reference takes one more count; both copies give theirs back.
        {
            CThingRef resolved("Ui"_qs, "A.png"_qs);
            // GetPointer gives access to the counted pointer itself, so writing to it takes a
            // count: one from held and one from resolved make 2.
            resolved.GetPointer() = &thing; // as a library fills it
            EXPECT_EQ(thing.GetReferenceCount(), 2);
            // Copy construction carries the resolved resource along, unlike the assignment further
            // down, which drops it and gives its count back.
            CThingRef copy(resolved);
            EXPECT_EQ(copy.Get(), &thing);
            EXPECT_EQ(thing.GetReferenceCount(), 3);
            // Assignment leaves the target unresolved, even for the same path.
            copy = resolved;
            EXPECT_EQ(copy.Get(), nullptr);
            EXPECT_EQ(copy, resolved);
            EXPECT_EQ(thing.GetReferenceCount(), 2);
            // Gives back the count but keeps the path; only held is left, so the count is 1.
            resolved.Release();
            EXPECT_EQ(resolved.Get(), nullptr);
            EXPECT_EQ(thing.GetReferenceCount(), 1);
        }
        // The two filled entries add 2 to the count of held, and the null entry adds nothing.
        qCTResourcePtr<CCountedThing> range[3] = {&thing, &thing, nullptr};
        EXPECT_EQ(thing.GetReferenceCount(), 3);
        // Takes an element count, accepts the null entry and sets the released pointers to null,
        // which brings the count back to 1.
        ReleaseRange(range, 3);
        EXPECT_EQ(thing.GetReferenceCount(), 1);
        EXPECT_EQ(range[0].Get(), nullptr);
    }
    EXPECT_EQ(thing.GetReferenceCount(), 0);
}

TEST(ResourceRef, UniqueIdsAreMadeAndStored)
{
    EnsureMetaStarted();
    qCResourceUniqueId id;
    EXPECT_TRUE(id.m_oId.IsNull());
    id.Assign(qCResourceRef("Levels"_qs, "A.level.ot"_qs, qCArchive::s_pMetaClass));
    EXPECT_FALSE(id.m_oId.IsNull());
    EXPECT_EQ(id.m_oRef.GetResourceClass(), qCArchive::s_pMetaClass);
    qCResourceUniqueId other;
    other.Assign(id.m_oRef);
    // The same reference gives a new id on each Assign, so an id is not derived from the path.
    EXPECT_NE(other.m_oId, id.m_oId);

    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(id.Serialize(saver));
    // Record 0 is a leading number and the id's first value is at index 3, which leaves indexes 1
    // and 2 for the two texts of the reference.
    ASSERT_EQ(records.size(), 7u);
    EXPECT_EQ(records[0].m_uValue, 1u);
    EXPECT_EQ(records[3].m_sLabel, "m_u32Val1");
    records[0].m_uValue = 7; // read and ignored
    qCResourceUniqueId read;
    CRecordingLoader loader(records);
    ASSERT_TRUE(read.Serialize(loader));
    EXPECT_EQ(read.m_oRef, id.m_oRef);
    EXPECT_EQ(read.m_oId, id.m_oId);

    read.Clear();
    EXPECT_TRUE(read.m_oId.IsNull());
    EXPECT_TRUE(read.m_oRef.IsEmpty());
}

TEST(ResourceRef, ReflectedAsValueClasses)
{
    EnsureMetaStarted();
    qIMetaClass* ref = qCResourceRef::s_pMetaClass;
    ASSERT_TRUE(IsMetaClassReady(ref));
    EXPECT_EQ(ref->GetTypeId(), 0x0066E85Bu);
    EXPECT_EQ(ref->GetBaseClass(), nullptr);
    // Raw, aligned storage, because the meta class builds the object in place. No destructor runs
    // by itself here, so both objects are ended through Destruct below.
    alignas(qCResourceRef) unsigned char a[sizeof(qCResourceRef)];
    alignas(qCResourceRef) unsigned char b[sizeof(qCResourceRef)];
    ASSERT_TRUE(ref->Construct(a));
    reinterpret_cast<qCResourceRef*>(a)->Set("Ui"_qs, "A.png"_qs);
    ASSERT_TRUE(ref->CopyConstruct(b, a));
    EXPECT_EQ(*reinterpret_cast<qCResourceRef*>(b), *reinterpret_cast<qCResourceRef*>(a));
    ref->Destruct(a);
    ref->Destruct(b);

    qIMetaClass* unique = qCResourceUniqueId::s_pMetaClass;
    ASSERT_TRUE(IsMetaClassReady(unique));
    EXPECT_EQ(unique->GetTypeId(), 0x06494799u);
    u32 attributes = 0;
    for (qIMetaAttribute* field : unique->GetAttributes())
    {
        // Both reflected fields must carry the flag bit 0x20.
        EXPECT_TRUE(field->GetFlags() & 0x20) << Text(field->GetName());
        ++attributes;
    }
    // Also keeps the loop from passing when there are no attributes at all.
    EXPECT_EQ(attributes, 2u);
}

TEST(ResourceRef, AClassWithoutLibraryIsReported)
{
    EnsureMetaStarted();
    // Must exist before the call, since it is used to look for the error that the call logs.
    CLogCapture log;
    EXPECT_EQ(qCResourceRef::FindLibrary(qCArchive::s_pMetaClass), nullptr);
    EXPECT_TRUE(log.Contains({"qCArchive", "no library"}, qSLogLevel::Error));
}
} // namespace

// Reflected members hold typed references through the reference meta class of their resource
// type: every resource type the program has registers one.
TEST(ResourceRef, EveryResourceTypeHasItsReferenceMetaClass)
{
    EnsureMetaStarted();
    std::set<u32> referenced;
    // The callback comes with one untyped pointer for its state, so the lambda captures nothing
    // and gets the set through user. It returns false for each class so that the walk goes on to
    // the end.
    ForEachMetaClassOfKind(
        qCResourceRef::s_pMetaClass,
        [](void* user, qIMetaClass* meta) {
            // Keeps only those meta classes that know a resource type, and collects the type's id
            // and not the id of the reference class.
            if (const auto* reference = dynamic_cast<const qIResourceRefMetaClass*>(meta))
                static_cast<std::set<u32>*>(user)->insert(reference->GetResourceTypeId());
            return false;
        },
        &referenced);
    for (const u32 id : {qCGameStream::kTypeId, qCTextStream::kTypeId})
        EXPECT_EQ(referenced.count(id), 1u) << std::hex << id;
    EXPECT_EQ(Text(qCTResourceRefMetaClass<qCTResourceRef<qCGameStream>>::s_pMetaClass->GetName()),
              "qCTResourceRef<qCGameStream>");

    // And none is missing for a resource class of the program (the tests' own classes aside).
    std::vector<std::string> missing;
    // Bundles the ids to compare with and the list to fill, because the walk passes a single
    // pointer.
    struct SWalk
    {
        std::set<u32>* m_pReferenced;
        std::vector<std::string>* m_pMissing;
    } walk{&referenced, &missing};
    ForEachMetaClassOfKind(
        qIResource::s_pMetaClass,
        [](void* user, qIMetaClass* meta) {
            auto* w = static_cast<SWalk*>(user);
            const std::string name = Text(meta->GetName());
            // Abstract classes are skipped because they have no objects of their own to refer to.
            // A class is reported when its type id is not among those collected above.
            if (!meta->IsAbstract() && name.find("Test") == std::string::npos &&
                w->m_pReferenced->count(meta->GetTypeId()) == 0)
                w->m_pMissing->push_back(name);
            return false;
        },
        &walk);
    // The message is built only when the check fails, so front() is not called on an empty vector.
    EXPECT_TRUE(missing.empty()) << missing.front();
}
