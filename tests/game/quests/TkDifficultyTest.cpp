// The difficulty selector and the difficulty based value: the choice for the difficulty at
// activation, swapped on a change while active, the one-shot form of old data, and the value per
// difficulty published under its type's id.
#include "TkQuestTestSupport.h"

#include "app/SettingsTestSupport.h"
#include "game/quests/TkDifficulty.h"
#include "game_framework/CheckReport.h"
#include "meta/MetaTestSupport.h"

namespace
{
// The entity joins a difficulty selector, a difficulty based value and three marks, one for each
// difficulty. The selector's choices refer to the marks by name, so the active mark shows which
// choice was taken. Tests set the scene's difficulty, build the entity, then activate one
// component and change the difficulty again to see whether it follows. The settings live in this
// object and the built components work from them, so it must outlive the entity.
struct CTkDifficultyEntity : CTkQuestEntity
{
    CTkDifficultyEntity() : CTkQuestEntity("Difficulty")
    {
        TkName(m_oSelector, "selector");
        TkName(m_oValue, "value");
        Add(m_oSelector);
        Add(m_oValue);
        const char* names[3] = {"easy", "medium", "hard"};
        for (int i = 0; i < 3; ++i)
        {
            TkName(m_aoMarks[i], names[i]);
            TkPick(m_oSelector.m_aoChoices[i], names[i]);
            Add(m_aoMarks[i]);
            // The values are 1, 2 and 3 for difficulties 0, 1 and 2, so a published number tells
            // which difficulty it came from.
            m_oValue.m_aoValues[i].SetFloat(f32(i + 1));
        }
    }
    // Tearing down here, not in the base destructor, ends the entity while the settings members
    // below still exist; they are destroyed before the base destructor runs.
    ~CTkDifficultyEntity() { TearDown(); }
    // One digit per mark in the order easy, medium, hard: "010" means that only medium is active.
    std::string Marks() const
    {
        std::string out;
        for (const char* name : {"easy", "medium", "hard"})
            out += Get<qIEntityCpnt>(name)->IsActive() ? "1" : "0";
        return out;
    }
    qCTkEntityCpntDifficultySelectorSettings m_oSelector;
    qCTkEntityCpntDifficultyBasedValueSettings m_oValue;
    CTkMarkCpntSettings m_aoMarks[3];
};
} // namespace

TEST_F(TkQuestTest, TheSelectorActivatesTheChoiceOfTheDifficultyAndFollowsChanges)
{
    struct Case
    {
        // Difficulty 7 is past the last choice and falls back to the last one, hard.
        u32 difficulty;
        const char* marks;
    } cases[] = {{0, "100"}, {1, "010"}, {2, "001"}, {7, "001"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.difficulty);
        m_oScene.SetDifficulty(c.difficulty);
        CTkDifficultyEntity entity;
        entity.Build(m_oScene, m_oHost);
        auto* selector = entity.Get<qCTkEntityCpntDifficultySelector>("selector");
        selector->Activate();
        EXPECT_EQ(entity.Marks(), c.marks);
        // Picks a difficulty whose choice differs from the current one: 0 goes to 2, and 1, 2 and
        // 7 go to 0. The old mark must go off as the new one comes on.
        m_oScene.SetDifficulty(c.difficulty == 0 ? 2 : 0);
        EXPECT_EQ(entity.Marks(), c.difficulty == 0 ? "001" : "100");
        selector->Deactivate();
        EXPECT_EQ(entity.Marks(), "000");
        EXPECT_EQ(selector->GetSelected(), qCTkEntityCpntDifficultySelector::kNone);
    }
    // The one-shot keeps its choice and stops following.
    m_oScene.SetDifficulty(1);
    CTkDifficultyEntity entity;
    entity.m_oSelector.m_bAutoDeactivate = true;
    entity.Build(m_oScene, m_oHost);
    auto* selector = entity.Get<qCTkEntityCpntDifficultySelector>("selector");
    selector->Activate();
    // The one-shot selector ends itself during its own activation but leaves the chosen mark on,
    // unlike a call to Deactivate, which turns it off.
    EXPECT_FALSE(selector->IsActive());
    EXPECT_EQ(entity.Marks(), "010");
    m_oScene.SetDifficulty(2);
    EXPECT_EQ(entity.Marks(), "010");
}

TEST_F(TkQuestTest, TheBasedValuePublishesTheValueOfTheDifficulty)
{
    m_oScene.SetDifficulty(1);
    CTkDifficultyEntity entity;
    entity.Build(m_oScene, m_oHost);
    auto* value = entity.Get<qCTkEntityCpntDifficultyBasedValue>("value");
    EXPECT_EQ(value->GetValue().GetFloat(), 2.0f) << "set before any activation";
    EXPECT_EQ(value->GetValueListeners(qCTkEntityCpntDifficultyBasedValue::kValueIdBase + 1), nullptr)
        << "the Int id is not a Float value's";
    CTkValueLog log;
    // A value id is the base plus the type number, and the lookup gives null for a type other than
    // the current one, so the log must join under the Float id.
    value->GetValueListeners(qCTkEntityCpntDifficultyBasedValue::kValueIdBase + qCEntityValueUnion::Type_Float)
        ->Append(qCEntityValueListener::FromMember<&CTkValueLog::OnArg>(&log));
    value->Activate();
    m_oScene.SetDifficulty(2);
    m_oScene.SetDifficulty(2);
    EXPECT_EQ(log.Joined(), "2 3 3") << "every refresh publishes, changed or not";
    value->Deactivate();
    m_oScene.SetDifficulty(0);
    EXPECT_EQ(value->GetValue().GetFloat(), 3.0f) << "an inactive value does not follow";
    // Activation refreshes from the current difficulty, so the change to 0 missed while inactive
    // is caught up here and publishes 1.
    value->Activate();
    EXPECT_EQ(log.Joined(), "2 3 3 1");
    // A value of another type than the readers were given is not published; the value id follows
    // the type of the current difficulty's value, and the settings carry no check of their own.
    entity.m_oValue.m_aoValues[1].SetInt(5);
    // The component reads the edited settings at this change. The Int 5 does not replace the Float
    // 1 it holds, so nothing is published, yet the id lookup already answers for Int.
    m_oScene.SetDifficulty(1);
    EXPECT_EQ(log.Joined(), "2 3 3 1");
    EXPECT_EQ(value->GetValue().GetFloat(), 1.0f);
    EXPECT_NE(value->GetValueListeners(265472356u + 1), nullptr) << "the Int id at the Int difficulty";
    EXPECT_EQ(value->GetValueListeners(265472356u + 0), nullptr) << "no longer the Float id";
    qCCheckReport report;
    entity.m_oValue.Check(0, report, &entity.m_oEntitySettings);
    EXPECT_EQ(report.GetEntryCount(), 0u);
}

// The stored forms read back; a selector from data whose settings base is 1.5 or older is a
// one-shot.
TEST(TkDifficultyStoredForms, TheyReadBackAndOldSelectorsAreOneShots)
{
    // This test uses no fixture, so it starts the meta system itself before saving or loading.
    EnsureMetaStarted();
    for (u32 baseMinor : {5u, u32(qIEntityCpntSettings::kVersionMinor)})
    {
        SCOPED_TRACE(baseMinor);
        qCTkEntityCpntDifficultySelectorSettings selector;
        TkPick(selector.m_aoChoices[2], "hard");
        qCTkEntityCpntDifficultyBasedValueSettings value;
        value.m_aoValues[2].SetFloat(7.5f);
        std::string texts[2] = {SaveToText(selector), SaveToText(value)};
        if (baseMinor == 5)
        {
            // Only the selector's text is rewritten to the older base layout; the value's text
            // keeps the current one in both rounds.
            ASSERT_TRUE(ToBaseLayout15(texts[0])) << texts[0];
        }
        qCTkEntityCpntDifficultySelectorSettings selectorRead;
        qCTkEntityCpntDifficultyBasedValueSettings valueRead;
        ASSERT_TRUE(LoadFromText(texts[0], selectorRead)) << texts[0];
        ASSERT_TRUE(LoadFromText(texts[1], valueRead)) << texts[1];
        EXPECT_EQ(selectorRead.m_aoChoices[2].m_oMainId.GetNameString(), "hard"_qs);
        // The written selector leaves this flag at its default, and the current layout reads back
        // false, so true in the older round comes from loading and not from the stored data.
        EXPECT_EQ(selectorRead.m_bAutoDeactivate, baseMinor <= 5);
        EXPECT_EQ(valueRead.m_aoValues[2].GetFloat(), 7.5f);
    }
}
