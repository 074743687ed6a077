/*
 * Covers adapters, the objects that attach an access interface to a meta class or to a single
 * member under an aspect. The main path is attach, look up by interface and aspect, then take the
 * access out of the adapter and call it. The fixture builds a small private class tree for this,
 * while the formatting, aspect and menu tests use registered classes. Later tests cover the
 * default answers of several access interfaces, the picking of a box and the class menus. The
 * destruction counter and the run mode are shared state, so tests compare differences or restore
 * the value.
 */
#include "meta/MetaTestSupport.h"

#include "app/CommandLine.h"
#include "maths/OBox.h"
#include "maths/Quaternion.h"
#include "maths/ImRenderer.h"
#include "meta/Access.h"
#include "meta/Aspect.h"
#include "meta/MetaField.h"
#include "meta/Serializable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Links the registration of m_fPlain to the member test, which looks the field up by this id.
constexpr u32 kPlainFieldId = 0x7E574301u;

// A confirm-destroy access that remembers who it is and counts destructions.
class CTestConfirm : public qIConfirmDestroyAccess
{
public:
    // The tag tells instances apart in lookups. The default of 0 also makes ConfirmDestroy answer
    // false.
    explicit CTestConfirm(int tag = 0) : m_iTag(tag) {}
    ~CTestConfirm() override { ++s_iDestroyed; }
    bool ConfirmDestroy(const qCSubject&) override { return m_iTag != 0; }

    int m_iTag;
    // It is not reset between tests, so a test notes the value first and checks the difference.
    static inline int s_iDestroyed = 0;
};

using CConfirmAdapter = qCTMetaAdapterImpl<qIConfirmDestroyAccess, CTestConfirm>;
} // namespace

class qCTestGadget : public qISerializable
{
    Q_META_CLASS(qCTestGadget, 0x7E574031u)

public:
    f32 m_fPlain = 0.0f;

    // Given to the registration below as the fill function, so the field exists on the meta class
    // without an instance being made.
    static void _RegisterMembers(qIMetaClass* meta)
    {
        RegisterMetaAttribute<qCTestGadget, &qCTestGadget::m_fPlain>(meta, kPlainFieldId, "m_fPlain"_qs);
    }
};

// Has no category of its own and none from its base, so the menu test expects it in the "Default"
// group.
class qCTestWidget : public qCTestGadget
{
    Q_META_CLASS(qCTestWidget, 0x7E574032u)
};

// Classes of the "Controls" category, and an interface that menus leave out.
class qCTestKnob : public qCTestGadget
{
    Q_META_CLASS(qCTestKnob, 0x7E574033u)

public:
    static void _RegisterMembers(qIMetaClass* meta)
    {
        AddCategory(meta, qCMetaClassCategory("Controls"_qs, qCTStringRef<qChar>()));
        meta->SetLabel("Knob"_qs);
    }
};

// Registers no members, yet shows up under "Controls" through its base. The label "Knob" is not
// inherited: its menu text uses the class name.
class qCTestButton : public qCTestKnob
{
    Q_META_CLASS(qCTestButton, 0x7E574034u)
};

// Registered as abstract, so the menu built for qCTestGadget skips it. As the root of its own menu
// it still gets an entry.
class qITestDial : public qCTestGadget
{
    Q_META_CLASS(qITestDial, 0x7E574035u)
};

Q_META_CLASS_REGISTER(qCTestGadget, qISerializable, MetaClassOption_None, &qCTestGadget::_RegisterMembers)
Q_META_CLASS_REGISTER(qCTestWidget, qCTestGadget, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCTestKnob, qCTestGadget, MetaClassOption_None, &qCTestKnob::_RegisterMembers)
Q_META_CLASS_REGISTER(qCTestButton, qCTestKnob, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qITestDial, qCTestGadget, MetaClassOption_Abstract, nullptr)

namespace
{
class MetaAdapterTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }

    // A fresh class tree (not registered): adapters attached here do not touch the shared classes.
    void SetUp() override
    {
        m_pBase = new qCMetaClass;
        m_pBase->SetName("Base"_qs);
        m_pBase->Finalize();
        m_pDerived = new qCMetaClass;
        m_pDerived->SetName("Derived"_qs);
        m_pDerived->SetBaseClass(m_pBase);
        m_pDerived->Finalize();
        // A second aspect on the base lets the tests show that lookups keep aspects apart.
        // TearDown deletes the two classes and not this aspect.
        m_pOtherAspect = new qCBasicMetaAspect;
        m_pBase->AddAspect(m_pOtherAspect, 0, "Other"_qs);
    }
    void TearDown() override
    {
        // The derived class goes first because it refers to the base. Deleting null does nothing,
        // so a test may delete both itself and set the members to null.
        delete m_pDerived;
        delete m_pBase;
    }

    static qIMetaClass* Confirm() { return GetAccessMetaClassOf<qIConfirmDestroyAccess>(); }
    // Gives -1 when the adapter offers no such access, a value no test uses as a tag. The cast is
    // valid because the adapters passed in were made with CTestConfirm.
    static int Tag(qIMetaAdapter* adapter)
    {
        auto* access = GetAdapterAccess<qIConfirmDestroyAccess>(adapter);
        return access ? static_cast<CTestConfirm*>(access)->m_iTag : -1;
    }

    qCMetaClass* m_pBase = nullptr;
    qCMetaClass* m_pDerived = nullptr;
    qIMetaAspect* m_pOtherAspect = nullptr;
};

TEST_F(MetaAdapterTest, LookupsTakeTheNewestOfTheAspectAndSearchBasesOnlyWhenAsked)
{
    qIMetaAspect* defaultAspect = m_pBase->GetDefaultAspect();
    ASSERT_NE(defaultAspect, nullptr);
    EXPECT_EQ(m_pDerived->FindAdapter(Confirm(), defaultAspect, true), nullptr);
    EXPECT_EQ(m_pDerived->FindAdapter(Confirm(), defaultAspect, false), nullptr);

    // A null aspect stands for the class's default aspect, under which the next line finds the
    // adapter. The last argument goes to the CTestConfirm constructor as the tag.
    AttachAdapter<qIConfirmDestroyAccess, CTestConfirm>(m_pBase, nullptr, 0, qCTStringRef<qChar>(), 1);
    EXPECT_EQ(Tag(m_pDerived->FindAdapter(Confirm(), defaultAspect, true)), 1);
    EXPECT_EQ(m_pDerived->FindAdapter(Confirm(), defaultAspect, false), nullptr);
    // The adapter sits on this very class, but under the default aspect, so asking for the other
    // aspect finds nothing.
    EXPECT_EQ(m_pBase->FindAdapter(Confirm(), m_pOtherAspect, true), nullptr);

    // The second adapter does not replace the first. Both stay on the class and the newer one, tag
    // 2, is found.
    AttachAdapter<qIConfirmDestroyAccess, CTestConfirm>(m_pBase, nullptr, 0, qCTStringRef<qChar>(), 2);
    EXPECT_EQ(Tag(m_pBase->FindAdapter(Confirm(), defaultAspect, true)), 2);
    // An adapter on the class itself wins over those of its base, although the base has two for
    // the same aspect.
    AttachAdapter<qIConfirmDestroyAccess, CTestConfirm>(m_pDerived, nullptr, 0, qCTStringRef<qChar>(), 3);
    EXPECT_EQ(Tag(m_pDerived->FindAdapter(Confirm(), defaultAspect, true)), 3);
    AttachAdapter<qIConfirmDestroyAccess, CTestConfirm>(m_pBase, m_pOtherAspect, 0, qCTStringRef<qChar>(), 4);
    EXPECT_EQ(Tag(m_pDerived->FindAdapter(Confirm(), m_pOtherAspect, true)), 4);
    // The access found is the one with tag 3, and a tag other than 0 confirms.
    EXPECT_EQ(FindAccess<qIConfirmDestroyAccess>(m_pDerived, defaultAspect)->ConfirmDestroy(qCSubject()), true);
    // Another interface with the same aspect finds nothing.
    EXPECT_EQ(FindAccess<qIDeleteAccess>(m_pDerived, defaultAspect), nullptr);
}

TEST_F(MetaAdapterTest, AttachedAdaptersAreNamedNumberedAndOwned)
{
    const int destroyed = CTestConfirm::s_iDestroyed;
    // Has to be read before attaching, because an adapter attached without an id takes this
    // number.
    const u32 next = PeekNextMemberId();
    qIMetaAdapter* adapter = AttachAdapter<qIConfirmDestroyAccess, CTestConfirm>(m_pBase);
    EXPECT_EQ(Str(adapter->GetName()), "<unnamed meta adapter>");
    EXPECT_EQ(adapter->GetId(), next);
    EXPECT_EQ(adapter->GetKind(), u32(MetaKind_Adapter));
    EXPECT_EQ(adapter->GetOwner(), m_pBase);
    EXPECT_EQ(adapter->GetAccessMetaClass(), Confirm());
    EXPECT_EQ(GetAdapterAccessTypeId(adapter), 0x0000DF67u);
    qIMetaAdapter* named = AttachAdapter<qIConfirmDestroyAccess, CTestConfirm>(m_pBase, nullptr, 77, "Named"_qs);
    EXPECT_EQ(named->GetId(), 77u);
    EXPECT_EQ(Str(named->GetName()), "Named");
    EXPECT_EQ(m_pBase->GetAdapters()[0], named); // the newest first
    // The class destroys its adapters, access objects included (ASan checks the whole block).
    delete m_pDerived;
    // Keeps TearDown from deleting the class a second time.
    m_pDerived = nullptr;
    delete m_pBase;
    m_pBase = nullptr;
    // Counts both adapters of the base; the derived class had none of its own.
    EXPECT_EQ(CTestConfirm::s_iDestroyed, destroyed + 2);
}

TEST_F(MetaAdapterTest, DeletingThroughTheAccessPartFreesTheWholeAdapter)
{
    const int destroyed = CTestConfirm::s_iDestroyed;
    // Made by hand and attached to nothing, so no class owns it and the test has to delete it.
    auto* adapter = new CConfirmAdapter(5);
    qIConfirmDestroyAccess* access = GetAdapterAccess<qIConfirmDestroyAccess>(adapter);
    ASSERT_NE(static_cast<void*>(access), static_cast<void*>(adapter)); // the access part lies behind
    // The pointer leads into the middle of the adapter. The virtual destructor starts from the
    // complete object, so this frees everything and the adapter pointer must not be used
    // afterwards.
    delete access;
    EXPECT_EQ(CTestConfirm::s_iDestroyed, destroyed + 1);
}

TEST_F(MetaAdapterTest, MemberAdaptersAreFoundUnderTheirAspectOnly)
{
    auto* field = qCTestGadget::GetStaticMetaClass()->FindFieldById<qIMetaField>(kPlainFieldId, false);
    ASSERT_NE(field, nullptr);
    // Attached to a copy-free stand-in so the shared class stays as registered.
    qCTMetaAttribute<f32> member;
    // The lookups below go by the default aspect of this type, so the type is set before anything
    // is attached.
    member.SetValueType(field->GetValueType());
    // Returns the access itself and not the adapter around it, as the comparison with
    // FindItemDefaultAccess shows.
    CTestConfirm* access = AttachToMember<qIConfirmDestroyAccess, CTestConfirm>(&member, 8);
    ASSERT_NE(access, nullptr);
    const qIMetaAspect* floatAspect = field->GetValueType()->GetDefaultAspect();
    EXPECT_EQ(Tag(FindItemAdapter(&member, 0x0000DF67u, floatAspect)), 8);
    EXPECT_EQ(FindItemDefaultAccess(&member, 0x0000DF67u), access);
    EXPECT_EQ(FindItemAdapter(&member, 0x0000DF67u, m_pOtherAspect), nullptr);
    // This is the type id of qIDeleteAccess: the aspect fits, but the interface does not.
    EXPECT_EQ(FindItemAdapter(&member, 0x002F4FAFu, floatAspect), nullptr);

    // Attaching again replaces (and deletes) the first adapter; one under another aspect is not
    // a default adapter.
    const int destroyed = CTestConfirm::s_iDestroyed;
    // Once attached, the adapter belongs to the member. A class keeps an older adapter of the same
    // interface and aspect, whereas the member drops it.
    auto* second = new CConfirmAdapter(9);
    ASSERT_TRUE(AttachItemAdapter(&member, second));
    EXPECT_EQ(CTestConfirm::s_iDestroyed, destroyed + 1);
    // Lookups read the aspect at the time of the call, so changing it after attaching moves the
    // adapter at once: it is gone as a default and found under the new aspect.
    second->SetAspect(m_pOtherAspect);
    EXPECT_EQ(FindItemDefaultAdapter(&member, 0x0000DF67u), nullptr);
    EXPECT_EQ(Tag(FindItemAdapter(&member, 0x0000DF67u, m_pOtherAspect)), 9);
}

TEST_F(MetaAdapterTest, NativeValuesFormatThroughTheirStringFormatAdapters)
{
    struct SCase
    {
        const char* what;
        qCVariant value;
        const char* spec;
        const char* expected;
    };
    // The parameter type follows the argument, so u32(42) and i32(-7) keep their types and are
    // formatted as different native classes.
    auto make = [](auto v) {
        qCVariant variant;
        variant.Assign(v);
        return variant;
    };
    // With 0.5, "x" gives hexadecimal floating point, 1 times 2 to the power of -1, written as
    // 0x1p-1. The spec "ab" is neither a single letter nor a printf format and gives an empty
    // text.
    const SCase cases[] = {
        {"float default", make(0.5f), "", "0.5"},
        {"float printf", make(0.5f), "%.2f", "0.50"},
        {"float f", make(0.5f), "f", "0.5"},
        {"float hex", make(0.5f), "x", "0x1p-1"},
        {"float long spec", make(0.5f), "ab", ""},
        {"u32", make(u32(42)), "", "42"},
        {"i32", make(i32(-7)), "", "-7"},
        {"bool", make(true), "", "true"},
        {"string", make(static_cast<const char*>("text")), "", "text"},
    };
    for (const SCase& c : cases)
    {
        // No aspect is given, and the format access is still found through the value.
        const qCSubject subject(c.value, nullptr, 0);
        auto* access = subject.GetAccessOf<qIStringFormatAccess>();
        ASSERT_NE(access, nullptr) << c.what;
        qCTString<qChar> out;
        access->Format(subject, out, qCTStringRef<qChar>(c.spec));
        EXPECT_EQ(Str(out), c.expected) << c.what;
    }

    // A pointer without spec: "0x" and sixteen hexadecimal digits.
    void* pointer = reinterpret_cast<void*>(uintptr_t(0xABCDEF));
    const qCSubject subject(make(pointer), nullptr, 0);
    qCTString<qChar> out;
    subject.GetAccessOf<qIStringFormatAccess>()->Format(subject, out, qCTStringRef<qChar>());
    EXPECT_EQ(Str(out), "0x0000000000ABCDEF");
    // One adapter per native class even when the hook runs twice.
    AttachStringFormatAdapters();
    // Each comparison adds 0 or 1, so a second adapter of this interface would make the sum 2.
    u32 adapters = 0;
    for (qIMetaAdapter* adapter : GetNativeMetaClass<f32>()->GetAdapters())
        adapters += adapter->GetAccessMetaClass() == GetAccessMetaClassOf<qIStringFormatAccess>();
    EXPECT_EQ(adapters, 1u);
}

TEST_F(MetaAdapterTest, AspectsExpandAValueIntoSubjects)
{
    qCCustomMetaAspect aspect;
    qCTVector<qCSubject> subjects;
    qCVariant owned;
    owned.Assign(3.0f);
    // Without a callback the aspect yields one subject for a value.
    EXPECT_EQ(CollectAspectSubjects(aspect, owned, subjects, 0), 1u);

    aspect.SetSubjectCountCallback([](const qCVariant&, qCTVector<qCSubject>&, u32) { return 3u; });
    // Returns how many subjects this call added. The one from the first call stays in front, so
    // the list holds four.
    EXPECT_EQ(CollectAspectSubjects(aspect, owned, subjects, 0), 3u);
    ASSERT_EQ(subjects.GetCount(), 4u);
    for (u32 i = 1; i < 4; ++i)
    {
        // Indices start at 0 again for the new call: subjects[1] has index 0 and subjects[3] has
        // index 2.
        EXPECT_EQ(subjects[i].GetIndex(), i - 1);
        EXPECT_EQ(subjects[i].GetAspect(), &aspect);
        EXPECT_TRUE(subjects[i].GetValue().IsOwned());
        // The variant owns its float, and a subject made from it has its own copy at another
        // address.
        EXPECT_NE(subjects[i].GetValueObject(), owned.GetValue());
    }
    // The value may be that of a subject of the same list, which moves as the list grows.
    aspect.SetSubjectCountCallback([](const qCVariant&, qCTVector<qCSubject>&, u32) { return 40u; });
    // The argument lies inside the list that grows from 4 to 44, so its value has to be kept
    // before the storage moves. The last subject still reads 3.0.
    EXPECT_EQ(CollectAspectSubjects(aspect, subjects[0].GetValue(), subjects, 0), 40u);
    ASSERT_EQ(subjects.GetCount(), 44u);
    EXPECT_EQ(*static_cast<const f32*>(subjects[43].GetValueObject()), 3.0f);

    // Records without aspect take the value type's default aspect.
    aspect.SetSubjectRecordsCallback([](const qCVariant& value, qCTVector<qSSubjectRecord>& records, u32) {
        for (u32 i = 0; i < 2; ++i)
        {
            qSSubjectRecord* record = records.AppendDefault();
            // Copying a variant that refers to a value keeps the reference, so the subjects below
            // point at the borrowed float itself.
            record->m_oValue = value;
            record->m_uIndex = 10 + i;
        }
    });
    subjects.Clear();
    f32 borrowed = 1.0f;
    qCVariant reference;
    reference.SetReferenceTo(borrowed);
    // With a records callback set, the subjects come from the records, with indices 10 and 11.
    EXPECT_EQ(ExpandAspectSubjects(aspect, reference, subjects, 0), 2u);
    ASSERT_EQ(subjects.GetCount(), 2u);
    EXPECT_EQ(subjects[1].GetIndex(), 11u);
    EXPECT_EQ(subjects[1].GetValueObject(), &borrowed);
    EXPECT_EQ(subjects[1].GetAspect(), GetNativeMetaClass<f32>()->GetDefaultAspect());

    // Null callbacks restore the defaults; the basic aspects apply to no type, additional ones to
    // their list.
    aspect.SetSubjectCountCallback(nullptr);
    EXPECT_EQ(aspect.GetSubjectCount(owned, subjects, 0), 1u);
    qIAdditionnalMetaAspect additional;
    additional.AddAppliedType(GetNativeMetaClass<f32>());
    EXPECT_TRUE(additional.AppliesTo(GetNativeMetaClass<f32>()));
    EXPECT_FALSE(additional.AppliesTo(GetNativeMetaClass<u32>()));
    EXPECT_FALSE(aspect.AppliesTo(GetNativeMetaClass<f32>()));
}

TEST_F(MetaAdapterTest, FunctionAccessesForwardOrAnswerNothing)
{
    qCFuncMemberNotificationAccess notification;
    // Without a function the answer is 0; with the one set below, kind 3 gives 6.
    EXPECT_EQ(notification.Notify(qCSubject(), qCSubject(), 3), 0u);
    notification.SetFunction([](const qCSubject&, const qCSubject&, u32 kind) { return kind * 2; });
    EXPECT_EQ(notification.Notify(qCSubject(), qCSubject(), 3), 6u);
    qCFuncDraw3dAccess draw;
    qCImRenderer renderer;
    draw.Draw(qCSubject(), renderer, qSDraw3dState()); // no function: nothing happens
    // Static, so that the lambda can count without capturing anything.
    static u32 s_uCalls;
    // A static keeps its value when the test is repeated in the same process, so it is set back by
    // hand.
    s_uCalls = 0;
    draw.SetFunction([](const qCSubject&, qCImRenderer&, const qSDraw3dState& state) { s_uCalls += state.m_uSelected; });
    qSDraw3dState selected;
    selected.m_uSelected = 1;
    draw.Draw(qCSubject(), renderer, selected);
    EXPECT_EQ(s_uCalls, 1u);

    // Overrides Delete alone, so CanDelete, the type id and the meta class below are the
    // interface's own answers.
    class CDelete : public qIDeleteAccess
    {
        bool Delete(const qCSubject&) override { return true; }
    } deleter;
    EXPECT_TRUE(deleter.CanDelete(qCSubject()));
    EXPECT_EQ(deleter.GetTypeId(), 0x002F4FAFu);
    EXPECT_EQ(deleter.GetMetaClass(), GetAccessMetaClassOf<qIDeleteAccess>());
}
TEST_F(MetaAdapterTest, BasePickTestsTheSegmentInTheBoundsFrame)
{
    // Bounds given as a transform and a box, as a pick access would.
    class CPick : public qIPick3dAccess
    {
    public:
        qCOBox3 m_oBounds;
        bool m_bGiven = true;
        // When nothing is given, the bounds stay as the caller prepared them, which the test uses
        // to reach the case without bounds.
        void GetPickBounds(const qCSubject&, qCOBox3& out, void*) override
        {
            if (m_bGiven)
                out = m_oBounds;
        }
    } pick;
    pick.m_oBounds.m_m4Transform.SetTranslation(qCVec3(10, 0, 0));
    pick.m_oBounds.m_b3Box = qCBox3(-1, -1, -1, 1, 1, 1);
    f32 t = -1.0f;
    // The box sits around (10, 0, 0) in the world.
    EXPECT_EQ(pick.PickSegment(qCSubject(), nullptr, qCVec3(10, 5, 0), qCVec3(10, -5, 0), &t), qEPickResult_Hit);
    // The result is the fraction along the segment. From y = 5 to y = -5 is 10 units, and the box
    // is entered at y = 1 after 4 of them: 4 / 10 = 0.4.
    EXPECT_FLOAT_EQ(t, 0.4f);
    // The box covers x from 9 to 11, so a segment at x = 0 passes it. Usable bounds that are not
    // hit give Missed and not NotPickable.
    EXPECT_EQ(pick.PickSegment(qCSubject(), nullptr, qCVec3(0, 5, 0), qCVec3(0, -5, 0), &t), qEPickResult_Missed);
    pick.m_bGiven = false; // nothing given: all zero
    EXPECT_EQ(pick.PickSegment(qCSubject(), nullptr, qCVec3(0, 5, 0), qCVec3(0, -5, 0), &t), qEPickResult_NotPickable);
    pick.m_bGiven = true;
    // The lower y of 1 lies above the upper y of -1, so the box counts as having no bounds,
    // although the segment runs through its place.
    pick.m_oBounds.m_b3Box = qCBox3(-1, 1, -1, 1, -1, 1); // empty on y
    EXPECT_EQ(pick.PickSegment(qCSubject(), nullptr, qCVec3(10, 5, 0), qCVec3(10, -5, 0), &t),
              qEPickResult_NotPickable);

    class CRotate : public qIRotate3dAccess
    {
        void Rotate(const qCSubject&, const qCVec3&, const qCVec3&, f32) override {}
    } rotate;
    qCQuaternion q;
    q.m_fW = 0.0f;
    // The default rotation has w = 1, whatever was in the quaternion before: here it was 0.
    EXPECT_EQ(rotate.GetRotation(qCSubject(), q).m_fW, 1.0f);
    qCVec3 first, second;
    rotate.GetAxes(qCSubject(), first, second);
    EXPECT_TRUE(first == qCVec3(1, 0, 0) && second == qCVec3(0, 1, 0));
    qSTransformAxes axes;
    // The default answer allows the y axis even though the argument comes in with it switched off.
    axes.m_bY = false;
    EXPECT_TRUE(rotate.GetAllowedAxes(axes).m_bY);
}

// Collects the texts and checks the other entry fields as they arrive. The values are fixed here,
// so a caller has to pass 4 as the first number and this menu's address as the second word.
class CRecordingMenu : public qIClassMenu
{
public:
    void AddEntry(const qSClassMenuEntry& entry) override
    {
        m_vTexts.push_back(Str(entry.m_sText));
        EXPECT_EQ(entry.m_uTypeId, entry.m_pClass->GetTypeId());
        EXPECT_EQ(entry.m_uKind, 10u);
        EXPECT_EQ(entry.m_iFirst, 4);
        EXPECT_EQ(entry.m_apWords[1], this);
    }
    std::vector<std::string> m_vTexts;
};

TEST_F(MetaAdapterTest, ClassMenusGroupByCategoryAndSortByName)
{
    // The run mode is global and changes the menu texts, so it is kept here and put back at the
    // end. The checks in between do not leave the test early, so the last line is reached.
    const u32 mode = GetRunMode();
    SetRunMode(qRunModeDeveloper);
    CRecordingMenu menu;
    void* words[2] = {nullptr, &menu};
    EXPECT_EQ(BuildClassMenuEntries(menu, qCTestGadget::GetStaticMetaClass(), "New|"_qs, 4, 5, words), 4u);
    // The "Default" group comes first. Within a group the class name decides and not the label:
    // qCTestButton stands before qCTestKnob, whose text begins with "Knob".
    const std::vector<std::string> expected = {
        "New|Default|qCTestGadget (qCTestGadget)", "New|Default|qCTestWidget (qCTestWidget)",
        "New|Controls|qCTestButton (qCTestButton)", "New|Controls|Knob (qCTestKnob)"};
    EXPECT_EQ(menu.m_vTexts, expected);

    // An interface with no subclass: one entry, for itself; demo mode leaves the names out.
    SetRunMode(qRunModeDemo);
    CRecordingMenu single;
    // The entries carry these words, so the second one has to name the new menu before it is
    // filled.
    words[1] = &single;
    EXPECT_EQ(BuildClassMenuEntries(single, qITestDial::GetStaticMetaClass(), qCTStringRef<qChar>(), 4, 0, words), 1u);
    // With an empty prefix the text starts at the group, and in demo mode the class name in
    // brackets is missing.
    EXPECT_EQ(single.m_vTexts, std::vector<std::string>{"Default|qITestDial"});
    SetRunMode(mode);
}
} // namespace
