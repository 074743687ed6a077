// Activators and activables in a running scene: required numbers, inactive activables, the
// by-identifier rules, despawning entities, and the activable's stored layouts.
#include "entity/SpawnerSceneTestSupport.h"

#include "app/SettingsTestSupport.h"
#include "game/level_mechanics/TkActivators.h"
#include "game/player/TkPlayerTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Builds a scene of switches and doors, then drives it by hand. AddSwitch and AddDoor queue
// spawners and return their settings, which a test may still change until Start; afterwards Switch
// and Cpnt look up the live components by name. Results are read from a static journal to which
// the door's target components append "name+ " when switched on and "name- " when switched off.
class TkActivatorsTest : public SpawnerScene
{
protected:
    // A spawner named name whose entity holds an activator of the listed spawners, active or not.
    qCTkEntityCpntActivatorSettings* AddSwitch(const char* name, std::initializer_list<const char*> targets,
                                               u32 identifier = 0, bool byId = false)
    {
        auto* spawner = new qCEntitySpawnerGo;
        spawner->SetName(qCTString<qChar>(name));
        qCTkEntityCpntActivatorSettings* settings = byId ? new qCTkEntityCpntActivatorByIdSettings
                                                         : new qCTkEntityCpntActivatorSettings;
        // The identifier argument has an effect for the by-identifier kind alone; a plain
        // activator ignores it.
        if (byId)
            static_cast<qCTkEntityCpntActivatorByIdSettings*>(settings)->m_uIdentifier = identifier;
        TkName(*settings, "activator");
        // "door" becomes "level:door", so a target must equal the name given to AddDoor as
        // spawnerName.
        for (const char* target : targets)
            settings->m_oSpawners.Append(qCTString<qChar>((std::string("level:") + target).c_str()));
        spawner->GetSettings().AddCpntSettings(settings);
        Add(spawner);
        return settings;
    }
    // A spawner whose entity holds an activable "name" with targets "name.1" and "name.2".
    qCTkEntityCpntActivableSettings* AddDoor(qCEntitySpawnerGo*& spawner, const char* spawnerName,
                                             std::initializer_list<const char*> activables, bool active = true)
    {
        spawner = new qCEntitySpawnerGo;
        spawner->SetName(qCTString<qChar>(spawnerName));
        qCTkEntityCpntActivableSettings* first = nullptr;
        for (const char* name : activables)
        {
            const std::string n(name);
            qCTkEntityCpntActivableSettings* settings;
            // The prefix "id" selects the by-identifier kind and the rest is its number: "id7"
            // gives 7. A name that starts with "id" but continues without digits makes std::stoul
            // throw.
            if (n.rfind("id", 0) == 0)
            {
                auto* byId = new qCTkEntityCpntActivableByIdSettings;
                byId->m_uIdentifier = u32(std::stoul(n.substr(2)));
                settings = byId;
            }
            else
                settings = new qCTkEntityCpntActivableSettings;
            TkName(*settings, name);
            settings->m_bInitiallyActive = active;
            // The picks name the two journal components added below; both sides must build the
            // same "name.1" and "name.2" strings.
            TkPick(settings->m_oFirstTarget, (n + ".1").c_str());
            TkPick(settings->m_oSecondTarget, (n + ".2").c_str());
            spawner->GetSettings().AddCpntSettings(settings);
            spawner->GetSettings().AddCpntSettings(new CJournalCpntSettings((n + ".1").c_str()));
            spawner->GetSettings().AddCpntSettings(new CJournalCpntSettings((n + ".2").c_str()));
            // The caller gets the settings of the first listed activable, or null for an empty
            // list.
            if (!first)
                first = settings;
        }
        Add(spawner);
        return first;
    }
    // Looks a component up by the hash of its name in the spawner's current entity, so the entity
    // must have been spawned. Pointers obtained here belong to that entity; ask again after a
    // respawn.
    static qIEntityCpnt* Cpnt(qCEntitySpawnerGo* spawner, const char* name)
    {
        const u32 id = qCHashId(qCTStringRef<qChar>(name)).GetId();
        return spawner->GetEntity()->FindCpntByName(&id);
    }
    // Searches the scene's objects by spawner name and returns null when none matches. The cast
    // holds because the names asked for belong to spawners.
    qIEntityCpnt* Switch(const char* name)
    {
        for (qCGameObject* object : m_vpObjects)
            if (std::string(object->GetName().CStr()) == name)
                return Cpnt(static_cast<qCEntitySpawnerGo*>(object), "activator");
        return nullptr;
    }
    // Outlive the scene, whose stop still publishes.
    CTkValueLog m_aoCounts[2];
    // Swapping takes the text and empties the static journal in one go, so a call returns what was
    // written since the previous one. Calling it and dropping the result discards start-up
    // entries.
    static std::string Journal()
    {
        std::string out;
        out.swap(CJournalCpnt::s_sJournal);
        return out;
    }
};
} // namespace

// With one link the required number is 1. Switching off reaches gate.1 but not gate.2, which stays
// on.
TEST_F(TkActivatorsTest, OneActivatorSwitchesBothTargetsOnAndTheFirstOff)
{
    AddSwitch("lever", {"door"});
    qCEntitySpawnerGo* door = nullptr;
    AddDoor(door, "door", {"gate"});
    Start();
    auto* gate = static_cast<qCTkEntityCpntActivable*>(Cpnt(door, "gate"));
    EXPECT_EQ(gate->GetLinkCount(), 1u);
    Journal();
    Switch("lever")->Activate();
    EXPECT_EQ(Journal(), "gate.1+ gate.2+ ");
    Switch("lever")->Deactivate();
    EXPECT_EQ(Journal(), "gate.1- ");
}

// Two levers drive one gate. Without the count both links are required: a gives 1 of 2, b opens
// it, and a going off closes it at 1. With the count, the picker's default of 1 is enough: a opens
// it, b changes nothing, and after a goes off the remaining 1 still holds it open.
TEST_F(TkActivatorsTest, TheRequiredNumberIsEveryLinkOrThePickersValue)
{
    for (const bool useCount : {false, true})
    {
        // GoogleTest calls SetUp before the body and TearDown after it, so this extra pair gives
        // each pass a fresh scene and keeps the calls balanced.
        TearDown();
        m_vpObjects.clear();
        SetUp();
        AddSwitch("a", {"door"});
        AddSwitch("b", {"door"});
        qCEntitySpawnerGo* door = nullptr;
        // Changed after the spawner was queued but before Start creates the entity from its
        // settings.
        AddDoor(door, "door", {"gate"})->m_bUseRequiredCount = useCount;
        Start();
        // The bool picks the log, 0 or 1, so the second pass does not append to the first one's
        // numbers.
        CTkValueLog& counts = m_aoCounts[useCount];
        Cpnt(door, "gate")
            ->GetValueListeners(qCTkEntityCpntActivable::kActivationCountValueId)
            ->Append(qCEntityValueListener::FromMember<&CTkValueLog::OnArg>(&counts));
        Journal();
        Switch("a")->Activate();
        EXPECT_EQ(Journal(), useCount ? "gate.1+ gate.2+ " : "") << useCount;
        Switch("b")->Activate();
        EXPECT_EQ(Journal(), useCount ? "" : "gate.1+ gate.2+ ") << useCount;
        Switch("a")->Deactivate();
        EXPECT_EQ(Journal(), useCount ? "" : "gate.1- ") << useCount;
        // The published count follows the switches alike in both passes; the required number
        // affects the targets, not the count.
        EXPECT_EQ(counts.Joined(), "1 2 1");
    }
}

// The count goes up to 1 while the gate is inactive, yet no target is touched. Activating the gate
// then switches gate.1 on and leaves gate.2 alone, unlike a lever pulled on an active gate.
TEST_F(TkActivatorsTest, AnInactiveActivableCountsAndActivatesItsFirstTargetOnlyWhenItComesOn)
{
    AddSwitch("lever", {"door"});
    qCEntitySpawnerGo* door = nullptr;
    AddDoor(door, "door", {"gate"}, false);
    Start();
    Journal();
    Switch("lever")->Activate();
    EXPECT_EQ(Journal(), "");
    auto* gate = static_cast<qCTkEntityCpntActivable*>(Cpnt(door, "gate"));
    EXPECT_EQ(gate->GetActiveCount(), 1);
    gate->Activate();
    EXPECT_EQ(Journal(), "gate.1+ ");
}

// The lever carries 7, so id7 and plain are linked while id8 gets no link at all.
TEST_F(TkActivatorsTest, ByIdentifierCountsItsOwnIdentifierAndPlainActivablesOnly)
{
    AddSwitch("lever", {"door"}, 7, true);
    qCEntitySpawnerGo* door = nullptr;
    AddDoor(door, "door", {"id7", "id8", "plain"});
    Start();
    auto* lever = static_cast<qCTkEntityCpntActivatorById*>(Switch("lever"));
    EXPECT_EQ(lever->GetMatching().size(), 1u);
    EXPECT_EQ(lever->GetOthers().size(), 1u);
    EXPECT_EQ(lever->GetActivables().size(), 1u);
    EXPECT_EQ(static_cast<qCTkEntityCpntActivable*>(Cpnt(door, "id8"))->GetLinkCount(), 0u);
    Journal();
    lever->Activate();
    // The plain activable comes first although the door lists id7 before it, so the order is not
    // that of the door's settings.
    EXPECT_EQ(Journal(), "plain.1+ plain.2+ id7.1+ id7.2+ ");
    // The entity goes while the lever is on: counted down, unlinked, forgotten.
    auto* plain = static_cast<qCTkEntityCpntActivable*>(Cpnt(door, "plain"));
    auto* id7 = static_cast<qCTkEntityCpntActivable*>(Cpnt(door, "id7"));
    lever->UnlinkEntity(door->GetEntity());
    EXPECT_EQ(plain->GetActiveCount(), 0);
    EXPECT_EQ(id7->GetLinkCount(), 0u);
    EXPECT_TRUE(lever->GetMatching().empty() && lever->GetOthers().empty() && lever->GetActivables().empty());
}

// The lever stays on throughout. Despawning must empty its list, or it would keep a pointer into a
// dead entity; spawning again must link the new gate and count it at once.
TEST_F(TkActivatorsTest, ADespawnedEntityIsCountedDownAndAnotherSpawnLinksAgain)
{
    AddSwitch("lever", {"door"});
    qCEntitySpawnerGo* door = nullptr;
    AddDoor(door, "door", {"gate"});
    Start();
    Switch("lever")->Activate();
    auto* lever = static_cast<qCTkEntityCpntActivator*>(Switch("lever"));
    ASSERT_EQ(lever->GetActivables().size(), 1u);
    door->Despawn();
    EXPECT_TRUE(lever->GetActivables().empty());
    Journal();
    door->Spawn();
    ASSERT_EQ(lever->GetActivables().size(), 1u);
    // Fetched after Spawn, since the gate of the earlier entity went with it.
    auto* gate = static_cast<qCTkEntityCpntActivable*>(Cpnt(door, "gate"));
    EXPECT_EQ(gate->GetLinkCount(), 1u);
    EXPECT_EQ(gate->GetActiveCount(), 1) << "the lever is still on";
}

// Writes in each older layout and reads with the current one. Required count, first target and
// identifier survive from minor 0; the flag is kept from minor 1 and the second target from minor
// 2.
TEST(TkActivableSettings, EveryStoredMinorReadsBack)
{
    EnsureMetaStarted();
    for (u32 minor = 0; minor <= qCTkEntityCpntActivableSettings::kVersionMinor; ++minor)
    {
        qCTkEntityCpntActivableByIdSettings written;
        written.m_oRequiredCount.m_oDefault.SetInt(3);
        written.m_bUseRequiredCount = false;
        TkPick(written.m_oFirstTarget, "first");
        TkPick(written.m_oSecondTarget, "second");
        written.m_uIdentifier = 9;
        std::string text;
        {
            const qIMetaClass* classes[] = {qCTkEntityCpntActivableSettings::GetStaticMetaClass()};
            // Older layouts apply while this object lives. The inner block ends it before the text
            // is read. Just the base class is listed, which is why the derived identifier 9 comes
            // back at every minor.
            const CMetaOlderVersions older(classes, 1, minor);
            text = SaveToText(written);
        }
        qCTkEntityCpntActivableByIdSettings read;
        ASSERT_TRUE(LoadFromText(text, read)) << minor;
        EXPECT_EQ(read.m_oRequiredCount.m_oDefault.GetInt(), 3) << minor;
        // False was written, so the true expected at minor 0 can only be the value used when the
        // field is not stored.
        EXPECT_EQ(read.m_bUseRequiredCount, minor == 0) << minor;
        EXPECT_EQ(read.m_oFirstTarget.m_oMainId.GetId() != 0, true) << minor;
        EXPECT_EQ(read.m_oSecondTarget.m_oMainId.GetId() != 0, minor >= 2) << minor;
        EXPECT_EQ(read.m_uIdentifier, 9u) << minor;
    }
}
