/*
 * Builds a three-level tree of subjects over a test object before each test, then checks its
 * paths, reads, writes, notifications and parent links. Listeners are plain functions attached to
 * fields and classes when those are registered; each call appends to one shared list, from which
 * the tests read who was told and in what order. The middle subject owns a copy of the inner
 * struct, so a write at the leaf has to reach both that copy and the outer object. The fields are
 * looked up in the registered classes, so the meta system must be started before the first tree is
 * built.
 */
#include "meta/MetaTestSupport.h"

#include "meta/Access.h"
#include "meta/MetaField.h"
#include "meta/Subject.h"
#include "meta/Serializable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Used twice, at registration and when SetUp looks the fields up again, so both places must name
// the same constant.
constexpr u32 kInnerXId = 0x7E574201u;
constexpr u32 kInnerLockedId = 0x7E574202u;
constexpr u32 kOuterInnerId = 0x7E574203u;
constexpr u32 kOuterSamplesId = 0x7E574204u;

struct SNotified
{
    // A std::string, so that comparing it with the name arrays compares text and not addresses.
    std::string listener;
    // The subject whose listener ran, while changed is the one where the change began. For a
    // change in m_oX the two are equal at the first step only. Neither pointer is owned.
    const qCSubject* subject;
    const qCSubject* changed;
    u32 kind;
};
std::vector<SNotified>& Notified()
{
    static std::vector<SNotified> s_Notified;
    return s_Notified;
}

// The name is a template argument, so each name gives a separate plain function that knows its
// label without carrying any state.
template <const char* Name>
u32 Listen(const qCSubject& subject, const qCSubject& changed, u32 kind)
{
    Notified().push_back({Name, &subject, &changed, kind});
    // The notification test expects NotifyMemberChange to return 4 for four listeners that each
    // answer 1.
    return 1;
}
// Named arrays are needed because a string literal cannot be a template argument, while the
// address of a static array can.
constexpr char kXField[] = "x field";
constexpr char kInnerField[] = "inner field";
constexpr char kInnerClass[] = "inner class";
constexpr char kOuterClass[] = "outer class";
} // namespace

struct qSTestInner
{
    Q_META_VALUE_CLASS(qSTestInner, 0x7E574021u)

public:
    f32 m_fX = 0.0f;
    f32 m_fLocked = 0.0f;

    static void _RegisterMembers(qIMetaClass* meta)
    {
        // The label "X" differs from the member's name, so a path shows which of the two was used.
        AttachMemberNotification(RegisterMetaAttribute<qSTestInner, &qSTestInner::m_fX>(meta, kInnerXId, "m_fX"_qs, "X"_qs),
                                 &Listen<kXField>);
        RegisterMetaAttribute<qSTestInner, &qSTestInner::m_fLocked>(meta, kInnerLockedId, "m_fLocked"_qs)->SetReadOnly(true);
        // Attached to the type itself, beside the listener of its field m_fX, so a change of m_fX
        // is reported to both.
        AttachAdapter<qIMemberNotificationAccess, qCFuncMemberNotificationAccess>(
            static_cast<qCMetaClass*>(meta), nullptr, 0, qCTStringRef<qChar>(), &Listen<kInnerClass>);
    }
};

class qCTestOuter : public qISerializable
{
    Q_META_CLASS(qCTestOuter, 0x7E574022u)

public:
    qSTestInner m_oInner;
    f32 m_afSamples[3] = {};

    static void _RegisterMembers(qIMetaClass* meta)
    {
        // The root subject has no field to be named after, so this class label is what paths begin
        // with.
        meta->SetLabel("Mover"_qs);
        AttachMemberNotification(
            RegisterMetaAttribute<qCTestOuter, &qCTestOuter::m_oInner>(meta, kOuterInnerId, "m_oInner"_qs, "Position"_qs),
            &Listen<kInnerField>);
        RegisterMetaAttribute<qCTestOuter, &qCTestOuter::m_afSamples>(meta, kOuterSamplesId, "m_afSamples"_qs);
        AttachAdapter<qIMemberNotificationAccess, qCFuncMemberNotificationAccess>(
            static_cast<qCMetaClass*>(meta), nullptr, 0, qCTStringRef<qChar>(), &Listen<kOuterClass>);
    }
};

Q_META_CLASS_REGISTER(qSTestInner, qCNullClass, MetaClassOption_ValueType, &qSTestInner::_RegisterMembers)
Q_META_CLASS_REGISTER(qCTestOuter, qISerializable, MetaClassOption_None, &qCTestOuter::_RegisterMembers)

namespace
{
// A root holding an outer object, a child for its m_oInner holding an owned copy of it, and a
// grandchild for the copy's m_fX.
class SubjectTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }

    void SetUp() override
    {
        // The list is static and outlives each fixture; entries left by an earlier test would
        // spoil the counts and point to destroyed subjects.
        Notified().clear();
        m_oOuter.m_oInner.m_fX = 1.0f;
        qCVariant root;
        // A reference, so the root works on m_oOuter itself. The Assign below makes a copy
        // instead.
        root.SetReferenceTo(m_oOuter);
        m_oRoot.Set(root, nullptr, nullptr, qCRecSubject::kNoElement);

        qCVariant inner;
        inner.Assign(m_oOuter.m_oInner);
        m_oInner.Set(inner, nullptr, Field(qCTestOuter::GetStaticMetaClass(), kOuterInnerId), qCRecSubject::kNoElement);
        m_oRoot.AddChild(&m_oInner);

        qCVariant x;
        // Has to refer to the copy stored inside m_oInner, so it is taken after Set. The local
        // inner is gone when SetUp returns.
        x.SetReferenceTo(m_oInner.GetValue().GetValueAs<qSTestInner>()->m_fX);
        m_oX.Set(x, nullptr, Field(qSTestInner::GetStaticMetaClass(), kInnerXId), qCRecSubject::kNoElement);
        m_oInner.AddChild(&m_oX);
    }

    static const qIMetaField* Field(const qIMetaClass* meta, u32 id) { return meta->FindFieldById<qIMetaField>(id, false); }

    // Members are destroyed in reverse order, so the subjects go from the leaf up and the object
    // they refer to goes last.
    qCTestOuter m_oOuter;
    qCRecSubject m_oRoot;
    qCRecSubject m_oInner;
    qCRecSubject m_oX;
};

TEST_F(SubjectTest, NamesAndPathsFollowTheTree)
{
    qCTString<qChar> text;
    m_oInner.ToString(text);
    EXPECT_EQ(Str(text), "{Mover.Position}");
    // AppendPath adds to what the text already holds.
    text.Clear();
    m_oX.AppendPath(text, " / "_qs);
    EXPECT_EQ(Str(text), "Mover / Position / X");
    EXPECT_EQ(m_oRoot.GetChildCount(), 1u);
    EXPECT_EQ(m_oX.GetParent(), &m_oInner);

    // A field that is an array counts its elements in the parent's value; others have none.
    qCRecSubject samples(qCVariant(), nullptr, 0, Field(qCTestOuter::GetStaticMetaClass(), kOuterSamplesId),
                         qCRecSubject::kNoElement);
    // The subject's own value is empty, so it must be linked before its elements can be counted:
    // the 3 comes from m_afSamples in the root's object.
    m_oRoot.AddChild(&samples);
    EXPECT_EQ(samples.GetElementCount(), 3u);
    EXPECT_EQ(m_oInner.GetElementCount(), qCRecSubject::kNoElement);
    EXPECT_EQ(m_oRoot.GetChildCount(), 2u);
}

TEST_F(SubjectTest, WritesReachTheOwnedCopyAndThenTheRealObject)
{
    qCVariant five;
    five.Assign(5.0f);
    // One call changes two places: m_oX refers to the copy in m_oInner, and the change is then
    // carried on into m_oOuter.
    EXPECT_TRUE(m_oX.WriteValue(five));
    EXPECT_EQ(m_oInner.GetValue().GetValueAs<qSTestInner>()->m_fX, 5.0f);
    EXPECT_EQ(m_oOuter.m_oInner.m_fX, 5.0f);

    qCVariant read;
    ASSERT_TRUE(m_oX.ReadValue(read));
    EXPECT_EQ(*read.GetValueAs<f32>(), 5.0f);
}

TEST_F(SubjectTest, RefusedWritesReportFailureAndChangeNothing)
{
    CMetaMessages messages;
    qCVariant value;
    value.Assign(2.0f);
    // No accessed field.
    EXPECT_FALSE(m_oRoot.WriteValue(value));
    // A read-only field.
    qCRecSubject locked(qCVariant(), nullptr, 0, Field(qSTestInner::GetStaticMetaClass(), kInnerLockedId),
                        qCRecSubject::kNoElement);
    m_oInner.AddChild(&locked);
    // The value has the right type and the subject has a parent, so only the read-only mark can
    // refuse it.
    EXPECT_FALSE(locked.WriteValue(value));
    EXPECT_FALSE(IsWritable(locked.GetAccessedField()));
    // The field refuses a value of another type: the write reports the field's own failure.
    qCVariant integer;
    // 3 could be held exactly as a float, yet it is not converted: the types have to match.
    integer.Assign(i32(3));
    EXPECT_FALSE(m_oX.WriteValue(integer));
    // Both the object and the copy are checked, since a refused write must not leave one changed
    // and the other not.
    EXPECT_EQ(m_oOuter.m_oInner.m_fX, 1.0f);
    EXPECT_EQ(m_oInner.GetValue().GetValueAs<qSTestInner>()->m_fX, 1.0f);
}

TEST_F(SubjectTest, NotificationsRunFromTheChangedMemberUpToTheRoot)
{
    // Going upward, a level's field listener comes before its class listener. m_oX has only the
    // first, m_oInner has both, and the root has no field and so only its class: 1 + 2 + 1 = 4.
    EXPECT_EQ(NotifyMemberChange(m_oX, 42), 4u);
    const std::vector<SNotified>& got = Notified();
    // Guards the indexing below, which reads four entries.
    ASSERT_EQ(got.size(), 4u);
    const SNotified expected[] = {
        {kXField, &m_oX, &m_oX, 42},
        {kInnerField, &m_oInner, &m_oX, 42},
        {kInnerClass, &m_oInner, &m_oX, 42},
        {kOuterClass, &m_oRoot, &m_oX, 42},
    };
    for (u32 i = 0; i < 4; ++i)
    {
        EXPECT_EQ(got[i].listener, expected[i].listener) << i;
        EXPECT_EQ(got[i].subject, expected[i].subject) << i;
        EXPECT_EQ(got[i].changed, expected[i].changed) << i;
        EXPECT_EQ(got[i].kind, 42u) << i;
    }
}

TEST_F(SubjectTest, AFieldsOwnAdapterComesBeforeItsTypes)
{
    auto* fieldAccess = m_oInner.GetAccessOf<qIMemberNotificationAccess>();
    ASSERT_NE(fieldAccess, nullptr);
    fieldAccess->Notify(m_oInner, m_oInner, 0);
    // A plain subject with the same value asks only the type.
    const qCSubject plain(m_oInner.GetValue(), nullptr, 0);
    auto* typeAccess = plain.GetAccessOf<qIMemberNotificationAccess>();
    ASSERT_NE(typeAccess, nullptr);
    typeAccess->Notify(plain, plain, 0);
    ASSERT_EQ(Notified().size(), 2u);
    EXPECT_EQ(Notified()[0].listener, kInnerField);
    EXPECT_EQ(Notified()[1].listener, kInnerClass);
    // Another aspect finds neither; an empty subject finds nothing.
    qCRecSubject other(m_oInner);
    other.SetAspect(qCTestOuter::GetStaticMetaClass()->GetDefaultAspect());
    EXPECT_EQ(other.GetAccessOf<qIMemberNotificationAccess>(), nullptr);
    EXPECT_EQ(qCSubject().GetAccessOf<qIMemberNotificationAccess>(), nullptr);
}

TEST_F(SubjectTest, DestroyingAParentDetachesItsChildren)
{
    // On the heap, so that it can be destroyed while its child lives on.
    auto* parent = new qCRecSubject;
    qCRecSubject child;
    parent->AddChild(&child);
    {
        qCRecSubject younger;
        parent->AddChild(&younger);
        // The newest child stands first.
        EXPECT_EQ(parent->GetFirstChild(), &younger);
        EXPECT_EQ(parent->GetChildCount(), 2u);
    }
    // The younger child left the list by itself when its scope ended.
    EXPECT_EQ(parent->GetChildCount(), 1u);
    EXPECT_EQ(parent->GetFirstChild(), &child);
    delete parent;
    EXPECT_EQ(child.GetParent(), nullptr);
    // A subject never becomes its own ancestor.
    qCRecSubject grandChild;
    child.AddChild(&grandChild);
    // child is already the parent of grandChild, so this link would close a ring and a walk up to
    // the root would not end. It is refused and child stays a root.
    grandChild.AddChild(&child);
    EXPECT_EQ(child.GetParent(), nullptr);
}
} // namespace
