/*
 * Checks the mastering settings section and the classes around it: registration, text round trips,
 * copying, stripping for a platform, SKU filtering, reflection and the reading of older stored
 * versions. Most tests fill objects by hand or through Fill, send them through SaveToText and
 * LoadFromText or one of their own methods, and then look at the public members. Filter texts,
 * SetSkuId and the title lookup read the section found in the global qGlApplicationSettings, so
 * those tests call Install, and TearDown removes it again. Type ids, labels, minor versions and
 * stored text are spelled out here, so a change to the stored format or the registration has to be
 * matched in the tables below.
 */
#include "app/Application.h"
#include "app/Engine.h"
#include "app/SettingsTestSupport.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/CollectionMetaClass.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaMethod.h"
#include "meta/MetaTestSupport.h"
#include "resources/MasteringSettings.h"
#include "resources/ResourceApplicationSettingsSection.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class MasteringTest : public ::testing::Test
{
protected:
    // Lookups by type id need the meta system running. Once for the suite is enough, as no test
    // here stops it.
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    // GoogleTest runs this after a failed ASSERT too, so a section installed by a test that
    // stopped early does not reach the next one.
    void TearDown() override { qGlApplicationSettings.DeleteAllSections(); }

    // A section in the process's settings, which the filter texts and SetSkuId read.
    qCMasteringApplicationSettingsSection* Install()
    {
        // The settings take over the pointer and TearDown has it deleted, so it must come from new
        // and a test must not delete it.
        auto* section = new qCMasteringApplicationSettingsSection();
        qGlApplicationSettings.AddSection(qCMasteringApplicationSettingsSection::kTypeId, section);
        return section;
    }
};

std::string ProductsText(const qCSkuFiltering& f)
{
    // A fresh string for each call keeps text of an earlier call out of the result, and the
    // std::string returned makes EXPECT_EQ compare characters, not addresses.
    qCTString<qChar> out;
    f.GetProductsText(out);
    return out.CStr();
}

// A section with something in every member.
void Fill(qCMasteringApplicationSettingsSection& s)
{
    s.m_sName = "Mastering"_qs;
    s.AppendProduct() = "Tiklins"_qs;
    s.AppendProduct() = "Demo"_qs;
    s.AppendSkuGroup();
    // Index 0 is the group just appended only while the section had no groups before, so Fill
    // expects a new section.
    s.m_vSkuGroups[0].m_sProduct = "Tiklins"_qs;
    s.m_vSkuGroups[0].m_ePlatform = qSPlatform::Linux;
    // The section keeps ownership of the SKU; the pointer is only for filling it in. The same
    // holds for the define below.
    qCSku* sku = s.CreateSku();
    sku->m_sSkuId = "Tiklins_Linux"_qs;
    sku->m_oMasteringOptions.m_bFlag12 = true;
    qCMasteringDefine* define = s.CreateMasteringDefine();
    define->m_sDefine = "DEMO"_qs;
    define->m_oSkuFiltering.m_bProductFiltering = true;
    // The section's lists delete what they hold, so both actions are made with new and left alone
    // after they are appended.
    auto* copy = new qCCopyFilesMasteringAction();
    copy->AppendFileToCopy().m_sFileName = "a.txt"_qs;
    s.AppendObjectA(copy);
    auto* del = new qCDeleteFilesMasteringAction();
    // An empty name goes first: a loader that skipped empty strings would change the count and
    // shift "b" to index 0.
    del->m_vFilesToDelete.Append(""_qs);
    del->m_vFilesToDelete.Append("b"_qs);
    s.AppendObjectB(del);
    s.m_sApplicationName = "Tiklins"_qs;
    s.m_bMasterFlagA = true;
    s.m_sMasterStringA = "MA"_qs;
    s.m_uMasterValue = 7;
    s.m_sMasterStringF = "MF"_qs;
    // Each platform array gets its own text at one index, so an exchanged array or a shifted index
    // shows up when two saved texts or single members are compared.
    s.m_asPs4StringsA[1] = "P4A"_qs;
    s.m_asPs4StringsB[2] = "P4B"_qs;
    s.m_asPs4StringsC[3] = "P4C"_qs;
    s.m_asPs5StringsA[0] = "P5A"_qs;
    s.m_asPs5StringsB[3] = "P5B"_qs;
    s.m_sXOneStringA = "XA"_qs;
    s.m_sXOneStringB = "XB"_qs;
    s.m_sWinStoreString = "WS"_qs;
    s.m_sLocalStringA = "LA"_qs;
    s.m_sLocalStringD = "LD"_qs;
    // Both values start at 4 in a new section, so 9 and -3 prove that they were really stored, and
    // the negative one that the sign survives the text.
    s.m_iValueA = 9;
    s.m_iValueB = -3;
}
} // namespace

// Stored text names a class by its type id and version, as OlderSection shows, so an id that moves
// or a minor version that changes unnoticed affects the reading of settings saved earlier.
TEST_F(MasteringTest, ClassesAreRegistered)
{
    struct Case
    {
        u32 typeId;
        const char* name;
        const char* label;
        u32 minor;
    };
    // Names and labels are compared character by character: the spaces around " Sku " and " Local
    // Mastering " belong to the labels.
    const Case cases[] = {
        {0x131AB496u, "qCMasteringApplicationSettingsSection", "Mastering", 18},
        {0x001DA09Du, "qCResourceApplicationSettingsSection", "Resources", 0},
        {0x130C1029u, "qCSkuGroup", "SKU group", 1},
        {154u, "qCSku", " Sku ", 1},
        {0x132E01CBu, "qCSkuFiltering", "Sku filtering for Mastering", 3},
        {0x130C1CE3u, "qCMasteringOptions", "Mastering options", 6},
        {0x1324E528u, "qIMasteringAction", "Action Performed During Mastering", 0},
        {0x13250B0Bu, "qCCopyFilesMasteringAction", "Copying Action", 0},
        {0x132D0251u, "qCDeleteFilesMasteringAction", "Deletion Action", 0},
        {0x1351A13Au, "qCCopyFileMasteringActionItem", "File or Folder to be copied", 0},
        {0x1435D734u, "qCMasteringDefine", "Mastering define", 0},
        {0x15331AAAu, "qCLocalMasteringOption", " Local Mastering ", 0},
        {0x13110585u, "qCCurrentSku", "Running SKU Information", 0},
    };
    for (const Case& c : cases)
    {
        // The cast leaves a null pointer null, so the next check still catches an unknown id. It
        // does not test that the class found is a qCMetaClass; the table must list only ids for
        // which that is true.
        auto* meta = static_cast<qCMetaClass*>(FindMetaClassById(c.typeId));
        ASSERT_NE(meta, nullptr) << c.name;
        EXPECT_STREQ(meta->GetName().CStr(), c.name);
        EXPECT_STREQ(meta->GetLabel().CStr(), c.label);
        EXPECT_EQ(meta->GetVersion().m_u16Minor, c.minor) << c.name;
    }
}

// Saves a full section next to a second one, loads the text into empty settings and saves again.
// The loader has to find each section's class from the text alone.
TEST_F(MasteringTest, SectionRoundTripsThroughTheSettingsFile)
{
    qCApplicationSettings settings;
    auto* section = new qCMasteringApplicationSettingsSection();
    Fill(*section);
    settings.AddSection(qCMasteringApplicationSettingsSection::kTypeId, section);
    settings.AddSection(qCResourceApplicationSettingsSection::kTypeId, new qCResourceApplicationSettingsSection());
    const std::string text = SaveToText(settings);
    ASSERT_FALSE(text.empty());
    qCApplicationSettings back;
    ASSERT_TRUE(LoadFromText(text, back)) << text;
    // Equal texts cover all stored members at once. A member that is never written would leave the
    // texts equal as well, which is why single values are checked afterwards.
    EXPECT_EQ(SaveToText(back), text);
    auto* read = back.FindSection<qCMasteringApplicationSettingsSection>();
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->m_vpObjectsA.GetCount(), 1u);
    // The list holds pointers to a base type, so the cast succeeds only if the loader built the
    // concrete class named in the text.
    auto* copy = dynamic_cast<qCCopyFilesMasteringAction*>(read->m_vpObjectsA[0]);
    ASSERT_NE(copy, nullptr);
    qCTString<qChar> label;
    copy->m_vFilesToCopy[0].GetClassLabel(label);
    // The label is file name, arrow, output path. Fill sets no output path, so the text ends right
    // after the arrow.
    EXPECT_STREQ(label.CStr(), "a.txt -> ");
    EXPECT_EQ(read->m_iValueB, -3);
    EXPECT_NE(back.FindSection(qCResourceApplicationSettingsSection::kTypeId), nullptr);
    // These two settings are local and TearDown empties only the global ones, so their sections
    // are deleted by hand. The pointers section, copy and read are dead from here on.
    settings.DeleteAllSections();
    back.DeleteAllSections();

    // A new section keeps its defaults through a round trip.
    qCMasteringApplicationSettingsSection fresh;
    qCMasteringApplicationSettingsSection freshBack;
    ASSERT_TRUE(LoadFromText(SaveToText(fresh), freshBack));
    EXPECT_EQ(freshBack.m_iValueA, 4);
    EXPECT_EQ(freshBack.m_iValueB, 4);
    // The counts are unsigned, so a sum of 0 means that both lists are empty.
    EXPECT_EQ(freshBack.m_vpSkus.GetCount() + freshBack.m_vSkuGroups.GetCount(), 0u);
}

// The lists hold owned raw pointers. If the copy shared them, the destructors of a and b would
// both delete the same objects at the end of the test, so the copy needs objects of its own with
// equal contents.
TEST_F(MasteringTest, CopyDuplicatesTheOwnedObjects)
{
    qCMasteringApplicationSettingsSection a;
    Fill(a);
    qCMasteringApplicationSettingsSection b(a);
    ASSERT_EQ(b.m_vpSkus.GetCount(), 1u);
    EXPECT_NE(b.m_vpSkus[0], a.m_vpSkus[0]);
    EXPECT_NE(b.m_vpObjectsA[0], a.m_vpObjectsA[0]);
    EXPECT_STREQ(b.m_vpSkus[0]->m_sSkuId.CStr(), "Tiklins_Linux");
    EXPECT_TRUE(b.m_vpSkus[0]->m_oMasteringOptions.m_bFlag12);
    EXPECT_STREQ(b.m_vpMasteringDefines[0]->m_sDefine.CStr(), "DEMO");
    EXPECT_STREQ(b.m_asPs5StringsB[3].CStr(), "P5B");
    // The saved text does not depend on where the objects live, so the two texts match although
    // the pointers differ.
    EXPECT_EQ(SaveToText(b), SaveToText(a));
}

// ResetToDefault with a platform empties the lists, the master members and the local strings,
// keeps both names and value A, and leaves platform strings only for the platform passed. Linux
// has none among those checked, so with it they are all empty.
TEST_F(MasteringTest, StripForPlatform)
{
    for (u32 platform : {u32(qSPlatform::PS5), u32(qSPlatform::PS4), u32(qSPlatform::XOne), u32(qSPlatform::WinStore),
                         u32(qSPlatform::Linux)})
    {
        qCMasteringApplicationSettingsSection s;
        Fill(s);
        // Through the base reference the call uses the interface's signature and reaches the
        // section's version by virtual dispatch.
        qIApplicationSettingsSection& base = s;
        base.ResetToDefault(platform);
        EXPECT_EQ(s.m_vpSkus.GetCount() + s.m_vpMasteringDefines.GetCount() + s.m_vpObjectsA.GetCount() +
                      s.m_vpObjectsB.GetCount() + s.m_vsProducts.GetCount() + s.m_vSkuGroups.GetCount(),
                  0u);
        EXPECT_FALSE(s.m_bMasterFlagA);
        EXPECT_EQ(s.m_uMasterValue, 0u);
        EXPECT_TRUE(s.m_sMasterStringA.IsEmpty() && s.m_sMasterStringF.IsEmpty());
        EXPECT_TRUE(s.m_sLocalStringA.IsEmpty() && s.m_sLocalStringD.IsEmpty());
        EXPECT_STREQ(s.m_sApplicationName.CStr(), "Tiklins");
        EXPECT_EQ(s.m_iValueA, 9);
        EXPECT_STREQ(s.m_sName.CStr(), "Mastering");
        const bool ps4 = platform == qSPlatform::PS4, ps5 = platform == qSPlatform::PS5;
        // Emptiness is compared with "not this platform", so one line tests both directions: with
        // PS4 the string must survive, with the other four platforms it must be gone.
        EXPECT_EQ(s.m_asPs4StringsA[1].IsEmpty(), !ps4) << platform;
        EXPECT_EQ(s.m_asPs4StringsB[2].IsEmpty(), !ps4) << platform;
        EXPECT_EQ(s.m_asPs4StringsC[3].IsEmpty(), !ps4) << platform;
        EXPECT_EQ(s.m_asPs5StringsA[0].IsEmpty(), !ps5) << platform;
        EXPECT_EQ(s.m_asPs5StringsB[3].IsEmpty(), !ps5) << platform;
        EXPECT_EQ(s.m_sXOneStringB.IsEmpty(), platform != qSPlatform::XOne) << platform;
        EXPECT_EQ(s.m_sWinStoreString.IsEmpty(), platform != qSPlatform::WinStore) << platform;
    }
}

TEST_F(MasteringTest, ApplicationNameCleaning)
{
    // In these cases ASCII letters and digits stay and spaces and punctuation go. An accented
    // Latin letter becomes its base letter, so "Café Ño" gives "CafeNo". A valid character without
    // such a base, the emoji or the Omega, is skipped and reading goes on, while the byte FF is
    // not valid UTF-8 and ends the name: "Ab" is kept and "cd" is lost.
    const struct
    {
        // The emoji case is written as two literals because a \x escape takes in every hex digit
        // that follows: joined, the "c" would become part of the last byte's escape.
        const char* in;
        const char* out;
    } cases[] = {
        {"Tiklins: The Game - 2", "TiklinsTheGame2"},
        {"Caf\xC3\xA9 \xC3\x91o", "CafeNo"},
        {" -_.,!?", ""},
        {"Ab\xF0\x9F\x98\x80" "c", "Abc"},
        {"Ab\xFF" "cd", "Ab"},
        {"\xCE\xA9mega", "mega"},
    };
    for (const auto& c : cases)
    {
        qCMasteringApplicationSettingsSection s;
        s.SetApplicationName(qCTStringRef<qChar>(c.in));
        EXPECT_STREQ(s.m_sApplicationName.CStr(), c.out) << c.in;
    }
}

// The steps build on each other, since the filter and the section keep their state from one check
// to the next; moving a line changes what the later ones see.
TEST_F(MasteringTest, ProductsTextAndLabel)
{
    qCSkuFiltering f;
    EXPECT_EQ(ProductsText(f), "All products");
    // Switching the filter on is not enough: without a section, or with an empty product list,
    // there is nothing to choose from and the text stays "All products".
    f.m_bProductFiltering = true;
    EXPECT_EQ(ProductsText(f), "All products"); // no section
    qCMasteringApplicationSettingsSection* s = Install();
    EXPECT_EQ(ProductsText(f), "All products"); // empty product list
    s->AppendProduct() = "Alpha"_qs;
    s->AppendProduct() = "Beta"_qs;
    // Two products are listed now and no flag is set, so the filter lets none through.
    EXPECT_EQ(ProductsText(f), "No products");
    f.m_abProductsAllowed[1] = true;
    // Flag i belongs to product i of the section's list: index 1 is "Beta", the second one
    // appended.
    EXPECT_EQ(ProductsText(f), "Beta");
    f.m_abProductsAllowed[0] = true;
    EXPECT_EQ(ProductsText(f), "All products");
    // This brings the list to 42 products, more than the filter's 32 flags. Products 2 to 31 are
    // not allowed and 32 to 41 have no flag, so the text names the two allowed ones, joined by " &
    // ", instead of "All products".
    for (u32 i = 0; i < 40; ++i)
        s->AppendProduct() = "P"_qs;
    EXPECT_EQ(ProductsText(f), "Alpha & Beta");
    qCTString<qChar> label;
    // A new filter has product filtering off, so the 42 products installed above do not matter for
    // its label.
    qCSkuFiltering().GetClassLabel(label);
    EXPECT_STREQ(label.CStr(), "All platforms - All products");
}

TEST_F(MasteringTest, LocalOptionSetSkuId)
{
    qCLocalMasteringOption local;
    EXPECT_EQ(local.m_oMasteringOptions.m_oSkuGroup.m_ePlatform, qSPlatform::Win32);
    // The flag is a marker: it is off in default options, so it shows whether SetSkuId replaced
    // the options or left them alone.
    local.m_oMasteringOptions.m_bFlag16 = true;
    local.SetSkuId("X"_qs); // no section: options kept
    EXPECT_STREQ(local.GetSkuId().CStr(), "X");
    EXPECT_TRUE(local.m_oMasteringOptions.m_bFlag16);

    qCMasteringApplicationSettingsSection* s = Install();
    local.SetSkuId("none"_qs); // no match, no group: default options, default group
    EXPECT_FALSE(local.m_oMasteringOptions.m_bFlag16);
    // A group from AppendSkuGroup starts with Win32, and so does a new local option. kNone
    // therefore shows that the group was replaced by a default one, because the section has no
    // group to offer.
    EXPECT_EQ(local.m_oMasteringOptions.m_oSkuGroup.m_ePlatform, qSPlatform::kNone);

    s->AppendSkuGroup();
    s->m_vSkuGroups[0].m_sProduct = "First"_qs;
    for (u32 i = 0; i < 3; ++i)
    {
        qCSku* sku = s->CreateSku();
        // Ids and option strings are "Same" with 0, "Same" with 1 and "same" with 2. The lookup
        // below must give "1": the first match winning would give "0", and ignoring case while
        // taking the last would give "2".
        sku->m_sSkuId = i < 2 ? "Same"_qs : "same"_qs;
        sku->m_oMasteringOptions.m_sOptionString = qCTString<qChar>::FromFormat("%u", i);
    }
    local.SetSkuId("Same"_qs);
    EXPECT_STREQ(local.m_oMasteringOptions.m_sOptionString.CStr(), "1");
    // An id without a matching SKU is still stored. The options fall back to their defaults, but
    // the group is now a copy of the section's first one, with product "First" and platform Win32.
    local.SetSkuId("Other"_qs);
    EXPECT_STREQ(local.GetSkuId().CStr(), "Other");
    EXPECT_TRUE(local.m_oMasteringOptions.m_sOptionString.IsEmpty());
    EXPECT_STREQ(local.m_oMasteringOptions.m_oSkuGroup.m_sProduct.CStr(), "First");
    EXPECT_EQ(local.m_oMasteringOptions.m_oSkuGroup.m_ePlatform, qSPlatform::Win32);
}

TEST_F(MasteringTest, OptionsAndConfigRoundTrip)
{
    qCMasteringOptions options;
    const std::string text = SaveToText(options);
    // The flag set B is stored twice.
    std::string scratch = text;
    // ReplaceAllOf changes the string it works on, hence the copy. Only the returned count
    // matters: the header of an array of three must occur two times, and dropping one of the two
    // would break the stored layout.
    EXPECT_EQ(ReplaceAllOf(scratch, "Array.Length=3", "x"), 2) << text;
    qCMasteringConfig config(options);
    config.m_asConfigStrings[3] = "three"_qs;
    config.m_asConfigStrings[7] = "seven"_qs;
    config.m_oOptions.m_oSkuGroup.m_ePlatform = qSPlatform::Ios;
    qCMasteringConfig back;
    ASSERT_TRUE(LoadFromText(SaveToText(config), back));
    // The string at index 3 is not carried by the text while the one at index 7 is. The comparison
    // at the end still holds, because neither save contains index 3, and it also covers the
    // platform set to Ios.
    EXPECT_TRUE(back.m_asConfigStrings[3].IsEmpty());
    EXPECT_STREQ(back.m_asConfigStrings[7].CStr(), "seven");
    EXPECT_EQ(SaveToText(back), SaveToText(config));
}

TEST_F(MasteringTest, ActionsKeepTheirDataAndPerformDoesNothing)
{
    qCDeleteFilesMasteringAction del;
    del.m_vFoldersToDelete.Append("F"_qs);
    del.m_vFilesToDelete.Append(""_qs);
    del.m_vFilesToDelete.Append("x"_qs);
    del.m_oConfig.m_asConfigStrings[0] = "cfg"_qs;
    del.m_sExtra = "extra"_qs;
    const std::string text = SaveToText(del);
    // The text is taken before the call and compared after it, so a change Perform made to any
    // stored member would show.
    del.Perform();
    EXPECT_EQ(SaveToText(del), text);
    qCDeleteFilesMasteringAction back;
    ASSERT_TRUE(LoadFromText(text, back));
    ASSERT_EQ(back.m_vFilesToDelete.GetCount(), 2u);
    EXPECT_TRUE(back.m_vFilesToDelete[0].IsEmpty());
    EXPECT_STREQ(back.m_vFilesToDelete[1].CStr(), "x");
    // The config strings and m_sExtra were set on del but do not come back: they are working data
    // of the action and not part of its stored form.
    EXPECT_TRUE(back.m_oConfig.m_asConfigStrings[0].IsEmpty());
    EXPECT_TRUE(back.m_sExtra.IsEmpty());

    qCCopyFileMasteringActionItem item;
    item.m_sFileName = "in"_qs;
    item.m_sOutputPath = "in"_qs;
    qCTString<qChar> label;
    item.GetClassLabel(label);
    // When the output path equals the file name the label is the name alone; the arrow appears
    // once they differ.
    EXPECT_STREQ(label.CStr(), "in");
    item.m_sOutputPath = "out"_qs;
    item.GetClassLabel(label);
    EXPECT_STREQ(label.CStr(), "in -> out");

    qCCopyFilesMasteringAction copy;
    copy.AppendFolderToCopy();
    copy.RemoveFolderToCopy(0);
    // Removing the last folder also gives back the list's storage, so the capacity is checked and
    // not just the count.
    EXPECT_EQ(copy.m_vFoldersToCopy.GetCapacity(), 0u);
}

TEST_F(MasteringTest, ReflectedMembersReachTheirData)
{
    // The filter's indexed flags: one element per index below the count, nothing beyond it.
    struct Flags
    {
        u32 id;
        u32 count;
        // Reads the same flag through plain C++, so a value written through the meta field is
        // checked independently of reflection.
        bool (qCSkuFiltering::*get)(u32) const;
    };
    const Flags flags[] = {
        {0x132E03ADu, 12, &qCSkuFiltering::GetPlatformsAllowed},
        {0x132E03C7u, 32, &qCSkuFiltering::GetProductsAllowed},
        {0x132E03FCu, 4, &qCSkuFiltering::GetWinDistribAllowed},
        {0x132E040Bu, 3, &qCSkuFiltering::GetMacDistribAllowed},
        {0x132E041Au, 4, &qCSkuFiltering::GetPs4DistribAllowed},
        {0x15722D35u, 4, &qCSkuFiltering::GetPs5DistribAllowed},
        {0x15CFBE14u, 2, &qCSkuFiltering::GetXOneCookingOptionAllowed},
    };
    const qIMetaClass* filterMeta = qCSkuFiltering::GetStaticMetaClass();
    qCVariant on;
    on.Assign(true);
    for (const Flags& f : flags)
    {
        // A new filter for each field starts with its flags off, so the flag read back can only
        // come from the write below.
        qCSkuFiltering filter;
        const qIMetaField* field = FindMetaField(filterMeta, f.id);
        ASSERT_NE(field, nullptr) << std::hex << f.id;
        EXPECT_TRUE(field->IsArray());
        EXPECT_EQ(field->GetArraySize(&filter), f.count);
        // Writes the last valid index and then expects index 0 to be still false, which shows that
        // a single element was set. This works because the smallest count in the table is 2; an
        // entry with count 1 would fail.
        ASSERT_TRUE(field->SetValue(&filter, on, f.count - 1)) << std::hex << f.id;
        EXPECT_TRUE((filter.*f.get)(f.count - 1));
        EXPECT_FALSE((filter.*f.get)(0));
        qCVariant read;
        ASSERT_TRUE(field->GetValue(&filter, read, f.count - 1));
        EXPECT_TRUE(*read.GetValueAs<bool>());
        // Valid indices end at count - 1, so count itself must be refused. An indexed flag field
        // also refuses to hand out the array as one value.
        EXPECT_FALSE(field->SetValue(&filter, on, f.count));
        EXPECT_FALSE(field->GetValue(&filter, read, kMetaWholeValue));
    }

    // The actions' lists, whole lists through their properties.
    qCDeleteFilesMasteringAction del;
    qCTVector<qCTString<qChar>> names;
    names.Append("a"_qs);
    names.Append("b"_qs);
    qCVariant value;
    value.Assign(names);
    // This list is set by its display name and the folder list below by its id, so both kinds of
    // lookup are used. The folder list must stay empty in between, or the two properties would
    // share a target.
    ASSERT_TRUE(SetMetaPropertyValueByName(&del, del.GetMetaClass(), "Files to delete"_qs, value));
    ASSERT_EQ(del.m_vFilesToDelete.GetCount(), 2u);
    EXPECT_STREQ(del.m_vFilesToDelete[1].CStr(), "b");
    EXPECT_TRUE(del.m_vFoldersToDelete.IsEmpty());
    ASSERT_TRUE(SetMetaPropertyValue(&del, del.GetMetaClass(), 0x132CFE84u, value));
    EXPECT_EQ(del.m_vFoldersToDelete.GetCount(), 2u);

    qCCopyFilesMasteringAction copy;
    qCTVector<qCCopyFileMasteringActionItem> items;
    items.AppendDefault()->m_sFileName = "in"_qs;
    value.Assign(items);
    ASSERT_TRUE(SetMetaPropertyValue(&copy, copy.GetMetaClass(), 0x132CF1F4u, value));
    ASSERT_EQ(copy.m_vFilesToCopy.GetCount(), 1u);
    EXPECT_STREQ(copy.m_vFilesToCopy[0].m_sFileName.CStr(), "in");
    qCVariant folders;
    ASSERT_TRUE(GetMetaPropertyValueByName(&copy, copy.GetMetaClass(), "Folder to copy"_qs, folders));
    // GetValueAs is asked for the exact vector type; the check must come before the count is read
    // through the pointer.
    ASSERT_NE(folders.GetValueAs<qCTVector<qCCopyFileMasteringActionItem>>(), nullptr);
    EXPECT_EQ(folders.GetValueAs<qCTVector<qCCopyFileMasteringActionItem>>()->GetCount(), 0u);
    // MakeMetaArguments packs its values into a list of variants; taking the first is a short way
    // to get one variant that holds a string.
    ASSERT_TRUE(SetMetaPropertyValueByName(&copy.m_vFilesToCopy[0], copy.m_vFilesToCopy[0].GetMetaClass(),
                                           "Output"_qs, MakeMetaArguments(qCTString<qChar>("out"_qs))[0]));
    EXPECT_STREQ(copy.m_vFilesToCopy[0].m_sOutputPath.CStr(), "out");

    // The two reflected calls, both tool actions.
    for (const qIMetaMethod* method : {FindMetaMethod(qCSku().GetMetaClass(), 162u),
                                       FindMetaMethod(FindMetaClassById(qCCurrentSku::kTypeId), 0x131A587Bu)})
    {
        ASSERT_NE(method, nullptr);
        EXPECT_TRUE(method->HasFlags(kMetaMethodFlag_ToolAction));
    }
    qCSku sku;
    sku.m_sSkuId = "X"_qs;
    // Method 162 takes no arguments and resets the SKU, which is seen from the id going from "X"
    // to empty.
    ASSERT_TRUE(InvokeMetaMethod(&sku, sku.GetMetaClass(), 162u, qCVariantVector()));
    EXPECT_TRUE(sku.m_sSkuId.IsEmpty());
    qCCurrentSku running;
    // The same class is asked once by method id and once by method name; only the success of the
    // calls is checked.
    EXPECT_TRUE(InvokeMetaMethod(&running, FindMetaClassById(qCCurrentSku::kTypeId), 0x131A587Bu, qCVariantVector()));
    EXPECT_TRUE(InvokeMetaMethodByName(&running, FindMetaClassById(qCCurrentSku::kTypeId),
                                       "LaunchGameWithSimulatedSku"_qs, qCVariantVector()));
}

namespace
{
// A stored section of minor version `minor` whose body after the base members is `body`.
std::string OlderSection(const char* minor, const std::string& body)
{
    // The caller passes the whole version, not just its second part: "1.12" gives
    // "[320517270](1.12)". 320517270 is the section's type id 0x131AB496 in decimal, so the header
    // must change if the id does. The two base members come before the body, which is why each
    // test can expect the name "M".
    return std::string("//QPROJECT qCTextSaver\n//V1.15\n//FLAGS=0\n*Classes=3\n"
                       "*Class0=qIApplicationSettingsSection[1941778](1.0)<[1941868]\n"
                       "*Class1=qISerializable[1941868](1.0)\n"
                       "*Class2=qCMasteringApplicationSettingsSection[320517270](") +
           minor + ")<[1941778]\n*Objects=0\nObject=C2\n{\nm_poSettings=NULL\ns|m_sName=M\n" + body + "}\n";
}

// In reading order: no groups, one product "Alpha", then the two empty object lists. From version
// 11 on a SKU list stands between groups and products, so those versions cannot use this constant.
const char* const kLists = "u|Vector.Length=0\nu|Vector.Length=1\ns|Vector[0]=Alpha\nu|Vector.Length=0\n"
                           "u|Vector.Length=0\n";
// In order: flag A, strings A to C, the value 5, flag B, strings D to F. All keys read "(null)",
// so only the position tells which member a line belongs to, and swapping two lines of one type
// would load without an error into the wrong members.
const char* const kMasters = "b|(null)=1\ns|(null)=A\ns|(null)=B\ns|(null)=C\nu|(null)=5\nb|(null)=1\n"
                             "s|(null)=D\ns|(null)=E\ns|(null)=F\n";

// One stored array of four strings with only the first filled, so a test needs to look at index 0
// alone.
std::string Strings4(const char* first)
{
    return std::string("// typeof(_qCArray)\nu|Array.Length=4\ns|Array[0]=") + first +
           "\ns|Array[1]=\ns|Array[2]=\ns|Array[3]=\n";
}
} // namespace

TEST_F(MasteringTest, OlderVersionsRead)
{
    // Version 0: base members, groups, products and the two object lists only.
    qCMasteringApplicationSettingsSection v0;
    // Set before loading: version 0 stores no such string, so the read must leave the old content
    // alone and not clear it.
    v0.m_sXOneStringA = "keep"_qs;
    ASSERT_TRUE(LoadFromText(OlderSection("1.0", kLists), v0));
    EXPECT_STREQ(v0.m_sName.CStr(), "M");
    ASSERT_EQ(v0.m_vsProducts.GetCount(), 1u);
    EXPECT_STREQ(v0.m_vsProducts[0].CStr(), "Alpha");
    EXPECT_STREQ(v0.m_sXOneStringA.CStr(), "keep");
    EXPECT_EQ(v0.m_iValueA, 4);

    // Version 3: the obsolete bool, the master members, then two four-string arrays, the second dropped.
    qCMasteringApplicationSettingsSection v3;
    ASSERT_TRUE(LoadFromText(
        OlderSection("1.3", std::string(kLists) + "b|(null)=1\n" + kMasters + Strings4("P4") + Strings4("dropped")),
        v3));
    // Both master flags are 1 in the text and come after the obsolete bool. If that bool were not
    // read past, the lines after it would no longer fit the members.
    EXPECT_TRUE(v3.m_bMasterFlagA && v3.m_bMasterFlagB);
    EXPECT_EQ(v3.m_uMasterValue, 5u);
    EXPECT_STREQ(v3.m_sMasterStringF.CStr(), "F");
    EXPECT_STREQ(v3.m_asPs4StringsA[0].CStr(), "P4");
    // The dropped array must be read past without landing in one of the PS4 arrays that later
    // versions added.
    EXPECT_TRUE(v3.m_asPs4StringsB[0].IsEmpty() && v3.m_asPs4StringsC[0].IsEmpty());

    // Version 12: SKUs follow the groups; after the WinStore string one more string is dropped.
    const std::string v12Body = std::string("u|Vector.Length=0\nu|Vector.Length=0\n") +
                                "u|Vector.Length=1\ns|Vector[0]=Alpha\nu|Vector.Length=0\nu|Vector.Length=0\n" +
                                kMasters + Strings4("P4") + "s|(null)=XA\ns|(null)=XB\n" + Strings4("P4C") +
                                "i|(null)=7\nu|Vector.Length=0\ns|(null)=LB\ns|(null)=LA\ns|(null)=WS\n"
                                "s|(null)=dropped\n";
    qCMasteringApplicationSettingsSection v12;
    ASSERT_TRUE(LoadFromText(OlderSection("1.12", v12Body), v12));
    EXPECT_STREQ(v12.m_sWinStoreString.CStr(), "WS");
    // The text stores LB before LA, so reading the two in alphabetical order would exchange them.
    EXPECT_STREQ(v12.m_sLocalStringA.CStr(), "LA");
    EXPECT_STREQ(v12.m_sLocalStringB.CStr(), "LB");
    EXPECT_STREQ(v12.m_asPs4StringsC[0].CStr(), "P4C");
    EXPECT_EQ(v12.m_iValueA, 7);
    // Value B and the application name were added in versions 15 and 18, so here they keep their
    // defaults.
    EXPECT_EQ(v12.m_iValueB, 4);
    EXPECT_TRUE(v12.m_sApplicationName.IsEmpty());

    // Truncated data fails cleanly.
    qCMasteringApplicationSettingsSection cut;
    CLogCapture log;
    // Half of the body ends among the stored members. The load must report failure, and the partly
    // read section must still be fit for destruction when the test ends.
    EXPECT_FALSE(LoadFromText(OlderSection("1.12", v12Body.substr(0, v12Body.size() / 2)), cut));
}

// The section deletes what its lists hold: an object stored in two of them must not be owned twice.
TEST_F(MasteringTest, AnObjectStoredInTwoListsFailsTheRead)
{
    qCApplicationSettings settings;
    auto* section = new qCMasteringApplicationSettingsSection();
    auto* shared = new qCMasteringDefine();
    section->AppendObjectA(shared);
    section->AppendObjectB(shared);
    settings.AddSection(qCMasteringApplicationSettingsSection::kTypeId, section);
    const std::string text = SaveToText(settings);
    // The writing side has the same double ownership, so list B lets go of its pointer first and
    // only list A deletes the define. The save has to happen before this, while both lists still
    // hold it.
    section->m_vpObjectsB.Clear();
    settings.DeleteAllSections();
    ASSERT_FALSE(text.empty());

    qCApplicationSettings back;
    CLogCapture log;
    EXPECT_FALSE(LoadFromText(text, back)) << text;
    // After the failed read the settings may hold a partly read section; deleting it must free
    // each object once.
    back.DeleteAllSections();
}

namespace
{
// Stands for the game: only its name is asked for.
struct STestGame
{
    const char* m_pName = "qTestGame";
};

const char* TestGameName(const qIGame* game)
{
    // Undoes the cast made in the test. It is valid only because the pointer really refers to an
    // STestGame.
    return reinterpret_cast<const STestGame*>(game)->m_pName;
}
} // namespace

TEST_F(MasteringTest, ApplicationTitleComesFromTheSection)
{
    STestGame testGame;
    // The object is no qIGame, so nothing may call a method on it. The title lookup gets by
    // because it asks for the name through the call table set below.
    auto* game = reinterpret_cast<qIGame*>(&testGame);
    qSEngineGameCalls calls;
    calls.m_pGetName = &TestGameName;
    SetEngineGameCalls(&calls);
    // The title starts with a text of its own, so a failed lookup can be seen to leave it
    // unchanged.
    qCTString<qChar> title("stays"_qs);
    EXPECT_FALSE(qCEngineApplication::GetTitleFromSettings(game, title)); // no section
    EXPECT_EQ(title, "stays"_qs);
    qCMasteringApplicationSettingsSection* section = Install();
    EXPECT_FALSE(qCEngineApplication::GetTitleFromSettings(nullptr, title)); // no game
    ASSERT_TRUE(qCEngineApplication::GetTitleFromSettings(game, title));
    // The installed section has no application name yet, so the title falls back to the game's own
    // name.
    EXPECT_EQ(title, "qTestGame"_qs);
    section->SetApplicationName("Tiklins Demo"_qs);
    ASSERT_TRUE(qCEngineApplication::GetTitleFromSettings(game, title));
    // SetApplicationName has already removed the space, so the cleaned name is what the title
    // shows.
    EXPECT_EQ(title, "TiklinsDemo"_qs);
    // The table lives on this test's stack, so the engine must forget it before the function
    // returns.
    SetEngineGameCalls(nullptr);
}

TEST_F(MasteringTest, ListEditing)
{
    qCMasteringApplicationSettingsSection s;
    s.AppendSkuGroup();
    EXPECT_EQ(s.m_vSkuGroups[0].m_ePlatform, qSPlatform::Win32);
    s.CreateSku();
    s.CreateSku()->m_sSkuId = "B"_qs;
    // Removes the unnamed SKU; "B" moves down from index 1 to 0, so indices taken before a removal
    // are no longer valid.
    s.RemoveSku(0);
    ASSERT_EQ(s.m_vpSkus.GetCount(), 1u);
    EXPECT_STREQ(s.m_vpSkus[0]->m_sSkuId.CStr(), "B");
    s.RemoveSku(5); // past the end: nothing
    s.RemoveSku(0);
    EXPECT_EQ(s.m_vpSkus.GetCapacity(), 0u);
    qCTVector<qCSku*> replacement;
    replacement.Append(new qCSku());
    // The test does not delete the SKU it made, so after this call the section is its owner.
    s.SetSkus(replacement);
    EXPECT_EQ(s.m_vpSkus.GetCount(), 1u);
    s.AppendProduct() = "A"_qs;
    s.RemoveProduct(0);
    EXPECT_EQ(s.m_vsProducts.GetCount(), 0u);
}

TEST_F(MasteringTest, SettersReachTheirMembers)
{
    qCMasteringApplicationSettingsSection s;
    s.SetMasterFlagA(true);
    s.SetMasterValue(7);
    s.SetMasterFlagB(true);
    EXPECT_TRUE(s.m_bMasterFlagA && s.m_bMasterFlagB);
    EXPECT_EQ(s.m_uMasterValue, 7u);
    // Pairs each setter with the member it must write. All members start empty, so the first
    // setter wired to another member leaves its own one empty and fails its check.
    const struct
    {
        void (qCMasteringApplicationSettingsSection::*set)(const qCTStringRef<qChar>&);
        qCTString<qChar> qCMasteringApplicationSettingsSection::*member;
    } strings[] = {
        {&qCMasteringApplicationSettingsSection::SetMasterStringA, &qCMasteringApplicationSettingsSection::m_sMasterStringA},
        {&qCMasteringApplicationSettingsSection::SetMasterStringB, &qCMasteringApplicationSettingsSection::m_sMasterStringB},
        {&qCMasteringApplicationSettingsSection::SetMasterStringC, &qCMasteringApplicationSettingsSection::m_sMasterStringC},
        {&qCMasteringApplicationSettingsSection::SetMasterStringD, &qCMasteringApplicationSettingsSection::m_sMasterStringD},
        {&qCMasteringApplicationSettingsSection::SetMasterStringE, &qCMasteringApplicationSettingsSection::m_sMasterStringE},
        {&qCMasteringApplicationSettingsSection::SetMasterStringF, &qCMasteringApplicationSettingsSection::m_sMasterStringF},
        {&qCMasteringApplicationSettingsSection::SetXOneStringA, &qCMasteringApplicationSettingsSection::m_sXOneStringA},
        {&qCMasteringApplicationSettingsSection::SetXOneStringB, &qCMasteringApplicationSettingsSection::m_sXOneStringB},
        {&qCMasteringApplicationSettingsSection::SetWinStoreString, &qCMasteringApplicationSettingsSection::m_sWinStoreString},
        {&qCMasteringApplicationSettingsSection::SetLocalStringA, &qCMasteringApplicationSettingsSection::m_sLocalStringA},
        {&qCMasteringApplicationSettingsSection::SetLocalStringB, &qCMasteringApplicationSettingsSection::m_sLocalStringB},
        {&qCMasteringApplicationSettingsSection::SetLocalStringC, &qCMasteringApplicationSettingsSection::m_sLocalStringC},
        {&qCMasteringApplicationSettingsSection::SetLocalStringD, &qCMasteringApplicationSettingsSection::m_sLocalStringD},
    };
    for (const auto& c : strings)
    {
        (s.*c.set)("x"_qs);
        EXPECT_EQ(s.*c.member, "x"_qs);
    }
    const struct
    {
        void (qCMasteringApplicationSettingsSection::*set)(u32, const qCTStringRef<qChar>&);
        qCTString<qChar> (qCMasteringApplicationSettingsSection::*member)[4];
    } arrays[] = {
        {&qCMasteringApplicationSettingsSection::SetPs4StringA, &qCMasteringApplicationSettingsSection::m_asPs4StringsA},
        {&qCMasteringApplicationSettingsSection::SetPs4StringB, &qCMasteringApplicationSettingsSection::m_asPs4StringsB},
        {&qCMasteringApplicationSettingsSection::SetPs4StringC, &qCMasteringApplicationSettingsSection::m_asPs4StringsC},
        {&qCMasteringApplicationSettingsSection::SetPs5StringA, &qCMasteringApplicationSettingsSection::m_asPs5StringsA},
        {&qCMasteringApplicationSettingsSection::SetPs5StringB, &qCMasteringApplicationSettingsSection::m_asPs5StringsB},
    };
    // Index 2 is written, and then index 4, one past the last valid index 3. The other three
    // strings must stay empty and index 2 must keep "y", so the bad index is neither clamped nor
    // wrapped.
    for (const auto& c : arrays)
    {
        (s.*c.set)(2, "y"_qs);
        (s.*c.set)(4, "past"_qs); // past the four strings: nothing
        const qCTString<qChar>(&a)[4] = s.*c.member;
        EXPECT_TRUE(a[0].IsEmpty() && a[1].IsEmpty() && a[3].IsEmpty());
        EXPECT_EQ(a[2], "y"_qs);
    }
}

// Builds the text each minor version from 0 to 18 would hold, loads it and checks that a member is
// filled from the version that added it and keeps its earlier value below that.
TEST_F(MasteringTest, EveryVersionReadsTheMembersOfItsSteps)
{
    for (u32 v = 0; v <= 18; ++v)
    {
        // The lines are appended in the order the reader takes them, which is not the order of the
        // versions: the string added in version 17 stands before the one added in version 12. A
        // new step must go in at its reading position.
        std::string body = "u|Vector.Length=0\n";
        if (v >= 11)
            body += "u|Vector.Length=0\n";
        body += "u|Vector.Length=1\ns|Vector[0]=Alpha\nu|Vector.Length=0\nu|Vector.Length=0\n";
        // The obsolete bool exists in versions 1 to 8 only and has no member; it must be present
        // in the text there and absent elsewhere, or the lines after it shift.
        if (v >= 1 && v <= 8)
            body += "b|(null)=1\n";
        if (v >= 2)
            body += kMasters;
        if (v >= 3)
            body += Strings4("P4A");
        // Only version 3 has this second array. Version 4 already goes without it, and the array
        // from version 6 is a different one that is kept.
        if (v == 3)
            body += Strings4("dropped");
        if (v >= 5)
            body += "s|(null)=XA\ns|(null)=XB\n";
        if (v >= 6)
            body += Strings4("P4C");
        if (v >= 7)
            body += "i|(null)=7\n";
        if (v >= 8)
            body += "u|Vector.Length=0\n";
        if (v >= 10)
            body += "s|(null)=LB\ns|(null)=LA\n";
        if (v >= 14)
            body += "s|(null)=LC\n";
        if (v >= 17)
            body += "s|(null)=LD\n";
        if (v >= 12)
            body += "s|(null)=WS\n";
        if (v == 12)
            body += "s|(null)=dropped\n";
        if (v >= 15)
            body += Strings4("P5A") + Strings4("P5B") + "i|(null)=9\n";
        if (v >= 16)
            body += Strings4("P4B");
        if (v >= 18)
            body += "s|(null)=Name\n";

        // For v = 7 this gives "1.7", the form that OlderSection expects.
        const std::string minor = "1." + std::to_string(v);
        qCMasteringApplicationSettingsSection s;
        // Lists the version does not hold keep what they held.
        s.CreateSku()->m_sSkuId = "Held"_qs;
        s.CreateMasteringDefine()->m_sDefine = "HELD"_qs;
        ASSERT_TRUE(LoadFromText(OlderSection(minor.c_str(), body), s)) << minor;
        ASSERT_EQ(s.m_vsProducts.GetCount(), 1u) << minor;
        // From version 11 the text holds a SKU list of length 0, which replaces the held SKU.
        // Older texts say nothing about SKUs, so it stays.
        ASSERT_EQ(s.m_vpSkus.GetCount(), v >= 11 ? 0u : 1u) << minor;
        // Index 0 exists only when the held SKU was kept; the same guard protects the define
        // below.
        if (v < 11)
        {
            EXPECT_EQ(s.m_vpSkus[0]->m_sSkuId, "Held"_qs) << minor;
        }
        // The list of defines follows the same rule, but it is stored from version 8 on.
        ASSERT_EQ(s.m_vpMasteringDefines.GetCount(), v >= 8 ? 0u : 1u) << minor;
        if (v < 8)
        {
            EXPECT_EQ(s.m_vpMasteringDefines[0]->m_sDefine, "HELD"_qs) << minor;
        }
        EXPECT_EQ(s.m_uMasterValue, v >= 2 ? 5u : 0u) << minor;
        // Comparing a bool with a bool tests both sides: the text must be there from version 3 on
        // and must not be there before.
        EXPECT_EQ(s.m_asPs4StringsA[0] == "P4A"_qs, v >= 3) << minor;
        EXPECT_EQ(s.m_sXOneStringB == "XB"_qs, v >= 5) << minor;
        EXPECT_EQ(s.m_asPs4StringsC[0] == "P4C"_qs, v >= 6) << minor;
        EXPECT_EQ(s.m_iValueA, v >= 7 ? 7 : 4) << minor;
        EXPECT_EQ(s.m_sLocalStringA == "LA"_qs, v >= 10) << minor;
        EXPECT_EQ(s.m_sWinStoreString == "WS"_qs, v >= 12) << minor;
        EXPECT_EQ(s.m_sLocalStringC == "LC"_qs, v >= 14) << minor;
        EXPECT_EQ(s.m_asPs5StringsB[0] == "P5B"_qs, v >= 15) << minor;
        // Version 15 stores 9; older versions leave the default of 4, which is also what value A
        // shows before version 7.
        EXPECT_EQ(s.m_iValueB, v >= 15 ? 9 : 4) << minor;
        EXPECT_EQ(s.m_asPs4StringsB[0] == "P4B"_qs, v >= 16) << minor;
        EXPECT_EQ(s.m_sLocalStringD == "LD"_qs, v >= 17) << minor;
        EXPECT_EQ(s.m_sApplicationName == "Name"_qs, v >= 18) << minor;
    }
}
