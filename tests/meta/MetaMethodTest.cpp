/*
 * Exercises calls to member functions by id and by name, with arguments and results carried in
 * variants. A mover class registers its methods together with a few fields, and a racer derived
 * from it adds none, so calls on a racer show that inherited methods are reached. The tests follow
 * a call through lookup, the check of the argument count and types, the call itself and the
 * handling of the result. A refused call must leave both object and result untouched and report a
 * message. Registration has to be complete before any lookup, which the suite set-up ensures.
 */
#include "meta/MetaTestSupport.h"

#include "kernel/color/Color.h"
#include "maths/SmallTypes.h"
#include "meta/MetaField.h"
#include "meta/MetaMethod.h"
#include "meta/Serializable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
constexpr u32 kSetSpeedId = 0x7E574101u;
constexpr u32 kGetSpeedId = 0x7E574102u;
constexpr u32 kSetColorId = 0x7E574103u;
constexpr u32 kGetColorId = 0x7E574104u;
constexpr u32 kRenameId = 0x7E574105u;
constexpr u32 kGetNameId = 0x7E574106u;
constexpr u32 kFindId = 0x7E574107u;
constexpr u32 kMoveId = 0x7E574108u;
constexpr u32 kIsAheadId = 0x7E574109u;
constexpr u32 kResetId = 0x7E57410Au;
constexpr u32 kSpeedFieldId = 0x7E57410Bu;
constexpr u32 kMassPropertyId = 0x7E57410Cu;
constexpr u32 kTitlePropertyId = 0x7E57410Du;
} // namespace

// The methods cover the different ways of passing values: by value, by reference, as a pointer, as
// a typed pointer, and with no result at all. Each leaves a trace in a public member or returns
// one, so a test can see whether the call arrived.
class qCTestMover : public qISerializable
{
    Q_META_CLASS(qCTestMover, 0x7E574001u)

public:
    f32 m_fSpeed = 0.0f;
    qCColor m_cColor;
    const char* m_pName = "mover";
    i32 m_aiPos[3] = {};
    int m_iResets = 0;
    f32 m_fMass = 1.0f;
    qCTestMover* m_pChild = nullptr;

    void Sc_SetSpeed(f32 speed) { m_fSpeed = speed; }
    f32 GetSpeed() const { return m_fSpeed; }
    void SetColor(const qCColor& color) { m_cColor = color; }
    // Returns a reference, so a variant that takes the result holds the address of m_cColor and
    // not a copy of the colour.
    const qCColor& GetColor() const { return m_cColor; }
    // Keeps the pointer and does not copy the text, so the text must outlive its use here. The
    // string literals passed by the tests do.
    void Sc_Rename(const char* name) { m_pName = name; }
    const char* Sc_GetName() const { return m_pName; }
    qCTestMover* Sc_FindChild(const char*) { return m_pChild; }
    void _Ui_Move(i32 x, i32 y, i32 z)
    {
        m_aiPos[0] = x;
        m_aiPos[1] = y;
        m_aiPos[2] = z;
    }
    // The object is cast without a look at its class, so the caller must pass a mover. A null
    // object gives false, and being ahead by exactly the margin is not enough.
    bool Sc_IsAhead(qCTypedPtr other, f32 margin)
    {
        auto* mover = static_cast<qCTestMover*>(other.m_pObject);
        return mover && m_fSpeed > mover->m_fSpeed + margin;
    }
    // Counting shows that a call took place even though the method has neither parameters nor a
    // result.
    void Sc_Reset() { ++m_iResets; }
    f32 GetMass() const { return m_fMass; }
    void SetMass(f32 mass) { m_fMass = mass; }
    const char* GetTitle() const { return "Mover"; }

    // The names in braces belong to the parameters in order. Method names are registered with
    // their prefixes, from which the short names are derived.
    static void _RegisterMembers(qIMetaClass* meta)
    {
        RegisterMetaMethod<qCTestMover>(meta, kSetSpeedId, "Sc_SetSpeed"_qs, &qCTestMover::Sc_SetSpeed, {"speed"_qs});
        RegisterMetaMethod<qCTestMover>(meta, kGetSpeedId, "GetSpeed"_qs, &qCTestMover::GetSpeed);
        RegisterMetaMethod<qCTestMover>(meta, kSetColorId, "SetColor"_qs, &qCTestMover::SetColor, {"color"_qs});
        RegisterMetaMethod<qCTestMover>(meta, kGetColorId, "GetColor"_qs, &qCTestMover::GetColor);
        RegisterMetaMethod<qCTestMover>(meta, kRenameId, "Sc_Rename"_qs, &qCTestMover::Sc_Rename, {"name"_qs});
        RegisterMetaMethod<qCTestMover>(meta, kGetNameId, "Sc_GetName"_qs, &qCTestMover::Sc_GetName);
        RegisterMetaMethod<qCTestMover>(meta, kFindId, "Sc_FindChild"_qs, &qCTestMover::Sc_FindChild, {"name"_qs});
        RegisterMetaMethod<qCTestMover>(meta, kMoveId, "_Ui_Move"_qs, &qCTestMover::_Ui_Move,
                                        {"x"_qs, "y"_qs, "z"_qs});
        RegisterMetaMethod<qCTestMover>(meta, kIsAheadId, "Sc_IsAhead"_qs, &qCTestMover::Sc_IsAhead,
                                        {"other"_qs, "margin"_qs});
        RegisterMetaMethod<qCTestMover>(meta, kResetId, "Sc_Reset"_qs, &qCTestMover::Sc_Reset);
        Q_META_ATTRIBUTE(meta, qCTestMover, m_fSpeed, kSpeedFieldId);
        Q_META_PROPERTY(meta, qCTestMover, GetMass, SetMass, kMassPropertyId);
        RegisterMetaProperty<qCTestMover>(meta, kTitlePropertyId, "GetTitle"_qs, &qCTestMover::GetTitle);
    }
};

// Calls reach base methods through a derived object.
class qCTestRacer : public qCTestMover
{
    Q_META_CLASS(qCTestRacer, 0x7E574002u)
};

// The racer passes no registration function, so whatever is found through its class comes from the
// mover.
Q_META_CLASS_REGISTER(qCTestMover, qISerializable, MetaClassOption_None, &qCTestMover::_RegisterMembers)
Q_META_CLASS_REGISTER(qCTestRacer, qCTestMover, MetaClassOption_None, nullptr)

namespace
{
class MetaMethodTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }

    static const qIMetaClass* Mover() { return qCTestMover::GetStaticMetaClass(); }
    // Gives null for an unknown id, so tests that go on to use the method in detail assert it
    // first.
    static qIMetaMethod* Method(u32 id) { return FindMetaMethod(Mover(), id); }

    // A racer and not a mover, so that the mover's methods are run on a derived object throughout.
    qCTestRacer m_oRacer;
};

TEST_F(MetaMethodTest, RegisteredSignaturesDescribeTheirParameters)
{
    const qIMetaMethod* move = Method(kMoveId);
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->GetKind(), u32(MetaKind_Method));
    EXPECT_EQ(Str(move->GetShortName()), "Move");
    ASSERT_EQ(move->GetArgumentCount(), 3u);
    EXPECT_EQ(Str(move->GetArgument(2)->GetName()), "z");
    EXPECT_EQ(move->GetArgument(0)->GetValueType(), GetNativeMetaClass<i32>());
    // A void result is described by a class of its own and not by a null pointer, so the return
    // type can be queried without a special case.
    EXPECT_EQ(move->GetReturnType(), qCNullClass::GetStaticMetaClass());
    EXPECT_EQ(Str(move->GetReturnArgument().GetName()), "return");
    EXPECT_FALSE(move->IsConst());

    const qIMetaMethod* getColor = Method(kGetColorId);
    ASSERT_NE(getColor, nullptr);
    EXPECT_TRUE(getColor->IsConst());
    ASSERT_NE(getColor->GetReturnType(), nullptr);
    EXPECT_EQ(getColor->GetReturnType()->GetKind(), u32(MetaKind_ReferenceType));
    EXPECT_EQ(Method(kFindId)->GetReturnType()->GetKind(), u32(MetaKind_PointerType));
    EXPECT_EQ(Method(kIsAheadId)->GetArgument(0)->GetValueType(), GetTypedPtrMetaClass());
}

TEST_F(MetaMethodTest, CallsByIdAndByNameReachTheObject)
{
    // By id, with a derived object.
    EXPECT_TRUE(InvokeMetaMethod(&m_oRacer, qCTestRacer::GetStaticMetaClass(), kSetSpeedId, MakeMetaArguments(2.5f)));
    EXPECT_EQ(m_oRacer.m_fSpeed, 2.5f);

    // By full name and by short name.
    EXPECT_TRUE(InvokeMetaMethodByName(&m_oRacer, Mover(), "_Ui_Move"_qs, MakeMetaArguments(1, -2, 3)));
    // The middle argument is the one checked: with 1, -2 and 3 any shift in the order would put
    // another number there.
    EXPECT_EQ(m_oRacer.m_aiPos[1], -2);
    EXPECT_TRUE(InvokeMetaMethodByName(&m_oRacer, Mover(), "Rename"_qs, MakeMetaArguments("renamed")));
    EXPECT_STREQ(m_oRacer.m_pName, "renamed");

    // A class argument by reference, a typed pointer by value, through a typed pointer target.
    EXPECT_TRUE(InvokeMetaMethod(&m_oRacer, Mover(), kSetColorId, MakeMetaArguments(qCColor(0.f, 0.5f, 1.f, 1.f))));
    EXPECT_EQ(m_oRacer.m_cColor.m_fG, 0.5f);
    qCTestMover slow;
    qCVariant ahead;
    // A typed pointer brings its class along, so the call below needs no class argument.
    const qCTypedPtr target(&m_oRacer, qCTestRacer::GetStaticMetaClass());
    EXPECT_TRUE(InvokeMetaMethodByName(target, "Sc_IsAhead"_qs,
                                       MakeMetaArguments(qCTypedPtr(&slow, Mover()), 1.0f), &ahead));
    ASSERT_NE(ahead.GetValueAs<bool>(), nullptr);
    // The racer's speed of 2.5 exceeds the slow mover's 0 plus the margin of 1.
    EXPECT_TRUE(*ahead.GetValueAs<bool>());
}

TEST_F(MetaMethodTest, ResultsAreOwnedCopiesAndReferencesKeepTheAddress)
{
    m_oRacer.m_fSpeed = 4.0f;
    qCVariant result;
    ASSERT_TRUE(Method(kGetSpeedId)->Invoke(&m_oRacer, {}, &result));
    ASSERT_TRUE(result.IsOwned());
    EXPECT_EQ(*result.GetValueAs<f32>(), 4.0f);
    m_oRacer.m_fSpeed = 5.0f;
    // The result variant is used again while it still owns the first float, which it has to
    // release before taking the new one.
    ASSERT_TRUE(Method(kGetSpeedId)->Invoke(&m_oRacer, {}, &result));
    EXPECT_EQ(*result.GetValueAs<f32>(), 5.0f); // the first copy was released (ASan checks the leak)

    // A returned reference: the variant holds the referred address, not a copy.
    ASSERT_TRUE(Method(kGetColorId)->Invoke(&m_oRacer, {}, &result));
    ASSERT_EQ(result.GetType()->GetKind(), u32(MetaKind_ReferenceType));
    EXPECT_EQ(*static_cast<const qCColor* const*>(result.GetValue()), &m_oRacer.m_cColor);
    // ... which can be passed on as a class argument.
    qCTestMover other;
    // The 0 is a placeholder that gives the list its single entry; the next line replaces it with
    // the colour reference.
    qCVariantVector arguments(MakeMetaArguments(0));
    arguments[0] = result;
    // Changed after the reference was obtained. The 0.25 arriving in the other mover shows that
    // the colour is read through the address at the time of the call.
    m_oRacer.m_cColor = qCColor(0.25f, 0.f, 0.f, 1.f);
    EXPECT_TRUE(Method(kSetColorId)->Invoke(&other, arguments, nullptr));
    EXPECT_EQ(other.m_cColor.m_fR, 0.25f);

    // A void method leaves the result alone; a pointer result holds the pointer.
    ASSERT_TRUE(Method(kResetId)->Invoke(&m_oRacer, {}, &result));
    // Still the reference type from the earlier call, so a caller must not take a filled variant
    // as proof that the last method returned something.
    EXPECT_EQ(result.GetType()->GetKind(), u32(MetaKind_ReferenceType));
    m_oRacer.m_pChild = &other;
    ASSERT_TRUE(Method(kFindId)->Invoke(&m_oRacer, MakeMetaArguments("child"), &result));
    EXPECT_EQ(*static_cast<qCTestMover* const*>(result.GetValue()), &other);
    // Without a result variant the value is dropped.
    EXPECT_TRUE(Method(kGetNameId)->Invoke(&m_oRacer, {}, nullptr));
}

// Makes a list of the right length whose entries hold no value, which tests the type check without
// failing the count check first.
qCVariantVector EmptyArguments(u32 count)
{
    qCVariantVector arguments;
    arguments.Resize(count);
    return arguments;
}

TEST_F(MetaMethodTest, MismatchedArgumentsAreRefusedBeforeTheCall)
{
    struct SCase
    {
        const char* what;
        u32 methodId;
        qCVariantVector arguments;
    };
    qCTestMover other;
    // Numbers are not converted: the integer 1 is refused for a float parameter and 2.0 for an
    // integer one. Callers have to pass exactly the declared type.
    const SCase cases[] = {
        {"too few", kMoveId, MakeMetaArguments(1, 2)},
        {"too many", kSetSpeedId, MakeMetaArguments(1.0f, 2.0f)},
        {"int for float", kSetSpeedId, MakeMetaArguments(1)},
        {"float for int", kMoveId, MakeMetaArguments(1, 2.0f, 3)},
        {"empty variant", kSetSpeedId, EmptyArguments(1)},
        {"object for reference", kSetColorId, MakeMetaArguments(qCTypedPtr(&other, Mover()))},
        {"float for string", kRenameId, MakeMetaArguments(1.0f)},
        {"order swapped", kIsAheadId, MakeMetaArguments(1.0f, qCTypedPtr(&other, Mover()))},
    };
    for (const SCase& c : cases)
    {
        CMetaMessages messages;
        // A new mover for each row, so the start values checked below can only have changed
        // through the call of that row.
        qCTestMover mover;
        const qIMetaMethod* method = Method(c.methodId);
        ASSERT_NE(method, nullptr) << c.what;
        qCVariant result;
        EXPECT_FALSE(method->Invoke(&mover, c.arguments, &result)) << c.what;
        EXPECT_TRUE(result.IsEmpty()) << c.what;
        EXPECT_EQ(mover.m_fSpeed, 0.0f) << c.what;
        EXPECT_EQ(mover.m_aiPos[0], 0) << c.what;
        EXPECT_STREQ(mover.m_pName, "mover") << c.what;
        // The message has to name the method, so that a refused call can be traced to its target.
        EXPECT_TRUE(messages.Contains(Str(method->GetName()).c_str())) << c.what;
    }

    // No object, an unknown id, an unknown name: refused with a message each.
    CMetaMessages messages;
    EXPECT_FALSE(Method(kResetId)->Invoke(nullptr, {}, nullptr));
    EXPECT_FALSE(InvokeMetaMethod(&m_oRacer, Mover(), 0x7E5741FFu, {}));
    EXPECT_FALSE(InvokeMetaMethodByName(&m_oRacer, Mover(), "Sc_Missing"_qs, {}));
    EXPECT_TRUE(messages.Contains("Sc_Missing"));
    // Three refusals give exactly three messages, so none is silent and none is reported twice.
    EXPECT_EQ(messages.Get().size(), 3u);
    // A method without parameters ignores what it is given.
    EXPECT_TRUE(Method(kResetId)->Invoke(&m_oRacer, MakeMetaArguments(1), nullptr));
    EXPECT_EQ(m_oRacer.m_iResets, 1);
}

TEST_F(MetaMethodTest, ShortNamesDropCallPrefixes)
{
    struct SCase
    {
        const char* name;
        const char* shortName;
    };
    // Leading underscores, the prefix and the underscore after it are dropped, so "__Sc_Play"
    // gives "Play". Ui followed by Sc goes entirely, but in "SCUIx" only SC is removed and "UIx"
    // remains. A name made of nothing but a prefix becomes empty.
    const SCase cases[] = {
        {"Sc_SetTitle", "SetTitle"}, {"__Sc_Play", "Play"}, {"Sc", ""},     {"UiScFoo", "Foo"},
        {"_Ui_Apply", "Apply"},      {"__Ui_", ""},         {"GetPos", "GetPos"}, {"SCUIx", "UIx"},
    };
    for (const SCase& c : cases)
    {
        qCTMetaMethod<qCTestMover, void> method(&qCTestMover::Sc_Reset);
        method.SetName(qCTStringRef<qChar>(c.name));
        EXPECT_EQ(Str(method.GetShortName()), c.shortName) << c.name;
    }
}

TEST_F(MetaMethodTest, ArgumentsTakeSuccessiveIdsAndClearEmptiesTheCall)
{
    // Must be read before the method is constructed, because construction already draws ids for
    // the return value and the arguments.
    const u32 next = PeekNextMemberId();
    qCTMetaMethod<qCTestMover, void, i32, i32, i32> method(&qCTestMover::_Ui_Move);
    // The return argument is made first, then the three arguments.
    EXPECT_EQ(method.GetReturnArgument().GetId(), next);
    // Drawn ids count downwards: if the return argument gets n, the three arguments get n - 1, n -
    // 2 and n - 3.
    for (u32 i = 0; i < 3; ++i)
        EXPECT_EQ(method.GetArgument(i)->GetId(), next - 1 - i);
    const qSMetaArgumentInfo info = GetMetaArgumentInfo(*method.GetArgument(0));
    EXPECT_EQ(info.m_pUnit, nullptr);
    EXPECT_EQ(info.m_pDefaultText, nullptr);
    SetMetaArgumentDefaultText(*method.GetArgument(0), "0");
    EXPECT_STREQ(GetMetaArgumentInfo(*method.GetArgument(0)).m_pDefaultText, "0");

    method.SetName("_Ui_Move"_qs);
    method.Clear();
    EXPECT_EQ(method.GetArgumentCount(), 0u);
    // A capacity of 0 means that the storage is given back as well, not just that the list is
    // empty.
    EXPECT_EQ(method.GetArguments().GetCapacity(), 0u);
    EXPECT_TRUE(method.GetReturnArgument().GetName().IsEmpty());
    EXPECT_TRUE(method.GetShortName().IsEmpty());
}

TEST_F(MetaMethodTest, PropertiesAndAttributesByIdAndName)
{
    qCVariant value;
    ASSERT_TRUE(value.Assign(7.5f));
    EXPECT_TRUE(SetMetaPropertyValue(&m_oRacer, Mover(), kMassPropertyId, value));
    EXPECT_EQ(m_oRacer.m_fMass, 7.5f);
    // The property functions reach plain attributes too, here by the registered name of the
    // member.
    EXPECT_TRUE(SetMetaPropertyValueByName(&m_oRacer, Mover(), "m_fSpeed"_qs, value));
    EXPECT_EQ(m_oRacer.m_fSpeed, 7.5f);

    qCVariant read;
    m_oRacer.m_fMass = 3.0f;
    ASSERT_TRUE(GetMetaPropertyValueByName(&m_oRacer, Mover(), "GetMass/SetMass"_qs, read));
    EXPECT_EQ(*read.GetValueAs<f32>(), 3.0f);
    ASSERT_TRUE(GetMetaPropertyValue(&m_oRacer, Mover(), kTitlePropertyId, read));
    EXPECT_STREQ(*read.GetValueAs<const char*>(), "Mover");

    // Refused: a read-only property, a value of another type, an unknown name.
    CMetaMessages messages;
    qCVariant text;
    const char* title = "x";
    ASSERT_TRUE(text.Assign(title));
    EXPECT_FALSE(SetMetaPropertyValue(&m_oRacer, Mover(), kTitlePropertyId, text));
    qCVariant integer;
    ASSERT_TRUE(integer.Assign(i32(9)));
    EXPECT_FALSE(SetMetaPropertyValue(&m_oRacer, Mover(), kMassPropertyId, integer));
    // The mass is still 3, so the integer 9 was refused before the setter was called.
    EXPECT_EQ(m_oRacer.m_fMass, 3.0f);
    EXPECT_FALSE(SetMetaPropertyValueByName(&m_oRacer, Mover(), "m_fNothing"_qs, value));
    EXPECT_TRUE(messages.Contains("m_fNothing"));
}
} // namespace
