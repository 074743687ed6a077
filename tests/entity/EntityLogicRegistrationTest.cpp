// Registration records of the logic components: what level data finds them by (type id, name,
// version) and what the entity asks of their settings (component class, category, order, default
// of the auto-deactivation flag).
#include "EntityLogicTestSupport.h"

#include "entity/EntityCpntCounter.h"
#include "entity/EntityCpntEnhancedStateMachine.h"
#include "entity/EntityCpntEnhancedStateMove.h"
#include "entity/EntityCpntPerformanceProfileValue.h"
#include "entity/EntityCpntRandom.h"
#include "entity/EntityCpntSelectors.h"
#include "entity/EntityCpntSequence.h"
#include "entity/EntityCpntSmoothValue.h"
#include "entity/EntityCpntStringFormatValue.h"
#include "entity/EntityCpntTester.h"
#include "entity/EntityCpntTimer.h"
#include "entity/EntityCpntValueAnim.h"
#include "entity/EntityCpntValueMixer.h"
#include "entity/EntityCpntValueSelectors.h"
#include "entity/gameplay/SimpleMove.h"
#include "meta/RegisteredClassTestSupport.h"

#include <memory>

namespace
{
// Joins a registration record with what only a live object can answer. The record and the category
// are read from the meta class, while the component class, order and flag are asked of an instance
// created through it.
struct SSettingsRow
{
    qSExpectedClass expected;
    u32 cpntTypeId;
    const char* category; // "Basic": none of its own, the base's
    // The category does not fix this number: "Scripting" rows hold both 980 and 990, and "WIP
    // Tiklins" rows both 990 and 0, so it is stated for each row.
    i32 order;
    bool autoDeactivate;
};

// Component ids are written out because no fixed offset links them to the settings ids: the
// counter's is one above (0x1163B2A3, 0x1163B2A4), the timer's two below (0x0F8112E5, 0x0F8112E3)
// and the state move's is nowhere near (0x132CBFC0, 0x01EADFF9). The state move row is also the
// one whose base is another settings class rather than qIEntityCpntSettings itself.
const SSettingsRow kSettings[] = {
    {{"qCEntityCpntCounterSettings", 0x1163B2A3u, "qIEntityCpntSettings", {1, 2}, "Counter"}, 0x1163B2A4u, "Basic", 1000, false},
    {{"qCEntityCpntTimerSettings", 0x0F8112E5u, "qIEntityCpntSettings", {1, 7}, "Timer"}, 0x0F8112E3u, "Basic", 1000, false},
    {{"qCEntityCpntBasicRandomSettings", 0x0FD406CCu, "qIEntityCpntSettings", {1, 1}, "Basic Random"}, 0x0FD406CFu, "Random", 0, true},
    {{"qCEntityCpntRangedRandomSettings", 0x11355E9Cu, "qIEntityCpntSettings", {1, 2}, "Ranged Random"}, 0x11355E9Au, "Random", 0, true},
    {{"qCEntityCpntWeightedRandomSettings", 0x108DEA00u, "qIEntityCpntSettings", {1, 0}, "Weighted Random"}, 0x108DEA04u, "Random", 0, true},
    {{"qCEntityCpntTesterSettings", 0x0F811190u, "qIEntityCpntSettings", {1, 5}, "Cpnt Value Tester"}, 0x0F8111A2u, "Scripting", 980, true},
    {{"qCEntityCpntSwitchSelectorSettings", 0x10DA67D5u, "qIEntityCpntSettings", {1, 0}, "Component SwitchSelector"}, 0x10DA67DAu, "Scripting", 990, false},
    {{"qCEntityCpntSequenceSettings", 0x103AFDAFu, "qIEntityCpntSettings", {1, 1}, "Sequence"}, 0x103AFDACu, "Scripting", 990, false},
    {{"qCEntityCpntSelectorSettings", 0x103C41D0u, "qIEntityCpntSettings", {1, 1}, "Component Selector"}, 0x103C41D3u, "Scripting", 990, false},
    {{"qCEntityCpntValueSelectorSettings", 0x106FBF6Bu, "qIEntityCpntSettings", {1, 1}, "Value Selector"}, 0x106FBF68u, "Value", 0, false},
    {{"qCEntityCpntValueSwitchSelectorSettings", 0x12E70F47u, "qIEntityCpntSettings", {1, 0}, "Value Switch Selector"}, 0x12E70F4Bu, "Value", 0, false},
    {{"qCEntityCpntValueMixerSettings", 0x103C0504u, "qIEntityCpntSettings", {1, 1}, "Value Mixer"}, 0x103C0509u, "Value", 0, false},
    {{"qCEntityCpntSmoothValueSettings", 0x1074E030u, "qIEntityCpntSettings", {1, 3}, "Smooth Value"}, 0x1074E0EAu, "Value", 0, false},
    {{"qCEntityCpntValueAnimSettings", 0x11493972u, "qIEntityCpntSettings", {1, 5}, "Value Anim"}, 0x11493973u, "Value", 0, false},
    {{"qCEntityCpntStringFormatValueSettings", 0x137FC593u, "qIEntityCpntSettings", {1, 0}, "String format"}, 0x137FC595u, "Value", 0, false},
    {{"qCEntityCpntFloatPerformanceProfileConstantValueSettings", 0x14F39A3Du, "qIEntityCpntSettings", {1, 0},
      "Float Performance Profile Constant Value"},
     0x14F39A3Eu, "Value", 0, false},
    {{"qCEntityCpntEnhancedStateMachineSettings", 0x132382B1u, "qIEntityCpntSettings", {1, 0}, "Enhanced State Machine"},
     0x132382B2u, "WIP Tiklins", 990, false},
    {{"qCEntityCpntEnhancedStateSettings", 0x132374F6u, "qIEntityCpntSettings", {1, 3}, "Enhanced State"},
     0x132374F7u, "WIP Tiklins", 990, false},
    {{"qCEntityCpntEnhancedStateMoveSettings", 0x132CBFC0u, "qCEntityCpntEnhancedStateSettings", {1, 2},
      "Enhanced State - Move"},
     0x01EADFF9u, "WIP Tiklins", 990, false},
    {{"qCEntityCpntSimpleMoveSettings", 0x132635ADu, "qIEntityCpntSettings", {1, 6}, "Simple Move (WIP Tiklins)"},
     0x132635AEu, "WIP Tiklins", 0, false},
};

// Classes that are not component settings, so they have no component, category, order or flag to
// compare. Labels repeat here ("Entry" and "Value Entry" occur twice each), which is why rows are
// looked up by type id. The last row gives no base and no label and leaves its version empty.
const qSExpectedClass kOthers[] = {
    {"qCEntityCpntTimerPersistentData", 0x14EBDE84u, "qCEntityCpntPersistentData", {1, 3}, "Timer Persistent Data"},
    {"qCEntityCpntBasicRandomPersistentData", 0x10429F60u, "qCEntityCpntPersistentData", {1, 0}, "Entity Cpnt BasicRandom Persistent Data"},
    {"qCEntityCpntRangedRandomPersistentData", 0x11355E9Bu, "qCEntityCpntPersistentData", {1, 0}, "Entity Cpnt RangedRandom Persistent Data"},
    {"qCEntityCpntWeightedRandomPersistentData", 0x108DF48Du, "qCEntityCpntPersistentData", {1, 0}, "Entity Cpnt WeightedRandom Persistent Data"},
    {"qCWeightedRandomPicker", 0x108DF539u, "qISerializable", {1, 1}, "Weighted Random Picker"},
    {"qIEntityCpntTestSettings", 0x10C5058Cu, "qISerializable", {1, 0}, "Test"},
    {"qCEntityCpntIntTestSettings", 0x10C669F1u, "qIEntityCpntTestSettings", {1, 0}, "Int Test"},
    {"qCEntityCpntFloatTestSettings", 0x10C51CC6u, "qIEntityCpntTestSettings", {1, 0}, "Float Test"},
    {"qCEntityCpntBoolTestSettings", 0x10C5061Fu, "qIEntityCpntTestSettings", {1, 0}, "Bool Test"},
    {"qCEntityCpntSimpleBoolTestSettings", 0x10F38895u, "qIEntityCpntTestSettings", {1, 0}, "Simple Bool Test"},
    {"qCCombinerCpntTestSettings", 0x10C505CCu, "qIEntityCpntTestSettings", {1, 0}, "Combiner Test"},
    {"qCEntityCpntSwitchSelectorEntrySettings", 0x10DA67D2u, "qISerializable", {1, 0}, "Entry"},
    {"qCEntityCpntSelectorEntrySettings", 0x103C41CBu, "qISerializable", {1, 0}, "Entry"},
    {"qCEntityCpntValueSelectorEntrySettings", 0x106FC103u, "qISerializable", {1, 0}, "Value Entry"},
    {"qCEntityCpntValueSwitchSelectorEntrySettings", 0x12E70F44u, "qISerializable", {1, 0}, "Value Entry"},
    {"qCMixerValue", 0x103C06D3u, "qISerializable", {1, 1}, "Mixer Value"},
    {"qCStringFormatEntryPicker", 0x137FDEE7u, "qISerializable", {1, 0}, "String entry"},
    {"qCStringFormatEntryListener", 0x137FE0F6u, nullptr, {}, nullptr},
};
} // namespace

// Each settings row goes from type id to meta class, then to a created instance, then to the
// component's meta class, so one pass covers both ends of the link between settings and component.
TEST(EntityLogicRegistration, SettingsClassesMatchTheTable)
{
    EnsureMetaStarted();
    for (const SSettingsRow& row : kSettings)
    {
        // All rows fail on the same source lines, so the trace is what tells which class a failure
        // belongs to.
        SCOPED_TRACE(row.expected.m_pName);
        const qIMetaClass* meta = FindMetaClassById(row.expected.m_uTypeId, false);
        ExpectRegisteredClass(meta, row.expected);
        // A class that is not found skips only its own row. The ASSERT checks further down return
        // from the whole test instead, leaving later rows and the second table unchecked.
        if (!meta)
            continue;
        EXPECT_EQ(std::string(GetCategory(meta).GetName().CStr()), row.category);
        // The cast is unchecked and relies on the table holding nothing but classes derived from
        // qIEntityCpntSettings. The pointer owns the instance, which is deleted at the end of each
        // pass.
        std::unique_ptr<qIEntityCpntSettings> settings(static_cast<qIEntityCpntSettings*>(meta->CreateInstance()));
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(settings->GetOrderPriority(), row.order);
        // Expected true for the three random rows and the tester, and false for the rest.
        EXPECT_EQ(settings->GetDefaultAutoDeactivate(), row.autoDeactivate);
        ASSERT_NE(settings->GetCpntMetaClass(), nullptr);
        EXPECT_EQ(settings->GetCpntMetaClass()->GetTypeId(), row.cpntTypeId);
        // Compares addresses, not just ids: the registry must hand back the very meta class the
        // settings return, so another class registered under the same id would fail here.
        EXPECT_EQ(FindMetaClassById(row.cpntTypeId, false), settings->GetCpntMetaClass());
        EXPECT_TRUE(settings->GetCpntMetaClass()->IsKindOf(qIEntityCpnt::s_pMetaClass));
    }
    for (const qSExpectedClass& row : kOthers)
        ExpectRegisteredClass(FindMetaClassById(row.m_uTypeId, false), row);
    // The five test rows that name this class as their base are the concrete ones.
    EXPECT_TRUE(FindMetaClassById(qIEntityCpntTestSettings::kTypeId, false)->IsAbstract());
    // Has no row in the tables above, so it is found by its bare id and only its label is
    // compared.
    const qIMetaClass* operation = FindMetaClassById(0x123790C2u, false);
    ASSERT_NE(operation, nullptr);
    EXPECT_EQ(std::string(operation->GetLabel().CStr()), "Mixer operation");
}

// Spawners create a component's persistent data, then fill it: the data is created empty.
TEST(EntityLogicRegistration, PersistentDataIsCreatedEmptyAndFilledApart)
{
    EnsureMetaStarted();
    // Pairs a settings class with the exact data class it must create. The data ids of the timer
    // and the three random rows also appear in kOthers, while the counter's and the filter's are
    // checked only here.
    struct SCase
    {
        u32 settingsTypeId;
        u32 dataTypeId;
    } const kCases[] = {
        {0x1163B2A3u, 0x0D51C9B9u}, // counter: the base's plain data
        {0x0F8112E5u, 0x14EBDE84u}, // timer
        {0x0FD406CCu, 0x10429F60u}, // basic random
        {0x11355E9Cu, 0x11355E9Bu}, // ranged random
        {0x108DEA00u, 0x108DF48Du}, // weighted random
        {0x10EC854Cu, 0x10EC8528u}, // filter
    };
    for (const SCase& c : kCases)
    {
        const qIMetaClass* meta = FindMetaClassById(c.settingsTypeId, false);
        // The id is printed in hex because no name is available until the lookup succeeds, which
        // is also why the trace follows this check.
        ASSERT_NE(meta, nullptr) << std::hex << c.settingsTypeId;
        SCOPED_TRACE(meta->GetName().CStr());
        std::unique_ptr<qIEntityCpntSettings> settings(static_cast<qIEntityCpntSettings*>(meta->CreateInstance()));
        // Name and active flag are set before the data is created. Otherwise the emptiness checks
        // below would prove little, as there would be nothing for CreatePersistentData to copy too
        // early.
        settings->m_oName.Assign("Loop"_qs, 0);
        settings->m_bInitiallyActive = true;
        std::unique_ptr<qCEntityCpntPersistentData> data(settings->CreatePersistentData());
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->GetTypeId(), c.dataTypeId);
        EXPECT_EQ(data->GetName().GetId(), 0u);
        EXPECT_FALSE(data->IsActive());
        // Kept outside the if because the flag is read again after the fill. It is null for data
        // of other classes, whose rows then pass through the shared checks alone.
        auto* timer = dynamic_cast<qCEntityCpntTimerPersistentData*>(data.get());
        if (timer)
        {
            EXPECT_FALSE(timer->m_bFresh);
        }
        if (auto* basic = dynamic_cast<qCEntityCpntBasicRandomPersistentData*>(data.get()))
        {
            EXPECT_EQ(basic->m_uRandomSeed, 0u);
        }
        // Needs its own cast: the ranged data derives directly from the common base, not from the
        // basic random data, so the cast above does not match it.
        if (auto* ranged = dynamic_cast<qCEntityCpntRangedRandomPersistentData*>(data.get()))
        {
            EXPECT_EQ(ranged->m_uRandomSeed, 0u);
        }

        // The same data object is checked before and after this call, so the changes seen below
        // (name id from 0 to the hash of "Loop", inactive to active) can only come from the fill.
        settings->FillPersistentData(*data);
        EXPECT_EQ(data->GetName().GetId(), qCHashId("Loop"_qs).GetId());
        EXPECT_TRUE(data->IsActive());
        if (timer)
        {
            // False before the fill and true now, so the mark is set by filling and not by
            // construction.
            EXPECT_TRUE(timer->m_bFresh);
        }
    }
}
