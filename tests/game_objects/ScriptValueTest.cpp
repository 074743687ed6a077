/*
 * Checks script value objects, their saved states and script parameters, partly by direct calls
 * and partly through reflection by numeric method id. Integer behaviour at the limits is driven by
 * a table of cases; the other tests build objects by hand, send them through a text or binary
 * round trip and compare the fields of a fresh object with what went in. The meta registry is
 * shared by the whole suite and has to be started before a lookup by id or a save can work.
 */
#include "game_objects/ScriptParameter.h"
#include "game_objects/ScriptValue.h"

#include "game_framework/GameLevel.h"
#include "meta/MetaClass.h"
#include "meta/MetaMethod.h"
#include "meta/MetaRegistry.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/ObjectBinaryTestSupport.h"
#include "serialisation/SerializableText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{
constexpr i32 kMax = std::numeric_limits<i32>::max();
// Has no positive counterpart in i32: -kMin would be 2147483648, one more than kMax. The negate
// and wrap cases below turn on this.
constexpr i32 kMin = std::numeric_limits<i32>::min();

class ScriptValueTest : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite, not before each one; the registry then stays
    // up for the tests that follow.
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};

// Replaces the first match. A missing text is a test failure, but ASSERT_NE leaves this function
// alone, so the caller goes on with the text unchanged.
void ReplaceOnce(std::string& text, const std::string& what, const std::string& with)
{
    const size_t at = text.find(what);
    ASSERT_NE(at, std::string::npos) << what;
    text.replace(at, what.size(), with);
}

// Calls the method of that id on the value through the reflection; the result when there is one.
template <class C, class... A>
qCVariant Call(C& object, u32 id, const A&... arguments)
{
    qCVariant result;
    // EXPECT and not ASSERT, since gtest's fatal checks need a function returning void. After a
    // failed call the test goes on with whatever the variant holds; the message gives the id in
    // hex.
    EXPECT_TRUE(InvokeMetaMethod(&object, C::GetStaticMetaClass(), id, MakeMetaArguments(arguments...), &result))
        << std::hex << id;
    return result;
}

// Integer methods through their registered ids, at and around the limits.
struct SIntCase
{
    // Used as the failure message; the method that runs is chosen by m_uId.
    const char* m_pMethod;
    u32 m_uId;
    i32 m_iStart;
    // Chooses between a call with one argument and a call with none. When false, m_iAmount is
    // ignored.
    bool m_bHasAmount;
    i32 m_iAmount;
    i32 m_iExpected;
};

// Two rules side by side: the steps by one and the negation stay put where the result does not
// fit, while the steps by an amount wrap modulo 2^32. For example -1 + kMin is -2147483649, which
// wraps to 2147483647 (kMax), and 0 - kMin is 2147483648, which wraps back to kMin.
const SIntCase kIntCases[] = {
    {"Sc_IncrementByOne at the maximum stays", 0x02A10C13u, kMax, false, 0, kMax},
    {"Sc_IncrementByOne", 0x02A10C13u, -1, false, 0, 0},
    {"Sc_DecrementByOne at the minimum stays", 0x02A10C14u, kMin, false, 0, kMin},
    {"Sc_DecrementByOne", 0x02A10C14u, 0, false, 0, -1},
    {"Sc_Negate of the minimum stays", 0x02A10C15u, kMin, false, 0, kMin},
    {"Sc_Negate", 0x02A10C15u, kMax, false, 0, -kMax},
    {"Sc_Increment wraps past the maximum", 0x02A10C11u, kMax, true, 1, kMin},
    {"Sc_Increment by the minimum", 0x02A10C11u, -1, true, kMin, kMax},
    {"Sc_Decrement wraps past the minimum", 0x02A10C12u, kMin, true, 1, kMax},
    {"Sc_Decrement by the minimum", 0x02A10C12u, 0, true, kMin, kMin},
    {"Sc_SetCurrent", 0x02A10C0Fu, 3, true, kMin, kMin},
};
} // namespace

TEST_F(ScriptValueTest, IntegerMethodsWrapAndSaturateAtTheLimits)
{
    for (const SIntCase& c : kIntCases)
    {
        // A new object for each row, so that no row depends on the result of the one before.
        qCIntScriptValueGO value;
        value.m_tCurrentValue = c.m_iStart;
        const qCVariant result = c.m_bHasAmount ? Call(value, c.m_uId, c.m_iAmount) : Call(value, c.m_uId);
        EXPECT_EQ(value.m_tCurrentValue, c.m_iExpected) << c.m_pMethod;
        // A method that hands back no i32 gives null here, and then the field comparison above is
        // the whole check.
        if (const i32* returned = result.GetValueAs<i32>())
        {
            EXPECT_EQ(*returned, c.m_iExpected) << c.m_pMethod << ": the new value is returned";
        }
    }
}

TEST_F(ScriptValueTest, ComparisonsWithTheInitialValue)
{
    qCIntScriptValueGO value;
    value.m_tInitialValue = 5;
    value.OnGameStart();
    EXPECT_EQ(value.m_tCurrentValue, 5) << "the game start takes the initial value";
    value.Sc_SetCurrent(4);
    // Current 4 against initial 5. Going through the id also checks that this id is bound to the
    // "lower" comparison.
    EXPECT_TRUE(*Call(value, 0x02A10C17u).GetValueAs<bool>()) << "lower";
    EXPECT_FALSE(value.Sc_GetCurrentIsHigherOrEqualThanInitial());
    value.Sc_Reset();
    // After the reset both values are 5, so equality and both "or equal" forms hold while the
    // strict form fails.
    EXPECT_TRUE(value.Sc_GetCurrentIsInitial());
    EXPECT_TRUE(value.Sc_GetCurrentIsLowerOrEqualThanInitial());
    EXPECT_TRUE(value.Sc_GetCurrentIsHigherOrEqualThanInitial());
    EXPECT_FALSE(value.Sc_GetCurrentIsHigherThanInitial());

    qCFloatScriptValueGO real;
    // The reset copies the NaN, so NaN is compared with NaN. Even right after a reset the value
    // then does not count as initial.
    real.m_tInitialValue = std::nanf("");
    real.Sc_Reset();
    EXPECT_FALSE(*Call(real, 0x02A10C81u).GetValueAs<bool>()) << "NaN equals nothing, not even NaN";
    EXPECT_FALSE(real.Sc_GetCurrentIsLowerOrEqualThanInitial());
    real.Sc_SetCurrent(3.0f);
    real.m_tInitialValue = 3.0f;
    EXPECT_EQ(real.Sc_IncrementByOne(), 4.0f);
    EXPECT_EQ(real.Sc_DecrementByOne(), 3.0f);
    real.Sc_SetCurrent(0.0f);
    real.Sc_Negate();
    // -0 compares equal to 0, so EXPECT_EQ could not tell them apart; the sign bit can. A negation
    // written as 0 - x would give +0 and fail here.
    EXPECT_TRUE(std::signbit(real.m_tCurrentValue)) << "0 becomes -0";

    qCBoolScriptValueGO flag;
    // The flag starts out false: the first toggle gives true and the second takes it back to
    // false.
    EXPECT_TRUE(*Call(flag, 0x02A10BAAu).GetValueAs<bool>()) << "Sc_Toggle returns the new value";
    flag.Sc_Toggle();
    EXPECT_FALSE(flag.m_tCurrentValue);
    flag.Sc_SetTrue();
    EXPECT_FALSE(flag.Sc_GetCurrentIsInitial());
}

TEST_F(ScriptValueTest, StatesCarryTheCurrentValueThroughAFileUnlessNotSavable)
{
    qCIntScriptValueGO value;
    value.m_tCurrentValue = kMin;
    qIGoState* state = nullptr;
    // Makes the state object and passes it out through the pointer. The test owns it and deletes
    // it once its bytes are taken.
    ASSERT_TRUE(FillObjectState(value, state));
    ASSERT_EQ(state->GetTypeId(), qCIntScriptValueGOState::kTypeId);
    std::vector<u8> bytes = SaveBinaryBytes(*state);
    delete state;

    qCIntScriptValueGOState loaded;
    ASSERT_TRUE(LoadBinaryBytes(bytes, loaded));
    EXPECT_EQ(loaded.m_tValue, kMin);

    qCIntScriptValueGO target;
    target.m_tCurrentValue = 1;
    // The flag is looked at on the object being loaded, at load time. The same state is refused
    // now and accepted below once the flag is set.
    target.m_bSavable = false;
    target.LoadState(&loaded);
    EXPECT_EQ(target.m_tCurrentValue, 1) << "not savable: the state is ignored";
    target.m_bSavable = true;
    target.LoadState(&loaded);
    EXPECT_EQ(target.m_tCurrentValue, kMin);

    qCBoolScriptValueGO flag;
    flag.m_tCurrentValue = true;
    qCBoolScriptValueGOState boolState;
    // Here the caller supplies the state, so it can live on the stack.
    flag.SaveState(&boolState);
    flag.Sc_SetFalse();
    flag.LoadState(&boolState);
    EXPECT_TRUE(flag.m_tCurrentValue);
}

TEST_F(ScriptValueTest, ObjectsKeepTheirInitialValueAndReadOldDataAsSavable)
{
    qCFloatScriptValueGO value;
    value.SetName("speed"_qs);
    // False differs from what the old data gives further down, so the flag must really have come
    // from the text.
    value.m_bSavable = false;
    value.m_tInitialValue = 2.5f;
    value.m_tCurrentValue = 9.0f;
    qCTString<qChar> saved;
    ASSERT_TRUE(SaveObjectToTextString(&value, saved));

    qCFloatScriptValueGO loaded;
    ASSERT_TRUE(LoadObjectFromTextString(&loaded, saved));
    EXPECT_FALSE(loaded.m_bSavable);
    EXPECT_EQ(loaded.m_tInitialValue, 2.5f);
    EXPECT_EQ(loaded.m_tCurrentValue, 0.0f) << "the current value is not stored";

    // The same data as written before the savable flag existed.
    std::string old = saved.CStr();
    // The two edits belong together: the class version drops from 1.1 to 1.0 and the flag's line
    // goes with it, so version and contents still agree.
    ReplaceOnce(old, "qIScriptValueGO[44127313](1.1)", "qIScriptValueGO[44127313](1.0)");
    ReplaceOnce(old, "b|m_bSavable=0\n", "");
    qCFloatScriptValueGO older;
    ASSERT_TRUE(LoadObjectFromTextString(&older, qCTString<qChar>(old.c_str())));
    // True although the saved object had false: data of version 1.0 carries no flag and counts as
    // savable.
    EXPECT_TRUE(older.m_bSavable);
    EXPECT_EQ(older.m_tInitialValue, 2.5f) << "read right after the game-object part";
}

TEST_F(ScriptValueTest, RegistrationLinksTheValuesUnderTheInterfaceAndSharesTheStateTemplate)
{
    const qIMetaClass* base = qIScriptValueGO::GetStaticMetaClass();
    for (const qIMetaClass* meta : {qCBoolScriptValueGO::GetStaticMetaClass(), qCIntScriptValueGO::GetStaticMetaClass(),
                                    qCFloatScriptValueGO::GetStaticMetaClass()})
    {
        EXPECT_EQ(meta->GetBaseClass(), base) << meta->GetName().CStr();
        EXPECT_EQ(meta->GetClassVersion().m_u16Minor, 0);
    }
    // The savable flag belongs to the interface class, so its minor version is 1 while the value
    // classes stay at 0. This is the 1.1 that the text form shows.
    EXPECT_EQ(base->GetClassVersion().m_u16Minor, 1);
    EXPECT_TRUE(base->HasFlags(MetaClass_Abstract));

    // The bool, i32 and f32 instantiations share one meta class, which is why its name has no type
    // argument.
    const qIMetaClass* shared = qCTScriptValueGOState<bool>::GetStaticMetaClass();
    EXPECT_EQ(qCTScriptValueGOState<i32>::GetStaticMetaClass(), shared);
    EXPECT_EQ(qCTScriptValueGOState<f32>::GetStaticMetaClass(), shared);
    EXPECT_EQ(shared->GetName(), "qCTScriptValueGOState"_qs);
    EXPECT_EQ(shared->GetBaseClass(), qIGoState::GetStaticMetaClass());
    EXPECT_EQ(qCFloatScriptValueGOState::GetStaticMetaClass()->GetBaseClass(), shared);
    u32 withSharedId = 0, withBaseId = 0;
    for (const qIMetaClass* meta : MetaRegistry().m_vClasses)
    {
        // Adds 1 for a match and 0 otherwise. Each id must turn up once, although the template has
        // three instantiations. 0x02A15451 is 44127313, the number printed after qIScriptValueGO
        // in the text form.
        withSharedId += meta->GetTypeId() == 0x0E17E65Eu;
        withBaseId += meta->GetTypeId() == 0x02A15451u;
    }
    EXPECT_EQ(withSharedId, 1u);
    EXPECT_EQ(withBaseId, 1u);
    EXPECT_EQ(qCBoolScriptValueGOState::GetStaticMetaClass()->GetLabel(), "Boolean script value state"_qs);
}

TEST_F(ScriptValueTest, ParametersKeepTheirFieldsThroughAFile)
{
    qCScriptParameterString text;
    text.SetName("greeting"_qs);
    text.m_bOverride = true;
    text.m_sValue = "hello"_qs;
    qCScriptParameterString loaded;
    ASSERT_TRUE(LoadBinaryBytes(SaveBinaryBytes(text), loaded));
    EXPECT_EQ(loaded.GetName(), "greeting"_qs);
    EXPECT_TRUE(loaded.m_bOverride);
    EXPECT_EQ(loaded.m_sValue, "hello"_qs);

    qCScriptParameterInt number;
    number.m_iValue = kMin;
    qCScriptParameterInt numberLoaded;
    ASSERT_TRUE(LoadBinaryBytes(SaveBinaryBytes(number), numberLoaded));
    EXPECT_EQ(numberLoaded.m_iValue, kMin);
    EXPECT_FALSE(numberLoaded.m_bOverride);

    qCVariant name;
    // The value is read first so that the write below offers one of the right type; its refusal
    // then comes from the property being read-only.
    ASSERT_TRUE(GetMetaPropertyValueByName(&text, qCScriptParameterString::GetStaticMetaClass(), "GetName"_qs, name));
    EXPECT_FALSE(SetMetaPropertyValueByName(&text, qCScriptParameterString::GetStaticMetaClass(), "GetName"_qs, name))
        << "the name is read-only";
}

TEST_F(ScriptValueTest, APointerParameterResolvesOnlyThroughItsHolder)
{
    qCGameLevel level;
    auto* holder = new qCIntScriptValueGO;
    holder->SetName("holder"_qs);
    auto* target = new qCIntScriptValueGO;
    target->SetName("target"_qs);
    level.AddGameObject(holder);
    level.AddGameObject(target);

    qCScriptParameterGoPtr parameter;
    parameter.SetName("who"_qs);
    parameter.m_pValue.SetPath("level:target"_qs);
    qCScriptParameterGoPtr loaded;
    ASSERT_TRUE(LoadBinaryBytes(SaveBinaryBytes(parameter), loaded));
    EXPECT_EQ(loaded.m_pValue.GetPath(), "level:target"_qs);
    EXPECT_EQ(loaded.m_pValue.Get(), nullptr) << "no holder, no object";
    // The path came through the file, but the lookup starts from the holder's level. The null
    // result before this is not kept: the same Get() now finds the target.
    loaded.SetHolder(holder);
    EXPECT_EQ(loaded.m_pValue.Get(), target);
    // Lets go of the target while the level and its objects still exist.
    loaded.m_pValue.Unresolve();
}
