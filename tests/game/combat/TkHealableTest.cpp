// The healable: which stage an interaction enters for each state of the stages, the allowing value
// and the healable itself; and its stored forms, the old int and files from before it was an
// interactible.
#include "game/player/TkPlayerTestSupport.h"

#include "app/SettingsTestSupport.h"
#include "game/combat/TkHealable.h"
#include "meta/RegisteredClassTestSupport.h"

#include <string>

namespace
{
struct SNoInteractor : qITkInteractor
{
    u32 GetInteractionType() const override { return 0; }
    u32 GetQueryMode() const override { return 0; }
    f32 GetInteractionRadius() const override { return 1.0f; }
    qCVec3 GetInteractionPosition() const override { return qCVec3(0.0f, 0.0f, 0.0f); }
    void ReportInteraction(qITkInteractible&) override {}
    void EndInteractionReports() override {}
};

class TkHealableTest : public TkPlayerEntityTest
{
protected:
    void Make(bool allowed)
    {
        TkName(m_oSettings, "healable");
        m_oSettings.m_fDelay = 0.0f;
        TkPick(m_oSettings.m_oOnInteractionCpnt, "touched");
        TkPick(m_oSettings.m_oFirstStageCpnt, "first");
        TkPick(m_oSettings.m_oSecondStageCpnt, "second");
        TkPick(m_oSettings.m_oThirdStageCpnt, "third");
        m_oSettings.m_oThirdStageAllowedValuePicker.m_oDefault.SetBool(allowed);
        const char* names[] = {"touched", "first", "second", "third"};
        for (int i = 0; i < 4; ++i)
        {
            TkName(m_aoStages[i], names[i]);
            Add(m_aoStages[i]);
        }
        Add(m_oSettings);
        Build();
    }
    qCTkEntityCpntHealable* Healable() const { return Get<qCTkEntityCpntHealable>("healable"); }
    qIEntityCpnt* Stage(const char* name) const { return Get<qIEntityCpnt>(name); }

    qCTkEntityCpntHealableSettings m_oSettings;
    CTkMarkCpntSettings m_aoStages[4];
    SNoInteractor m_oInteractor;
};
} // namespace

// Each row: the healable's and the stages' state before one interaction, and what it leaves.
TEST_F(TkHealableTest, InteractionEntersTheNextStage)
{
    struct SCase
    {
        bool m_bHealableActive, m_bFirst, m_bSecond, m_bAllowed;
        bool m_bResult, m_bSecondAfter, m_bThirdAfter;
    };
    const SCase cases[] = {
        {true, false, false, true, true, false, false},  // no stage: only the interactible's part
        {true, true, false, false, true, true, false},   // first → second, whatever the value
        {true, true, true, true, true, true, false},     // both active: the second only
        {true, false, true, true, true, true, true},     // second and allowed → third
        {true, false, true, false, true, true, false},   // second, not allowed: nothing
        {false, true, false, true, false, false, false}, // inactive healable refuses
    };
    for (const SCase& c : cases)
    {
        m_vpSettings.Clear();
        m_pEntity.reset();
        Make(c.m_bAllowed);
        if (c.m_bHealableActive)
            Healable()->Activate();
        if (c.m_bFirst)
            Stage("first")->Activate();
        if (c.m_bSecond)
            Stage("second")->Activate();
        const int row = int(&c - cases);
        EXPECT_EQ(Healable()->OnInteract(m_oInteractor), c.m_bResult) << row;
        EXPECT_TRUE(Stage("touched")->IsActive()) << row; // the interactible ran in every case
        EXPECT_EQ(Stage("second")->IsActive(), c.m_bSecondAfter) << row;
        EXPECT_EQ(Stage("third")->IsActive(), c.m_bThirdAfter) << row;
    }
}

// The first stage is entered only while the healable is active; unresolved links are null.
TEST_F(TkHealableTest, FirstStageOnlyWhileActive)
{
    Make(false);
    Healable()->EnterFirstStage();
    EXPECT_FALSE(Stage("first")->IsActive());
    Healable()->Activate();
    Healable()->EnterFirstStage();
    EXPECT_TRUE(Stage("first")->IsActive());
    Healable()->UnresolveLinks();
    EXPECT_EQ(Healable()->GetSecondStage(), nullptr);
    Healable()->EnterSecondStage(); // nothing resolved: no effect, no crash
    EXPECT_FALSE(Stage("second")->IsActive());
    Healable()->ResolveLinks();
}

TEST(TkHealableSettingsTest, StoredFormsPerMinorVersion)
{
    EnsureMetaStarted();
    const qSExpectedClass rows[] = {
        {"qCTkEntityCpntHealableSettings", 0x1370541Cu, "qCTkEntityCpntInteractibleSettings", {1, 4},
         "Tiklins healable"},
        {"qCTkEntityCpntHealable", 0x1370541Bu, "qCTkEntityCpntInteractible", {1, 0}, ""},
    };
    for (const qSExpectedClass& row : rows)
        ExpectRegisteredClass(FindMetaClassById(row.m_uTypeId, false), row);

    auto* meta = static_cast<qCMetaClass*>(const_cast<qIMetaClass*>(qCTkEntityCpntHealableSettings::s_pMetaClass));
    for (u16 minor = 0; minor <= qCTkEntityCpntHealableSettings::kVersionMinor; ++minor)
    {
        qCTkEntityCpntHealableSettings written;
        TkPick(written.m_oFirstStageCpnt, "first");
        TkPick(written.m_oSecondStageCpnt, "second");
        TkPick(written.m_oThirdStageCpnt, "third");
        written.m_oThirdStageAllowedValuePicker.m_oDefault.SetBool(true);
        written.m_fRadius = 2.0f;
        meta->SetVersion(1, minor);
        const std::string text = SaveToText(written);
        meta->SetVersion(1, qCTkEntityCpntHealableSettings::kVersionMinor);
        qCTkEntityCpntHealableSettings read;
        ASSERT_TRUE(LoadFromText(text, read)) << minor << text;
        EXPECT_EQ(read.m_fRadius, 2.0f) << minor;
        EXPECT_EQ(read.m_oSecondStageCpnt.m_oMainId.GetId(), qCHashId("second"_qs).GetId()) << minor;
        EXPECT_EQ(read.m_oThirdStageCpnt.m_oMainId.GetId() != 0, minor >= 1) << minor;
        EXPECT_EQ(read.m_oFirstStageCpnt.m_oMainId.GetId() != 0, minor >= 2) << minor;
        EXPECT_EQ(read.m_oThirdStageAllowedValuePicker.m_oDefault.GetBool(), minor >= 3) << minor;
    }
}

// A file from before the healable was an interactible records the settings base where the
// interactible is expected: the record becomes the interactible 1.0 with the base below it. Other
// records go to the base rules.
TEST(TkHealableSettingsTest, OldChainWithoutTheInteractible)
{
    EnsureMetaStarted();
    qCTkEntityCpntHealableSettings settings;
    u32 skip = 0;
    qSClassInfoUpgrade record;
    record.m_sFileName.Assign("qIEntityCpntSettings"_qs);
    record.m_sExpectedName.Assign("qCTkEntityCpntInteractibleSettings"_qs);
    record.m_uFileId = qIEntityCpntSettings::s_pMetaClass->GetTypeId();
    record.m_uFileMajor = 1;
    record.m_uFileMinor = 3;
    record.m_pSkipCount = &skip;
    ASSERT_TRUE(settings.UpgradeClassInfo(record));
    EXPECT_EQ(std::string(record.m_sFileName.CStr()), "qCTkEntityCpntInteractibleSettings");
    EXPECT_EQ(record.m_uFileId, qCTkEntityCpntInteractibleSettings::s_pMetaClass->GetTypeId());
    EXPECT_EQ(record.m_uFileMajor, 1u);
    EXPECT_EQ(record.m_uFileMinor, 0u);
    EXPECT_EQ(skip, 1u);

    qSClassInfoUpgrade other;
    other.m_sFileName.Assign("qIEntityCpntSettings"_qs);
    other.m_sExpectedName.Assign("qCTkEntityCpntHealableSettings"_qs);
    EXPECT_FALSE(settings.UpgradeClassInfo(other));
}
