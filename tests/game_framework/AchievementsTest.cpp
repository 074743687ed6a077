/*
 * Tests achievements from the service interface up to the progress values that unlock them. A
 * scripted manager stands in for the service: the fixture installs it as the global instance, the
 * tests set its answers, and its counters show when the service was really called and when a
 * cached state was enough. An achievement has to be registered with a manager before its state can
 * be asked or unlocked. The progression tests go one level higher: RegisterAll brings in names and
 * targets, updates then unlock through the same manager, and saving and loading is checked in the
 * current and in an older form.
 */
#include "game_framework/Achievements.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/ObjectBinary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A service whose answers the test sets, counting what it is asked.
class CScriptedManager : public qIAchievementsManager
{
public:
    // The return value says whether the service gave an answer; the lock state goes out through
    // unlocked. That is filled in even when the answer counts as invalid, so a caller must look at
    // the return value first.
    bool IsUnlocked(qCAchievement& achievement, bool& unlocked) override
    {
        ++m_uQueries;
        unlocked = m_vUnlocked.Contains(achievement.GetName());
        return m_bAnswers;
    }
    // Attempts are counted before the refusal check, so a refused unlock raises m_uUnlocks as
    // well. Names are appended without looking for duplicates.
    bool Unlock(qCAchievement& achievement) override
    {
        ++m_uUnlocks;
        if (!m_bAccepts)
            return false;
        m_vUnlocked.Append(achievement.GetName());
        return true;
    }

    bool m_bAnswers = true;
    bool m_bAccepts = true;
    u32 m_uQueries = 0;
    u32 m_uUnlocks = 0;
    qCTVector<qCTString<qChar>> m_vUnlocked;
};

// Installs a scripted manager for one test and puts the previous one back.
class AchievementsTest : public ::testing::Test
{
protected:
    // The enabled switch is global and not part of the manager, so it is set again for each test.
    void SetUp() override
    {
        EnsureMetaStarted();
        m_Manager.SetInstance();
        SetAchievementsEnabled(true);
    }
    // One test turns achievements off, and the switch would otherwise stay off for later tests.
    // The previous manager can be null, in which case there is nothing to put back.
    void TearDown() override
    {
        SetAchievementsEnabled(true);
        if (m_pPrevious)
            m_pPrevious->SetInstance();
    }

    // Taken before the manager below publishes itself.
    qIAchievementsManager* m_pPrevious = qIAchievementsManager::GetInstance();
    CScriptedManager m_Manager;
};

// Plays the game's part: it supplies the target and the name that registration gives to each
// value. Names follow the index, so value 2 becomes ACH_2 whatever it was called when added.
class CTestProgression : public qIAchievementProgression
{
    Q_META_CLASS(CTestProgression, 0x7E5C3A01u)

public:
    // Writes the form of class version 1.1: each value's progress in place.
    bool m_bWriteOldForm = false;
    // Only saving is redirected; loading always goes through the base class, which has to
    // recognise the old form by the stored version. The old form writes no count and no kinds,
    // just each value in list order, and stops at the first value that fails.
    bool Serialize(qISerializer& s) override
    {
        if (!m_bWriteOldForm || !s.IsSaving())
            return qIAchievementProgression::Serialize(s);
        for (u32 i = 0; i < GetValueCount(); ++i)
            if (!GetValue(i)->Serialize(s))
                return false;
        return true;
    }
    u32 GetUIntTarget(u32) override { return 3; }
    f32 GetFloatTarget(u32) override { return 10.0f; }
    void GetAchievementName(u32 index, qCTString<qChar>& out) override
    {
        out = qCTString<qChar>::FromFormat("ACH_%u", index);
    }
};
} // namespace

// The unnamed namespace is closed for this registration and opened again below. Both parts are the
// same namespace within this file, so the class stays visible in each.
Q_META_CLASS_REGISTER(CTestProgression, qIAchievementProgression, MetaClassOption_NoCopy, nullptr)

namespace
{
// The progress event is connected with a vector as the bound first argument and supplies the index
// itself, so each report becomes one element.
void RecordProgress(std::vector<u32>* out, u32 index)
{
    out->push_back(index);
}

TEST_F(AchievementsTest, StateIsAskedOnceAndCached)
{
    qCAchievement achievement("ACH_A"_qs);
    m_Manager.Register(achievement);
    EXPECT_EQ(achievement.GetState(), qCAchievement::State_Unknown);

    // An invalid answer leaves the state unknown: asked again next time.
    m_Manager.m_bAnswers = false;
    EXPECT_FALSE(achievement.IsAchieved());
    EXPECT_EQ(achievement.GetState(), qCAchievement::State_Unknown);
    m_Manager.m_bAnswers = true;
    m_Manager.m_vUnlocked.Append("ACH_A"_qs);
    EXPECT_TRUE(achievement.IsAchieved());
    EXPECT_TRUE(achievement.IsAchieved());
    // The invalid answer and the first valid one make two queries. The second IsAchieved call was
    // served from the cached state.
    EXPECT_EQ(m_Manager.m_uQueries, 2u);
    EXPECT_EQ(achievement.GetState(), qCAchievement::State_Unlocked);

    // Unlocking an unlocked achievement does not call the service.
    EXPECT_TRUE(achievement.Unlock());
    EXPECT_EQ(m_Manager.m_uUnlocks, 0u);

    // Invalidating drops the cached state and the achieved flag together, so an unlock seen
    // earlier no longer counts until it is asked for again.
    m_Manager.InvalidateAll();
    EXPECT_EQ(achievement.GetState(), qCAchievement::State_Unknown);
    EXPECT_FALSE(achievement.m_bAchieved);
}

TEST_F(AchievementsTest, FailedUnlockKeepsStateAndIsRetried)
{
    qCAchievement achievement("ACH_B"_qs);
    m_Manager.Register(achievement);
    m_Manager.m_bAccepts = false;
    EXPECT_FALSE(achievement.Unlock());
    // A refused unlock ends in Locked, not Unknown, which leaves the next Unlock free to call the
    // service again.
    EXPECT_EQ(achievement.GetState(), qCAchievement::State_Locked);
    EXPECT_TRUE(achievement.IsAchieved()); // attempted since start-up
    m_Manager.m_bAccepts = true;
    EXPECT_TRUE(achievement.Unlock());
    EXPECT_EQ(achievement.GetState(), qCAchievement::State_Unlocked);
    // One refused attempt and one accepted attempt. Had the failure been cached as done, this
    // would be 1.
    EXPECT_EQ(m_Manager.m_uUnlocks, 2u);
}

TEST_F(AchievementsTest, DisabledUnlocksLocallyWithoutTheService)
{
    SetAchievementsEnabled(false);
    qCAchievement achievement("ACH_C"_qs);
    m_Manager.Register(achievement);
    // Starts as true so that the false expected below must have been written by the query.
    bool unlocked = true;
    EXPECT_TRUE(m_Manager.QueryAchievement(achievement, unlocked));
    EXPECT_FALSE(unlocked);
    EXPECT_TRUE(achievement.Unlock());
    EXPECT_EQ(achievement.GetState(), qCAchievement::State_Unlocked);
    // The name is found through the manager's list, and the achievement is already unlocked
    // locally, so this succeeds with both service counters still at 0.
    EXPECT_TRUE(m_Manager.UnlockByName("ACH_C"_qs));
    EXPECT_EQ(m_Manager.m_uQueries, 0u);
    EXPECT_EQ(m_Manager.m_uUnlocks, 0u);
}

TEST_F(AchievementsTest, ManagerListOperations)
{
    qCAchievement a("A"_qs), b("B"_qs);
    m_Manager.Register(a);
    m_Manager.Register(b);
    EXPECT_EQ(m_Manager.GetFront(), &b); // registered at the front
    EXPECT_EQ(m_Manager.FindAchievement("A"_qs), &a);
    EXPECT_EQ(m_Manager.FindAchievement("C"_qs), nullptr);
    EXPECT_FALSE(m_Manager.UnlockByName("C"_qs));
    EXPECT_TRUE(m_Manager.UnlockAll());
    EXPECT_EQ(a.GetState(), qCAchievement::State_Unlocked);
    // Unregistering also clears the achievement's link back to its manager. Only b is left in the
    // list.
    m_Manager.Unregister(a);
    EXPECT_EQ(a.GetManager(), nullptr);
    EXPECT_EQ(m_Manager.GetCount(), 1u);
    {
        // A registered achievement that goes away leaves the list.
        qCAchievement c("C"_qs);
        // The achievement's destructor has to take it out of the list at the closing brace, or the
        // manager would keep a dangling pointer. The count goes from 1 to 2 and back to 1.
        m_Manager.Register(c);
    }
    EXPECT_EQ(m_Manager.GetCount(), 1u);
}

TEST_F(AchievementsTest, LocalAndNullManagers)
{
    qCLocalAchievementsManager local;
    qCAchievement achievement("L"_qs);
    local.Register(achievement);
    bool unlocked = true;
    EXPECT_TRUE(local.IsUnlocked(achievement, unlocked));
    EXPECT_FALSE(unlocked);
    EXPECT_TRUE(local.Unlock(achievement));
    // Unlocking the same achievement again succeeds but must not store its name twice, hence the
    // count of 1.
    EXPECT_TRUE(local.Unlock(achievement));
    EXPECT_EQ(local.GetUnlockedNames().GetCount(), 1u);
    // After the reset the same query answers false again, so the answer follows the stored names
    // and not the achievement's own state.
    EXPECT_TRUE(local.ResetAll());
    EXPECT_TRUE(local.IsUnlocked(achievement, unlocked));
    EXPECT_FALSE(unlocked);

    // This manager says it is unavailable, yet its calls return true. Success from it therefore
    // does not mean that a service is present.
    qCNullAchievementsManager& null = GetNullAchievementsManager();
    EXPECT_FALSE(null.IsAvailable());
    EXPECT_TRUE(null.IsUnlocked(achievement, unlocked));
    EXPECT_FALSE(unlocked);
    EXPECT_TRUE(null.Unlock(achievement));
    // Makes the fixture's manager the global instance again while the local one still exists, so
    // nothing global refers to the local manager once it is destroyed.
    m_Manager.SetInstance();
}

TEST_F(AchievementsTest, TrophyKeyGradesAndStateRecord)
{
    qCAchievement achievement("T"_qs);
    qCTString<qChar> key("ach"_qs);
    achievement.m_iTrophyIndex = 7;
    // Appends to what the string already holds: "ach" with trophy index 7 becomes "ach_trophy_7".
    achievement.AppendTrophyKey(key);
    EXPECT_STREQ(key.CStr(), "ach_trophy_7");
    EXPECT_STREQ(qCAchievement::GetTrophyGradeName(0), "platinum");
    EXPECT_STREQ(qCAchievement::GetTrophyGradeName(3), "bronze");
    EXPECT_STREQ(qCAchievement::GetTrophyGradeName(4), "");
    // No grade has been set yet, so this is the default. It is changed to 1 below to make the
    // stored value differ from it.
    EXPECT_EQ(achievement.GetTrophyGrade(), qCAchievement::Trophy_Bronze);

    // The description round-trips; state and links are not part of it.
    achievement.m_sText1 = "one"_qs;
    achievement.m_oUniqueId.m_u32Val3 = 33;
    achievement.SetTrophyGrade(1);
    achievement.m_bFlag = true;
    // Set to something other than the initial state, so the Unknown found after loading shows that
    // the state was not stored.
    achievement.SetState(qCAchievement::State_Unlocked);
    qCTVector<u8> buffer;
    ASSERT_TRUE(SaveObjectToBinaryBuffer(&achievement, buffer));
    qCAchievement read;
    ASSERT_TRUE(LoadObjectFromBinaryBuffer(&read, buffer));
    EXPECT_STREQ(read.GetName().CStr(), "T");
    EXPECT_STREQ(read.m_sText1.CStr(), "one");
    EXPECT_EQ(read.m_oUniqueId.m_u32Val3, 33u);
    EXPECT_EQ(read.m_iTrophyIndex, 7);
    EXPECT_EQ(read.GetTrophyGrade(), 1);
    EXPECT_TRUE(read.m_bFlag);
    EXPECT_EQ(read.GetState(), qCAchievement::State_Unknown);
}

TEST_F(AchievementsTest, UIntValueUnlocksAtTargetAndReportsProgress)
{
    CTestProgression progression;
    progression.AddUIntValue(qCAchievement("X"_qs), 0);
    progression.RegisterAll(); // target 3 and name "ACH_0" from the game
    std::vector<u32> progress;
    progression.GetOnProgress().ConnectFunction<&RecordProgress>(&progress);

    // The cast relies on value 0 having been added as an unsigned value; GetValue returns only the
    // common base.
    auto* value = static_cast<qCAchievedUInt*>(progression.GetValue(0));
    EXPECT_STREQ(value->GetAchievement().GetName().CStr(), "ACH_0");
    // With target 3 the counts 1 and 2 unlock nothing, and the third increment makes the one
    // service call. The fourth leaves the count at 3.
    progression.Increment(0);
    progression.Increment(0);
    EXPECT_EQ(m_Manager.m_uUnlocks, 0u);
    progression.Increment(0);
    EXPECT_EQ(m_Manager.m_uUnlocks, 1u);
    progression.Increment(0);
    EXPECT_EQ(value->m_uCount, 3u);
    EXPECT_EQ(m_Manager.m_uUnlocks, 1u);
    // Progress is reported only while the value was not yet achieved.
    EXPECT_EQ(progress, (std::vector<u32>{0, 0, 0}));
    // An index beyond the list, or of another kind, is ignored.
    progression.Increment(5);
    progression.SetFloat(0, 1.0f);
    EXPECT_EQ(value->m_uCount, 3u);
}

TEST_F(AchievementsTest, FloatValueUnlocksOncePerStep)
{
    CTestProgression progression;
    progression.AddFloatValue(qCAchievement("F"_qs), 0.0f);
    progression.RegisterAll();
    // The target is 10 for every float value: 9 stays below it, and 12 passes it and unlocks. The
    // exact target need not be hit.
    progression.SetFloat(0, 9.0f);
    EXPECT_EQ(m_Manager.m_uUnlocks, 0u);
    progression.SetFloat(0, 12.0f);
    EXPECT_EQ(m_Manager.m_uUnlocks, 1u);
    // Removes the other two reasons for not unlocking, the cached state and the service's own
    // list. What is left to hold back a second call is the value's memory of its last unlock at
    // 12.
    progression.GetValue(0)->GetAchievement().SetState(qCAchievement::State_Unknown);
    m_Manager.m_vUnlocked.Clear();
    progression.SetFloat(0, 12.0f); // same value as the last unlock: no second unlock
    EXPECT_EQ(m_Manager.m_uUnlocks, 1u);
}

TEST_F(AchievementsTest, ValueKindsAndBoolValue)
{
    CTestProgression progression;
    progression.AddBoolValue(qCAchievement("B"_qs));
    progression.AddFloatValue(qCAchievement("F"_qs), 1.0f);
    progression.AddUIntValue(qCAchievement("U"_qs), 1);
    EXPECT_EQ(progression.GetValueKind(0), 0u);
    EXPECT_EQ(progression.GetValueKind(1), 1u);
    EXPECT_EQ(progression.GetValueKind(2), 2u);
    // Index 3 is past the end and gives 0, the same number as a bool value. A caller has to
    // compare the index with the count to tell the two apart.
    EXPECT_EQ(progression.GetValueKind(3), 0u);
    progression.RegisterAll();
    progression.Achieve(0);
    progression.Achieve(0);
    EXPECT_EQ(m_Manager.m_uUnlocks, 1u);
    EXPECT_TRUE(progression.GetValue(0)->IsComplete());
    // Resetting clears progress but keeps the values registered, so the manager still lists 3.
    // Clearing removes the values and their registrations, and the list drops to 0.
    progression.ResetValues();
    EXPECT_FALSE(progression.GetValue(0)->IsComplete());
    EXPECT_EQ(m_Manager.GetCount(), 3u);
    progression.ClearValues();
    EXPECT_EQ(m_Manager.GetCount(), 0u);
}

TEST_F(AchievementsTest, ProgressionSaveAndLoad)
{
    CTestProgression saved;
    saved.AddBoolValue(qCAchievement("B"_qs));
    saved.AddUIntValue(qCAchievement("U"_qs), 3);
    saved.AddFloatValue(qCAchievement("F"_qs), 10.0f);
    saved.SetUInt(1, 2);
    saved.SetFloat(2, 4.5f);
    qCTVector<u8> buffer;
    ASSERT_TRUE(SaveObjectToBinaryBuffer(&saved, buffer));

    CTestProgression loaded;
    // A registered value that is not in the buffer: loading must replace the list and not add to
    // it, and must register the new values because the object was registered before.
    loaded.AddBoolValue(qCAchievement("old"_qs));
    loaded.RegisterAll();
    ASSERT_TRUE(LoadObjectFromBinaryBuffer(&loaded, buffer));
    ASSERT_EQ(loaded.GetValueCount(), 3u);
    EXPECT_TRUE(loaded.IsRegistered());
    EXPECT_EQ(static_cast<qCAchievedUInt*>(loaded.GetValue(1))->m_uCount, 2u);
    EXPECT_FLOAT_EQ(static_cast<qCAchievedFloat*>(loaded.GetValue(2))->m_fValue, 4.5f);
    // Registered again under the game's names and targets; the old value is gone.
    EXPECT_EQ(m_Manager.GetCount(), 3u);
    // The value was saved as "F". After loading it is found under the name built from its index.
    EXPECT_NE(m_Manager.FindAchievement("ACH_2"_qs), nullptr);
    EXPECT_EQ(static_cast<qCAchievedUInt*>(loaded.GetValue(1))->m_uTarget, 3u);

    // A damaged buffer fails without a crash.
    buffer.Shrink(buffer.GetCount() / 2);
    // A fresh object, so the failure has to come from the halved buffer and not from values loaded
    // before.
    CTestProgression damaged;
    EXPECT_FALSE(LoadObjectFromBinaryBuffer(&damaged, buffer));
}
TEST_F(AchievementsTest, ProgressionOfClassVersion11ReadsProgressIntoExistingValues)
{
    CTestProgression saved;
    saved.AddUIntValue(qCAchievement("U"_qs), 5);
    saved.AddFloatValue(qCAchievement("F"_qs), 10.0f);
    saved.SetUInt(0, 4);
    saved.SetFloat(1, 2.5f);
    saved.m_bWriteOldForm = true;
    auto* meta = static_cast<qCMetaClass*>(qIAchievementProgression::GetStaticMetaClass());
    // Changes the version of the class itself, not of this object, so everything saved until the
    // call below is recorded as 1.1.
    meta->SetVersion(1, 1);
    qCTVector<u8> buffer;
    const bool written = SaveObjectToBinaryBuffer(&saved, buffer);
    // Restored before the result is checked. A failing ASSERT_ returns at once and would leave the
    // class at 1.1 for the tests that follow.
    meta->SetVersion(qIAchievementProgression::kVersionMajor, qIAchievementProgression::kVersionMinor);
    ASSERT_TRUE(written);

    // The old form holds nothing but progress, so the same kinds of values must already be there
    // in the same order. The pointers are kept to check that loading fills these objects and does
    // not replace them.
    CTestProgression loaded;
    qIAchievedValue* count = loaded.AddUIntValue(qCAchievement("U"_qs), 5);
    qIAchievedValue* amount = loaded.AddFloatValue(qCAchievement("F"_qs), 10.0f);
    ASSERT_TRUE(LoadObjectFromBinaryBuffer(&loaded, buffer));
    // The same value objects, with the stored progress.
    ASSERT_EQ(loaded.GetValueCount(), 2u);
    EXPECT_EQ(loaded.GetValue(0), count);
    EXPECT_EQ(loaded.GetValue(1), amount);
    EXPECT_EQ(static_cast<qCAchievedUInt*>(count)->m_uCount, 4u);
    EXPECT_FLOAT_EQ(static_cast<qCAchievedFloat*>(amount)->m_fValue, 2.5f);
}
} // namespace
