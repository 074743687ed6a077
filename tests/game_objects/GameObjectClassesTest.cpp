/*
 * Registers five small reflected classes and checks the category, tag and listing state that the
 * class functions report for them. Two of the classes receive their data from fill callbacks named
 * at registration; the other three depend on their base class or on a word in their name. The
 * fixture starts the reflection and then categorises the classes once for the suite, so the tests
 * share that state. Cases that need unusual flags, tags or bases build local qCMetaClass objects
 * instead of changing a registered class.
 */
#include "game_objects/GameObject.h"
#include "game_objects/GameObjectClasses.h"

#include "kernel/system/Process.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class qCTestListedGo : public qIImmaterialGo
{
    Q_META_CLASS(qCTestListedGo, 0x7E5C0E01u)
};
class qCTestAudioGo : public qIImmaterialGo
{
    Q_META_CLASS(qCTestAudioGo, 0x7E5C0E02u)
};
// Has no fill callback, yet its name holds "Test": the expected "Audio" shows that a category
// inherited from the base wins over one taken from the name.
class qCTestAudioChildGo : public qCTestAudioGo
{
    Q_META_CLASS(qCTestAudioChildGo, 0x7E5C0E03u)
};
class qCTestUnfinishedGo : public qIImmaterialGo
{
    Q_META_CLASS(qCTestUnfinishedGo, 0x7E5C0E04u)
};
class qCSampleLampGo : public qIImmaterialGo
{
    Q_META_CLASS(qCSampleLampGo, 0x7E5C0E05u)
};

void FillAudio(qIMetaClass* meta)
{
    SetClassCategory(meta, GetAudioCategory());
}
void FillUnfinished(qIMetaClass* meta)
{
    DeclareClassWorkInProgress(meta);
}
} // namespace

Q_META_CLASS_REGISTER(qCTestListedGo, qIImmaterialGo, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCTestAudioGo, qIImmaterialGo, MetaClassOption_NoCopy, &FillAudio)
Q_META_CLASS_REGISTER(qCTestAudioChildGo, qCTestAudioGo, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCTestUnfinishedGo, qIImmaterialGo, MetaClassOption_NoCopy, &FillUnfinished)
Q_META_CLASS_REGISTER(qCSampleLampGo, qIImmaterialGo, MetaClassOption_NoCopy, nullptr)

namespace
{
// Copies by pointer and length, so the referenced text needs no terminating zero.
std::string Text(const qCTStringRef<qChar>& text)
{
    return std::string(text.GetData(), text.GetLength());
}

// Returning false lets the enumeration go on to the next class.
bool Collect(std::vector<const qIMetaClass*>* out, qIMetaClass* meta)
{
    out->push_back(meta);
    return false;
}

bool StopAtFirst(std::vector<const qIMetaClass*>* out, qIMetaClass* meta)
{
    out->push_back(meta);
    return true;
}

class GameObjectClasses : public ::testing::Test
{
protected:
    // The application's start-up runs the categorisation after the reflection's hooks.
    static void SetUpTestSuite()
    {
        EnsureMetaStarted();
        CategorizeSampleAndTestClasses();
    }
};

TEST_F(GameObjectClasses, CategoriesComeFromTheNearestClassThatHasOne)
{
    // With no base, no category and neither word in its name, this class falls through to the
    // default.
    qCMetaClass bare;
    bare.SetName("qCBare"_qs);
    EXPECT_EQ(Text(GetClassCategory(&bare).GetName()), "Default");
    EXPECT_EQ(Text(GetClassCategory(&bare).GetIconPath()), "Editor\\Icon\\16-gameobject.png");

    EXPECT_EQ(Text(GetClassCategory(qCTestAudioChildGo::GetStaticMetaClass()).GetName()), "Audio");
    EXPECT_EQ(Text(GetClassCategory(qCTestAudioChildGo::GetStaticMetaClass()).GetIconPath()),
              "Editor\\Icon\\speaker-yellow.png");
    // Names holding "Sample" or "Test" with no category of their own get those categories.
    EXPECT_EQ(Text(GetClassCategory(qCSampleLampGo::GetStaticMetaClass()).GetName()), "Sample");
    EXPECT_EQ(Text(GetClassCategory(qCTestListedGo::GetStaticMetaClass()).GetName()), "Test");
    EXPECT_EQ(Text(GetClassCategory(qCTestListedGo::GetStaticMetaClass()).GetIconPath()),
              "Editor\\Icon\\icon_test_go_24.png");
}

TEST_F(GameObjectClasses, TagsDecideTheListingInUserAndDeveloperMode)
{
    // The tag is fixed when a class is declared: the mode is put back before the checks, yet both
    // classes keep what their own mode gave them. The run mode is global, so later tests need the
    // old value.
    const u32 mode = GetRunMode();
    qCMetaClass developer, user, hidden, parent, child;
    SetRunMode(qRunModeDeveloper);
    DeclareClassInternal(&developer);
    SetRunMode(qRunModeDemo);
    DeclareClassInternal(&user);
    SetRunMode(mode);
    hidden.SetFlags(MetaClass_Hidden, true);
    DeclareClassWorkInProgress(&parent);
    child.SetBaseClass(&parent);

    EXPECT_EQ(Text(GetClassTag(&developer)), "");
    EXPECT_TRUE(IsClassListed(&developer)) << "internal classes are listed in developer mode";
    EXPECT_EQ(Text(GetClassTag(&user)), "Internal");
    EXPECT_FALSE(IsClassListed(&user));
    EXPECT_FALSE(IsClassListed(&hidden));
    EXPECT_EQ(Text(GetClassTag(&child)), "Work in progress");
    EXPECT_FALSE(IsClassListed(&child));
    EXPECT_FALSE(IsClassListed(qCGameObject::GetStaticMetaClass())) << "abstract";
    EXPECT_TRUE(IsClassListed(qCTestListedGo::GetStaticMetaClass()));
    EXPECT_FALSE(IsClassListed(nullptr));
    // Cuts the link, so neither local meta class is destroyed while joined to the other.
    child.SetBaseClass(nullptr);
}

TEST_F(GameObjectClasses, TheGameObjectClassRecordsItsVersionAndClassFlag)
{
    const auto* meta = static_cast<const qCMetaClass*>(qCGameObject::GetStaticMetaClass());
    // Loading picks its fields by this version, so a new saved layout has to show up here.
    EXPECT_EQ(meta->GetClassVersion().m_u16Major, 1u);
    EXPECT_EQ(meta->GetClassVersion().m_u16Minor, 13u);
    EXPECT_TRUE(meta->HasFlags(4));
}

TEST_F(GameObjectClasses, EnumerationListsListableGameObjectClasses)
{
    std::vector<const qIMetaClass*> found;
    EnumerateGameObjectClasses(qFnGameObjectClassVisit::FromFunction<&Collect>(&found));
    auto has = [&](const qIMetaClass* meta) { return std::find(found.begin(), found.end(), meta) != found.end(); };
    EXPECT_TRUE(has(qCTestListedGo::GetStaticMetaClass()));
    EXPECT_TRUE(has(qCTestAudioChildGo::GetStaticMetaClass()));
    EXPECT_FALSE(has(qCTestUnfinishedGo::GetStaticMetaClass()));
    EXPECT_FALSE(has(qIGameObject::GetStaticMetaClass()));
    EXPECT_FALSE(has(qCGameObject::GetStaticMetaClass()));
    EXPECT_FALSE(has(qISerializable::GetStaticMetaClass()));

    std::vector<const qIMetaClass*> first;
    // The visitor's true ends the walk after one class. Only the count is checked, so the order of
    // classes stays free.
    EnumerateGameObjectClasses(qFnGameObjectClassVisit::FromFunction<&StopAtFirst>(&first));
    EXPECT_EQ(first.size(), 1u);
}
} // namespace
