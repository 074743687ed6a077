/*
 * Checks who owns the value inside a variant and how its type is chosen, copied and printed. An
 * owned value is created and destroyed through its meta class, while a borrowed one is only
 * pointed at and has to outlive the variant. A counter of live instances makes both a leak and a
 * double destruction visible as a wrong number. The classes must be registered and the meta system
 * started before a variant can use their types, which the fixture takes care of.
 */
#include "meta/MetaTestSupport.h"

#include "maths/SmallTypes.h"
#include "meta/BuiltinReflection.h"
#include "meta/Variant.h"
#include "meta/Serializable.h"

#include <gtest/gtest.h>

#include <string>

// Counts its live instances, so that leaks and double destruction through meta types show.
class qCTestCounted : public qISerializable
{
    Q_META_CLASS(qCTestCounted, 0x7E574011u)

public:
    qCTestCounted() { ++s_iAlive; }
    // A copy has to be counted here too, since its destructor lowers the counter like any other.
    qCTestCounted(const qCTestCounted& other) : qISerializable(other), m_iValue(other.m_iValue) { ++s_iAlive; }
    ~qCTestCounted() override { --s_iAlive; }

    i32 m_iValue = 0;
    // Shared with the derived class, whose instances are counted through this base.
    static inline int s_iAlive = 0;

    static void _RegisterMembers(qIMetaClass* meta) { meta->SetLabel("Counted"_qs); }
};

// Registered below without a member function and so without a label, which makes its class name
// appear in the text.
class qCTestCountedChild : public qCTestCounted
{
    Q_META_CLASS(qCTestCountedChild, 0x7E574012u)
};

class qITestShape : public qISerializable
{
    Q_META_CLASS(qITestShape, 0x7E574013u)
};

Q_META_CLASS_REGISTER(qCTestCounted, qISerializable, MetaClassOption_None, &qCTestCounted::_RegisterMembers)
Q_META_CLASS_REGISTER(qCTestCountedChild, qCTestCounted, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qITestShape, qISerializable, MetaClassOption_Abstract, nullptr)

namespace
{
class VariantTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }

    static std::string Text(const qCVariant& value)
    {
        qCTString<qChar> text;
        value.ToString(text);
        return Str(text);
    }
};

TEST_F(VariantTest, OwnedValuesAreCopiedAndDestroyedThroughTheirType)
{
    // The counter is static and shared by all tests, so the checks are relative to its value at
    // the start.
    const int alive = qCTestCounted::s_iAlive;
    {
        qCTestCounted source;
        source.m_iValue = 7;
        qCVariant owned;
        ASSERT_TRUE(owned.Assign(source));
        EXPECT_TRUE(owned.IsOwned());
        EXPECT_NE(owned.GetValue(), &source);

        // Copying an owning variant makes a second object, so writing 9 into the copy leaves the 7
        // in the first.
        qCVariant copy(owned);
        ASSERT_NE(copy.GetValue(), owned.GetValue());
        copy.GetValueAs<qCTestCounted>()->m_iValue = 9;
        EXPECT_EQ(owned.GetValueAs<qCTestCounted>()->m_iValue, 7);

        qCVariant borrowed;
        ASSERT_TRUE(borrowed.SetReferenceTo(source));
        // Copying a borrowing variant copies only the pointer; both still refer to source and
        // neither destroys it.
        qCVariant shared = borrowed;
        EXPECT_EQ(shared.GetValue(), &source);
        EXPECT_FALSE(shared.IsOwned());

        // Assignment releases what the destination owned first.
        copy = borrowed;
        EXPECT_EQ(copy.GetValue(), &source);
        EXPECT_EQ(qCTestCounted::s_iAlive, alive + 2); // source and owned
        // A variant may take a copy of its own value: the copy is made before the old one goes.
        ASSERT_TRUE(owned.SetCopy(owned));
        EXPECT_EQ(owned.GetValueAs<qCTestCounted>()->m_iValue, 7);
        // The argument lives inside the variant that is being assigned to, so releasing the old
        // value first would leave a dangling reference.
        ASSERT_TRUE(owned.Assign(*owned.GetValueAs<qCTestCounted>()));
        EXPECT_EQ(owned.GetValueAs<qCTestCounted>()->m_iValue, 7);
        EXPECT_EQ(qCTestCounted::s_iAlive, alive + 2);
        owned.Release();
        EXPECT_TRUE(owned.IsEmpty());
        EXPECT_EQ(qCTestCounted::s_iAlive, alive + 1);
    }
    // Only source was left to destroy at the end of the block. Had a borrowing variant destroyed
    // it as well, the counter would be below its starting value.
    EXPECT_EQ(qCTestCounted::s_iAlive, alive);
}

TEST_F(VariantTest, TextNamesTheTypeLabelOrName)
{
    qCVariant value;
    EXPECT_EQ(Text(value), "{empty}");
    qCTestCounted counted;
    value.SetReferenceTo(counted);
    EXPECT_EQ(Text(value), "{Counted}");
    qCTestCountedChild child;
    value.SetReferenceTo(child);
    EXPECT_EQ(Text(value), "{qCTestCountedChild}");
    qCTString<qCharW> wide;
    value.ToStringW(wide);
    // The 18 characters of the class name plus two braces.
    EXPECT_EQ(wide.GetLength(), 20u);
}

TEST_F(VariantTest, DynamicAssignmentKeepsTheActualClass)
{
    qCTestCountedChild child;
    const qCTestCounted& asBase = child;
    qCVariant value;
    // With true the object's own class decides, so the whole child is copied; with false the
    // static type of the reference decides and only the base part is kept.
    ASSERT_TRUE(value.Assign(asBase, true));
    EXPECT_EQ(value.GetType(), qCTestCountedChild::GetStaticMetaClass());
    ASSERT_TRUE(value.Assign(asBase, false));
    EXPECT_EQ(value.GetType(), qCTestCounted::GetStaticMetaClass());
    // A derived value is a kind of its base; the base is not a kind of the derived class.
    value.SetReferenceTo(child);
    EXPECT_NE(value.GetValueAs<qCTestCounted>(), nullptr);
    qCTestCounted base;
    value.SetReferenceTo(base);
    EXPECT_EQ(value.GetValueAs<qCTestCountedChild>(), nullptr);
}

TEST_F(VariantTest, CopiesThatTheTypeCannotMakeLeaveTheVariantEmpty)
{
    // Has to exist before the failing copy so that it catches the message naming the abstract
    // class.
    CMetaMessages messages;
    qCVariant value;
    qCTestCountedChild any;
    EXPECT_FALSE(value.SetOwnedCopy(qITestShape::GetStaticMetaClass(), &any));
    EXPECT_TRUE(value.IsEmpty());
    EXPECT_FALSE(value.SetOwnedCopy(nullptr, &any));
    EXPECT_FALSE(value.SetOwnedCopy(qCTestCounted::GetStaticMetaClass(), nullptr));
    EXPECT_TRUE(value.IsEmpty());
    EXPECT_TRUE(messages.Contains("qITestShape"));
}

TEST_F(VariantTest, TypedPointersBorrowAndPrintTheirAddress)
{
    qCTestCounted counted;
    const qCTypedPtr pointer(&counted, qCTestCounted::GetStaticMetaClass());
    qCVariant value;
    value.Borrow(pointer);
    EXPECT_EQ(value.GetValue(), &counted);
    EXPECT_EQ(value.GetType(), qCTestCounted::GetStaticMetaClass());
    EXPECT_FALSE(value.IsOwned());

    qCTString<qChar> text;
    // The address is made up and only printed, in decimal; a null type is accepted.
    TypedPtrToString(qCTypedPtr(reinterpret_cast<void*>(uintptr_t(1234)), nullptr), text);
    EXPECT_EQ(Str(text), "(TypePtr 1234 Type qCTypedPtr)");
    qCTString<qCharW> wide;
    TypedPtrToStringW(qCTypedPtr(), wide);
    EXPECT_EQ(wide.GetLength(), 27u); // "(TypePtr 0 Type qCTypedPtr)"
}
} // namespace
