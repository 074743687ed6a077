// The reflected members of the logic objects, script values and parameters: level data and game
// calls reach them by id, so each class's ids, names, argument names, labels, result types and
// registration order are checked against one table.
#include "game_objects/Condition.h"
#include "game_objects/ConfigFileEntry.h"
#include "game_objects/ScriptParameter.h"
#include "game_objects/ScriptValue.h"
#include "game_objects/Sequence.h"
#include "game_objects/Toggle.h"

#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaMethod.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
using Members = std::vector<std::string>;

// An empty string becomes an empty std::string without a call to CStr(), so the result does not
// depend on what CStr() gives for a string without text.
std::string Text(const qCTString<qChar>& text)
{
    return text.IsEmpty() ? std::string() : std::string(text.CStr());
}

// "name id", then " 'label'" when there is one.
std::string Head(const qIMetaMember* member)
{
    // Eight hex digits and the closing zero fit with room to spare. The zero padding gives short
    // ids the width the table uses: 0x17E1 is written as "000017E1".
    char id[16];
    std::snprintf(id, sizeof(id), "%08X", member->GetId());
    std::string out = Text(member->GetName()) + " " + id;
    // Only an empty label is left out. A label of one space is not empty, so the value of an
    // integer parameter reads "m_iValue 040C0B80 ' '", and losing that space would fail the
    // comparison.
    if (!member->GetLabel().IsEmpty())
        out += " '" + Text(member->GetLabel()) + "'";
    return out;
}

// Fields: "name id 'label'" (with " read-only" for a field that cannot be written); methods:
// "name id 'label' (argument names) -> result type", " const" at the end of a const method.
// Members registered without a label show the one the registry derives from their name.
Members Describe(const qIMetaClass* meta)
{
    // The three lists are walked one after the other, so a class's lines are its attributes, then
    // its properties, then its methods, each group in the order the registry holds it. The table
    // has to follow the same grouping: qIScriptParameter has its attribute m_bOverride before its
    // property GetName.
    Members out;
    for (const qIMetaAttribute* attribute : meta->GetAttributes())
        out.push_back(Head(attribute));
    for (const qIMetaProperty* property : meta->GetProperties())
        out.push_back(Head(property) + (property->IsWritable() ? "" : " read-only"));
    for (const qIMetaMethod* method : meta->GetMethods())
    {
        std::string line = Head(method) + " (";
        // The comma goes in front of the second and later names, so no argument gives "()" and one
        // gives "(NewValue)". A renamed argument therefore changes the line just as a renamed
        // method does.
        for (u32 i = 0; i < method->GetArgumentCount(); ++i)
            line += (i ? "," : "") + Text(method->GetArgument(i)->GetName());
        // Declared inside the loop because AppendName() adds to the string it is given; one string
        // shared by the methods would collect the result types of those before. Methods that
        // return nothing show up as qCNullClass.
        qCTString<qChar> result;
        method->GetReturnType()->AppendName(result);
        line += ") -> " + Text(result);
        // Constness is part of the compared text, so dropping const from a getter such as
        // Sc_GetValueIsOn fails the test even when its id and name stay the same.
        if (method->IsConst())
            line += " const";
        out.push_back(line);
    }
    return out;
}

// One row of the table: how to reach a class, and the lines Describe() must give for it, complete
// and in order.
struct SClassMembers
{
    // A function and not the class itself. The table is filled during static initialisation,
    // whereas the function is called in the test, after EnsureMetaStarted(), so no class is asked
    // for before the registry is up.
    const qIMetaClass* (*m_fnClass)();
    Members m_vMembers;
};

// Gives each class a plain function of the same type, whose address fits m_fnClass whatever T is.
// T needs a static GetStaticMetaClass().
template <class T>
const qIMetaClass* ClassOf()
{
    return T::GetStaticMetaClass();
}

// Changing a line here means changing what stored data and callers refer to, so an existing id
// should stay with its member. Ids need not rise in registration order: in qCToggleGo 000017E1
// comes first and 000017DF third. Labels need not be unique either: Sc_GetValue and Sc_GetValueInt
// are both 'Get value' and differ by id and by result type, qUInt against qInt. A new member needs
// a line at the place where it is registered, within its group.
const SClassMembers kClasses[] = {
    {ClassOf<qCToggleGo>,
     {"m_bInitValue 000017E1 'Value on start'", "m_oCallToggle 000017E5 'Signal when toggle'",
      "m_oCallTrue 000017DF 'Signal if true'", "m_oCallFalse 000017E0 'Signal if false'",
      "Sc_ToggleValue 000017E2 'Toggle value' () -> qCNullClass",
      "Sc_SetValueOn 07F58B46 'Set value on' () -> qCNullClass",
      "Sc_SetValueOff 07F58B44 'Set value off' () -> qCNullClass",
      "Sc_GetValueIsOn 000017E4 'Get value is on' () -> qBool const",
      "Sc_GetValueIsOff 086199A9 'Get value is off' () -> qBool const",
      "Sc_SetValue 000017E3 'Set value' (NewValue) -> qCNullClass"}},
    {ClassOf<qCToggleGoState>,
     {"m_bCurrentValue 077183F6 'Current value'"}},
    {ClassOf<qCMultiToggleGo>,
     {"m_uInitValue 08339276 'Value on start'", "m_uMaxValue 083392EF 'Max value'",
      "m_oCallToggle 08339279 'Signal when toggle'", "m_oCall0 08338FD5 'Signal if 0'",
      "m_oCall1 08338FD6 'Signal if 1'", "m_oCall2 08338FD7 'Signal if 2'", "m_oCall3 08338FD8 'Signal if 3'",
      "Sc_IncreaseValue 08339002 'Increase value' () -> qCNullClass",
      "Sc_DecreaseValue 08339003 'Decrease value' () -> qCNullClass",
      "Sc_IncreaseValueLoop 083396D4 'Increase value loop' () -> qCNullClass",
      "Sc_DecreaseValueLoop 083396D5 'Decrease value loop' () -> qCNullClass",
      "Sc_RandomValue 089F7952 'Random value' () -> qCNullClass",
      "Sc_RandomValueForceChange 083392FC 'Random value force change' () -> qCNullClass",
      "Sc_SetValue0 08339618 'Set value 0' () -> qCNullClass",
      "Sc_SetValue1 0833961B 'Set value 1' () -> qCNullClass",
      "Sc_SetValue2 0833961C 'Set value 2' () -> qCNullClass",
      "Sc_SetValue3 0833961D 'Set value 3' () -> qCNullClass",
      "Sc_SetValueMax 08339656 'Set value max' () -> qCNullClass",
      "Sc_IsValue0 0833961E 'Is value 0' () -> qBool const", "Sc_IsValue1 0833961F 'Is value 1' () -> qBool const",
      "Sc_IsValue2 08339620 'Is value 2' () -> qBool const", "Sc_IsValue3 08339621 'Is value 3' () -> qBool const",
      "Sc_GetValue 08339008 'Get value' () -> qUInt const",
      "Sc_SetValue 0833900A 'Set value' (NewValue) -> qCNullClass",
      "Sc_GetValueInt 0833900B 'Get value' () -> qInt const"}},
    {ClassOf<qCMultiToggleGoState>,
     {"m_uCurrentValue 08338F9E 'Current value'"}},
    {ClassOf<qCConditionGo>,
     {"m_oCallTrue 00002031 'Signal if true'", "m_oCallFalse 00002034 'Signal if false'", "m_oProbe 00002032 'Probe'",
      "Sc_TriggerIn 00002033 'Trigger in' () -> qCNullClass"}},
    {ClassOf<qCBasicSequenceGo>,
     {"Sc_AddElement1 028BA451 'Add element 1' () -> qCNullClass",
      "Sc_AddElement2 028BA452 'Add element 2' () -> qCNullClass",
      "Sc_AddElement3 028BA453 'Add element 3' () -> qCNullClass",
      "Sc_AddElement4 028BA454 'Add element 4' () -> qCNullClass",
      "Sc_StartSequence 028BA455 'Start sequence' () -> qCNullClass",
      "Sc_AbortSequence 028BA456 'Abort sequence' () -> qCNullClass",
      "Sc_IsSequenceStarted 028BA457 'Is sequence started' () -> qBool const"}},
    {ClassOf<qCBasicSequenceElement>,
     {"m_sSequence 027C532F 'Sequence'", "m_oSequenceValid 027C62D0 'Sequence valid'"}},
    {ClassOf<qCConfigFileEntryGo>,
     {"m_sFileName 08658A84 'File name'", "m_sSection 08658A85 'Section'", "m_sEntry 08658A86 'Entry'",
      "m_sExpectedValue 08658A87 'Expected value'",
      "Sc_HasExpectedValue 08658A88 'Has expected value' () -> qBool const",
      "Sc_HasNotExpectedValue 08658A89 'Has not expected value' () -> qBool const"}},
    {ClassOf<qCCommandLineArgGo>,
     {"m_sArgName 08658A7D 'Arg name'", "m_sArgExpectedValue 08658A7E 'Arg expected value'",
      "Sc_IsInCommandLine 08658A7F 'Is in command line' () -> qBool const",
      "Sc_IsNotInCommandLine 08658A82 'Is not in command line' () -> qBool const",
      "Sc_HasExpectedValue 08658A80 'Has expected value' () -> qBool const",
      "Sc_HasNotExpectedValue 08658A81 'Has not expected value' () -> qBool const"}},
    {ClassOf<qIScriptValueGO>,
     {"m_bSavable 02A10BA3 'Savable'"}},
    {ClassOf<qCBoolScriptValueGO>,
     {"Sc_GetInitial 02A10BA4 'Get initial' () -> qBool const",
      "Sc_GetCurrent 02A10BA5 'Get current' () -> qBool const",
      "Sc_SetCurrent 02A10BA6 'Set current' (NewValue) -> qCNullClass", "Sc_Reset 02A10BA7 'Reset' () -> qCNullClass",
      "Sc_SetTrue 02A10BA8 'Set true' () -> qCNullClass", "Sc_SetFalse 02A10BA9 'Set false' () -> qCNullClass",
      "Sc_Toggle 02A10BAA 'Toggle' () -> qBool",
      "Sc_GetCurrentIsInitial 02A10BAB 'Get current is initial' () -> qBool const"}},
    {ClassOf<qCIntScriptValueGO>,
     {"Sc_GetInitial 02A10C0D 'Get initial' () -> qInt const",
      "Sc_GetCurrent 02A10C0E 'Get current' () -> qInt const",
      "Sc_SetCurrent 02A10C0F 'Set current' (NewValue) -> qCNullClass", "Sc_Reset 02A10C10 'Reset' () -> qCNullClass",
      "Sc_Increment 02A10C11 'Increment' (Amount) -> qCNullClass",
      "Sc_Decrement 02A10C12 'Decrement' (Amount) -> qCNullClass",
      "Sc_IncrementByOne 02A10C13 'Increment by one' () -> qInt",
      "Sc_DecrementByOne 02A10C14 'Decrement by one' () -> qInt", "Sc_Negate 02A10C15 'Negate' () -> qInt",
      "Sc_GetCurrentIsInitial 02A10C16 'Get current is initial' () -> qBool const",
      "Sc_GetCurrentIsLowerThanInitial 02A10C17 'Get current is lower than initial' () -> qBool const",
      "Sc_GetCurrentIsLowerOrEqualThanInitial 02A10C18 'Get current is lower or equal than initial' () -> qBool const",
      "Sc_GetCurrentIsHigherThanInitial 02A10C19 'Get current is higher than initial' () -> qBool const",
      "Sc_GetCurrentIsHigherOrEqualThanInitial 02A10C1A 'Get current is higher or equal than initial' () -> qBool const"}},
    {ClassOf<qCFloatScriptValueGO>,
     {"Sc_GetInitial 02A10C78 'Get initial' () -> qFloat const",
      "Sc_GetCurrent 02A10C79 'Get current' () -> qFloat const",
      "Sc_SetCurrent 02A10C7A 'Set current' (NewValue) -> qCNullClass", "Sc_Reset 02A10C7B 'Reset' () -> qCNullClass",
      "Sc_Increment 02A10C7C 'Increment' (Amount) -> qCNullClass",
      "Sc_Decrement 02A10C7D 'Decrement' (Amount) -> qCNullClass",
      "Sc_IncrementByOne 02A10C7E 'Increment by one' () -> qFloat",
      "Sc_DecrementByOne 02A10C7F 'Decrement by one' () -> qFloat", "Sc_Negate 02A10C80 'Negate' () -> qFloat",
      "Sc_GetCurrentIsInitial 02A10C81 'Get current is initial' () -> qBool const",
      "Sc_GetCurrentIsLowerThanInitial 02A10C1E 'Get current is lower than initial' () -> qBool const",
      "Sc_GetCurrentIsLowerOrEqualThanInitial 02A10C1F 'Get current is lower or equal than initial' () -> qBool const",
      "Sc_GetCurrentIsHigherThanInitial 02A10C20 'Get current is higher than initial' () -> qBool const",
      "Sc_GetCurrentIsHigherOrEqualThanInitial 02A10C21 'Get current is higher or equal than initial' () -> qBool const"}},
    {ClassOf<qIScriptParameter>, {"m_bOverride 040CE964 'Set'", "GetName 040C0AED 'Name' read-only"}},
    {ClassOf<qCScriptParameterInt>, {"m_iValue 040C0B80 ' '"}},
    {ClassOf<qCScriptParameterFloat>, {"m_fValue 040C0BA2 ' '"}},
    {ClassOf<qCScriptParameterString>, {"m_sValue 040C0BAF ' '"}},
    {ClassOf<qCScriptParameterGoPtr>,
     {"m_pValue 040C1C03 'Value'"}},
};
} // namespace

// Compares the whole description of each class with its row, so an added member that is not in the
// table fails just as a lost one does.
TEST(LogicMembers, EachClassRegistersItsMembersWithTheirIdsInOrder)
{
    // Comes before the first class lookup, since the meta classes are described from what the
    // registry holds once it has started.
    EnsureMetaStarted();
    for (const SClassMembers& entry : kClasses)
    {
        const qIMetaClass* meta = entry.m_fnClass();
        // A fatal check, because Describe() and the failure message below both go through this
        // pointer.
        ASSERT_NE(meta, nullptr);
        // Vector equality checks count, order and text together: two swapped members fail even
        // though both lines are present. The class name is added because the loop would otherwise
        // not say which row differed.
        EXPECT_EQ(Describe(meta), entry.m_vMembers) << meta->GetName().CStr();
    }
}

// Writes 7 through the reflected attribute, as an editor would, and expects 3 in the object. The
// constrained setter still returns true, so a value above the limit is cut down to it and not
// refused.
TEST(LogicMembers, MultiToggleEditorsHoldValuesToThree)
{
    EnsureMetaStarted();
    const qIMetaClass* meta = qCMultiToggleGo::GetStaticMetaClass();
    // The ids of m_uInitValue and m_uMaxValue, as listed in the table above. Both fields have the
    // same upper limit, so one loop serves for the two.
    for (u32 id : {0x08339276u, 0x083392EFu})
    {
        qIMetaAttribute* attribute = meta->FindAttributeById<qIMetaAttribute>(id, false);
        ASSERT_NE(attribute, nullptr) << std::hex << id;
        // A new object for each id, so the second pass cannot read a value left behind by the
        // first.
        qCMultiToggleGo toggle;
        qCVariant seven;
        ASSERT_TRUE(seven.Assign(u32(7)));
        ASSERT_TRUE(attribute->SetValueConstrained(&toggle, seven));
        // Picks the field that belongs to the id just written. The attribute gets the object's
        // address, so the plain member shows the result directly.
        EXPECT_EQ(id == 0x08339276u ? toggle.m_uInitValue : toggle.m_uMaxValue, 3u) << std::hex << id;
    }
}
