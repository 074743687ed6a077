/*
 * Tests two components that switch others of the same entity: a state, which works through lists
 * of activations and deactivations when it is entered and left, and a machine, which keeps its
 * listed components from being active together. Make puts a, b, c and d at indexes 0 to 3, so the
 * component under test sits at index 4. Results are read through Active, one digit per component,
 * and order through the journal. Further tests cover registration data and loading of the current
 * and earlier stored forms.
 */
#include "entity/EntityCpntState.h"
#include "entity/EntityCpntGameCall.h"
#include "entity/EntityCpntNamedEventListener.h"
#include "EntityTestSupport.h"

#include "app/SettingsTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "meta/MetaClass.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
qCEntityCpntPicker Picker(const char* name)
{
    qCEntityCpntPicker picker;
    picker.m_oMainId.SetNameString(qCTString<qChar>(name));
    return picker;
}

// Empty text is answered without calling CStr(), so the result does not depend on what that
// returns for an empty string.
std::string Text(const qCTString<qChar>& text)
{
    return text.IsEmpty() ? std::string() : std::string(text.CStr(), text.GetLength());
}

void Name(qIEntityCpntSettings& settings, const char* name)
{
    settings.m_oName.SetNameString(qCTString<qChar>(name));
}

class EntityCpntStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        // The journal is static and outlives a test, so entries of the previous test would
        // otherwise still be in it.
        CJournalCpnt::s_sJournal.clear();
        Name(m_oMachine, "sm");
        Name(m_oState, "st");
    }

    // An entity of a, b, c, d, then the given settings, built with the test host.
    void Make(std::initializer_list<qIEntityCpntSettings*> extra)
    {
        // The vector holds plain pointers to settings owned by the caller. Their order fixes the
        // component indexes: the first extra one becomes Cpnt(4).
        m_vpSettings.Clear();
        for (qIEntityCpntSettings* s : std::initializer_list<qIEntityCpntSettings*>{&m_oA, &m_oB, &m_oC, &m_oD})
            m_vpSettings.Append(s);
        for (qIEntityCpntSettings* s : extra)
            m_vpSettings.Append(s);
        m_pEntity = std::make_unique<qCEntity>();
        m_pEntity->SetSceneHost(&m_oHost);
        m_pEntity->Build(m_vpSettings);
        // Cleared once more so that the journal holds only what happens after building.
        CJournalCpnt::s_sJournal.clear();
    }
    qIEntityCpnt* Cpnt(u32 i) const { return m_pEntity->GetCpnts()[i]; }
    // "1" per active component among a, b, c, d.
    std::string Active() const
    {
        std::string out;
        for (u32 i = 0; i < 4; ++i)
            out += Cpnt(i)->IsActive() ? "1" : "0";
        return out;
    }
    std::string Journal() const { return CJournalCpnt::s_sJournal; }

    CTestEntityHost m_oHost;
    CJournalCpntSettings m_oA{"a"}, m_oB{"b"}, m_oC{"c"}, m_oD{"d"};
    qCEntityCpntStateMachineSettings m_oMachine;
    qCEntityCpntStateSettings m_oState;
    qCTVector<qIEntityCpntSettings*> m_vpSettings;
    // Declared last and so destroyed first, while the host and the settings it was built from
    // still exist.
    std::unique_ptr<qCEntity> m_pEntity;
};
} // namespace

TEST_F(EntityCpntStateTest, Registration)
{
    struct Case
    {
        const qIMetaClass* meta;
        u32 typeId;
        const char* label;
        int minor; // -1: not checked
        const char* help;
    };
    // Ids, labels and help texts are spelled out instead of taken from the classes, so an
    // accidental change fails here and does not pass unnoticed.
    const Case cases[] = {
        {qCEntityCpntStateSettings::s_pMetaClass, 0x0F80BD46u, "State", 2,
         "Allow to activate/deactivate a list of cpnts when activated/deactivated."},
        {qCEntityCpntState::s_pMetaClass, 0x0F80BD4Bu, "", -1, ""},
        {qCEntityCpntStateMachineSettings::s_pMetaClass, 0x10906222u, "State Machine", 0,
         "While activated, ensure only one cpnt of a list is activated at once.\t\t\t\t\t\t\n"
         "When activated, activates the first cpnt of the list by default."},
        {qCEntityCpntStateMachine::s_pMetaClass, 0x10906223u, "", -1, ""},
    };
    for (const Case& c : cases)
    {
        // Must come before the trace line, which already reads the name through this pointer.
        ASSERT_NE(c.meta, nullptr);
        SCOPED_TRACE(c.meta->GetName().CStr());
        EXPECT_EQ(c.meta->GetTypeId(), c.typeId);
        EXPECT_EQ(Text(c.meta->GetLabel()), c.label);
        EXPECT_EQ(Text(c.meta->GetDescription()), c.help);
        if (c.minor >= 0)
        {
            EXPECT_EQ(c.meta->GetVersion(), (qSClassVersion{1, u16(c.minor)}));
        }
    }
    EXPECT_EQ(m_oState.GetOrderPriority(), 990);
    EXPECT_EQ(m_oMachine.GetOrderPriority(), 990);
    EXPECT_EQ(m_oState.GetCpntMetaClass(), qCEntityCpntState::s_pMetaClass);
    EXPECT_EQ(m_oMachine.GetCpntMetaClass(), qCEntityCpntStateMachine::s_pMetaClass);
}

TEST_F(EntityCpntStateTest, ScriptingSettingsFileThemselvesUnderScripting)
{
    for (const qIMetaClass* meta :
         {qCEntityCpntStateSettings::s_pMetaClass, qCEntityCpntStateMachineSettings::s_pMetaClass,
          qCEntityCpntNamedEventListenerSettings::s_pMetaClass, qCEntityCpntGameCallSettings::s_pMetaClass})
    {
        SCOPED_TRACE(meta->GetName().CStr());
        const qCMetaClassCategory& category = GetCategory(meta);
        EXPECT_EQ(Text(category.GetName()), "Scripting");
        EXPECT_EQ(Text(category.GetIconPath()), "Editor\\Icon\\16-script.png");
    }
}

TEST_F(EntityCpntStateTest, MachineKeepsOneStateOn)
{
    for (const char* name : {"a", "b", "zz", "c"})
        m_oMachine.m_vStates.Append(Picker(name));
    Make({&m_oMachine});
    // The unchecked cast holds because the machine's settings are the only extra ones and so
    // follow the four journal components.
    auto* machine = static_cast<qCEntityCpntStateMachine*>(Cpnt(4));
    ASSERT_EQ(machine->GetStates().GetCount(), 3u); // the unknown name is left out

    // b and c are on before the machine is. On activation it clears them and starts the first of
    // its list, which turns 0110 into 1000.
    Cpnt(1)->Activate();
    Cpnt(2)->Activate();
    machine->Activate();
    EXPECT_EQ(Active(), "1000");

    // Activating c directly, not through the machine, is enough: the machine hears of it by signal
    // and switches a off.
    Cpnt(2)->Activate();
    EXPECT_EQ(Active(), "0010");
    Cpnt(2)->Deactivate();
    EXPECT_EQ(Active(), "0000"); // leaving a state switches nothing on

    // Once the machine is off, states no longer exclude each other and stay as they are.
    Cpnt(1)->Activate();
    machine->Deactivate();
    EXPECT_EQ(Active(), "0100");
    Cpnt(0)->Activate();
    EXPECT_EQ(Active(), "1100");
    // The machine must disconnect from its states when it goes off. A connection left behind would
    // go on switching components for an inactive machine.
    EXPECT_EQ(Cpnt(0)->m_oActivationBeginSignal.GetCount(), 0u);
}

TEST_F(EntityCpntStateTest, AStateListedTwiceIsNotSwitchedOffByItself)
{
    // a stands at places 0 and 2. Whether a state is another one has to be judged by component and
    // not by place, or entry 2 would switch off the a that entry 0 has just reported.
    for (const char* name : {"a", "b", "a"})
        m_oMachine.m_vStates.Append(Picker(name));
    Make({&m_oMachine});
    Cpnt(4)->Activate();
    Cpnt(1)->Activate();
    Cpnt(0)->Activate();
    EXPECT_EQ(Active(), "1000");
    Cpnt(4)->Deactivate();
    // Two entries for one component must not leave a connection over; it would show here as a
    // count above 0.
    EXPECT_EQ(Cpnt(0)->m_oActivationBeginSignal.GetCount(), 0u);
}

TEST_F(EntityCpntStateTest, StateListsFollowItsActivation)
{
    using S = qCEntityCpntStateSettings;
    // The lists are chosen to undo each other: a comes on at entering and goes off at leaving, d
    // the other way round. b is both a start-up entry and an in-state one, and c is only in the
    // ordinary list, so c tells which kind of entry took place.
    m_oState.m_avLists[S::List_EnterActivations].Append(Picker("a"));
    m_oState.m_avLists[S::List_StartUpEnterActivations].Append(Picker("b"));
    m_oState.m_avLists[S::List_OrdinaryEnterActivations].Append(Picker("c"));
    m_oState.m_avLists[S::List_EnterDeactivations].Append(Picker("d"));
    m_oState.m_avLists[S::List_LeaveActivations].Append(Picker("d"));
    m_oState.m_avLists[S::List_LeaveDeactivations].Append(Picker("a"));
    m_oState.m_avLists[S::List_InState].Append(Picker("b"));
    m_oState.m_bInitiallyActive = true;
    m_oD.m_bInitiallyActive = true;
    Make({&m_oState});

    // Started with the entity: the start-up list, never the ordinary one; d (started earlier) is
    // switched off on entering.
    m_pEntity->EnterScene();
    // c off shows that the ordinary list was skipped, and d off that the enter deactivations were
    // made.
    EXPECT_EQ(Active(), "1100");
    Cpnt(4)->Deactivate();
    EXPECT_EQ(Active(), "0001"); // in-state b off, leave list: a off, d on

    CJournalCpnt::s_sJournal.clear();
    Cpnt(4)->Activate();
    // This entry is not part of the start-up, so c comes on as well. The journal fixes the order:
    // deactivations, enter activations, ordinary activations, then the in-state list.
    EXPECT_EQ(Journal(), "d- a+ c+ b+ ");
    EXPECT_EQ(Active(), "1110");

    // Leaving the scene deactivates everything: the leave activations are not made.
    m_pEntity->LeaveScene();
    // Had the leave activations been made, d would be on and this would read 0001.
    EXPECT_EQ(Active(), "0000");
}

TEST_F(EntityCpntStateTest, StoredFormAndTheFirstVersionsFlag)
{
    using S = qCEntityCpntStateSettings;
    // A different name per list, so two lists swapped in the stored order would be noticed.
    for (u32 i = 0; i < S::List_Count; ++i)
        m_oState.m_avLists[i].Append(Picker(std::string(1, char('a' + i)).c_str()));
    std::string text = SaveToText(m_oState);
    qCEntityCpntStateSettings back;
    ASSERT_TRUE(LoadFromText(text, back)) << text;
    for (u32 i = 0; i < S::List_Count; ++i)
    {
        // ASSERT rather than EXPECT, because the next line indexes the first element.
        ASSERT_EQ(back.m_avLists[i].GetCount(), 1u);
        EXPECT_EQ(back.m_avLists[i][0].m_oMainId.GetId(), m_oState.m_avLists[i][0].m_oMainId.GetId()) << i;
    }

    // Version 1.1: no in-state list.
    std::string v11 = text;
    // The text saved above is relabelled as 1.1. The in-state list must then come back empty while
    // the leave deactivations still load.
    ASSERT_TRUE(SetRecordedVersion(v11, "qCEntityCpntStateSettings", "1.1")) << v11;
    qCEntityCpntStateSettings old;
    ASSERT_TRUE(LoadFromText(v11, old)) << v11;
    EXPECT_EQ(old.m_avLists[S::List_InState].GetCount(), 0u);
    EXPECT_EQ(old.m_avLists[S::List_LeaveDeactivations].GetCount(), 1u);

    // Version 1.0: a bool between the base part and the lists, taken as the auto-deactivation flag.
    std::string v10 = v11;
    ASSERT_TRUE(SetRecordedVersion(v10, "qCEntityCpntStateSettings", "1.0")) << v10;
    // The length line occurs once per list, as they hold one entry each. Replacing a single
    // occurrence puts the bool ahead of the first list only.
    ASSERT_TRUE(ReplaceOnce(v10, "u|Vector.Length=1\n", "b|=1\nu|Vector.Length=1\n")) << v10;
    qCEntityCpntStateSettings first;
    ASSERT_TRUE(LoadFromText(v10, first)) << v10;
    EXPECT_TRUE(first.m_bAutoDeactivate);
    // Shows that loading stays in step after the extra bool: the first list still has its one
    // entry with the right id.
    ASSERT_EQ(first.m_avLists[S::List_EnterActivations].GetCount(), 1u);
    EXPECT_EQ(first.m_avLists[S::List_EnterActivations][0].m_oMainId.GetId(),
              m_oState.m_avLists[S::List_EnterActivations][0].m_oMainId.GetId());

    qCEntityCpntStateMachineSettings machine;
    machine.m_vStates.Append(Picker("a"));
    machine.m_vStates.Append(Picker("b"));
    qCEntityCpntStateMachineSettings machineBack;
    ASSERT_TRUE(LoadFromText(SaveToText(machine), machineBack));
    ASSERT_EQ(machineBack.m_vStates.GetCount(), 2u);
    // The second entry is compared because the order matters to the machine, which starts the
    // first of its list.
    EXPECT_EQ(machineBack.m_vStates[1].m_oMainId.GetId(), machine.m_vStates[1].m_oMainId.GetId());
}
