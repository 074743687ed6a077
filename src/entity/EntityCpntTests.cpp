/*
 * Implements the settings side and the runtime side of the component tests. A settings object is
 * serialized, readies its pickers in LoadResources() and builds its runtime twin in CreateTest(),
 * which binds those pickers to an entity. A changed input travels from the picker callback to
 * NotifyOwner() and on through the enclosing combiners to the root's change target; nothing is
 * evaluated on the way, so the listener decides when to call Evaluate(). Runtime tests read
 * operators and flags through a raw settings pointer, so the settings must stay alive until
 * Uninit(). Combiners own their children on both sides.
 */
#include "entity/EntityCpntTests.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

#include <cstring>

namespace
{
// T only names the class being described; label and version 1.0 are all that is written. The cast
// is unchecked, so the function must be registered for classes whose meta object is a qCMetaClass.
template <class T>
void FillTest(qIMetaClass* meta, const char* label)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel(qCTStringRef<qChar>(label));
    metaClass->SetVersion(1, 0);
    (void)sizeof(T);
}

void FillTestSettings(qIMetaClass* meta) { FillTest<qIEntityCpntTestSettings>(meta, "Test"); }
void FillIntTest(qIMetaClass* meta) { FillTest<qCEntityCpntIntTestSettings>(meta, "Int Test"); }
void FillFloatTest(qIMetaClass* meta) { FillTest<qCEntityCpntFloatTestSettings>(meta, "Float Test"); }
void FillBoolTest(qIMetaClass* meta) { FillTest<qCEntityCpntBoolTestSettings>(meta, "Bool Test"); }
void FillSimpleBoolTest(qIMetaClass* meta) { FillTest<qCEntityCpntSimpleBoolTestSettings>(meta, "Simple Bool Test"); }
void FillCombiner(qIMetaClass* meta) { FillTest<qCCombinerCpntTestSettings>(meta, "Combiner Test"); }

void FillTestOperator(qIMetaClass* meta)
{
    using O = qSEntityCpntTestOperator;
    // The count of 6 is passed by hand below. A new operator needs a row here, a higher count and
    // a case in ApplyTestOperator(), which otherwise yields false for it.
    static const qSMetaEnumValueDesc kValues[] = {
        {O::Equal, "==", nullptr},        {O::NotEqual, "!=", nullptr}, {O::Greater, ">", nullptr},
        {O::Less, "<", nullptr},          {O::GreaterOrEqual, ">=", nullptr}, {O::LessOrEqual, "<=", nullptr},
    };
    FillEnumMetaClass(meta, "qSEntityCpntTestOperator", "", kValues, 6);
}

qCEntityValueUnion ZeroOf(qCEntityValueUnion::EType type)
{
    qCEntityValueUnion value;
    value.SetType(type);
    return value;
}

// The loop is driven by count, not by the length of defaults, so the list must hold at least count
// values. Operators, comparisons and expected states are left as they are.
void ResetPickers(qCEntityCpntValuePicker* pickers, u32 count, qIEntityCpntSettings* owner,
                  std::initializer_list<qCEntityValueUnion> defaults)
{
    const qCEntityValueUnion* value = defaults.begin();
    for (u32 i = 0; i < count; ++i, ++value)
    {
        pickers[i].m_pOwner = owner;
        pickers[i].m_oDefault = *value;
    }
}

void LoadPickers(qCEntityCpntValuePicker* pickers, u32 count, qIEntityCpntSettings* owner, qCEntityValueUnion::EType type)
{
    for (u32 i = 0; i < count; ++i)
        LoadTypedValuePicker(pickers[i], owner, type);
}

void UnloadPickers(qCEntityCpntValuePicker* pickers, u32 count)
{
    for (u32 i = 0; i < count; ++i)
        pickers[i].ReleaseValueResources();
}

// Init() is a separate step because it calls the virtual GetSettingsPickers(), which reaches the
// override of TTest only once the object is fully constructed. The caller has to delete the
// result.
template <class TTest, class TSettings>
qIEntityCpntTest* MakeTest(const TSettings* settings, qCEntity* entity)
{
    auto* test = new TTest();
    test->Init(settings, entity);
    return test;
}
} // namespace

Q_META_CLASS_REGISTER(qIEntityCpntTestSettings, qISerializable, MetaClassOption_Abstract, &FillTestSettings)
Q_META_CLASS_REGISTER(qCEntityCpntIntTestSettings, qIEntityCpntTestSettings, MetaClassOption_None, &FillIntTest)
Q_META_CLASS_REGISTER(qCEntityCpntFloatTestSettings, qIEntityCpntTestSettings, MetaClassOption_None, &FillFloatTest)
Q_META_CLASS_REGISTER(qCEntityCpntBoolTestSettings, qIEntityCpntTestSettings, MetaClassOption_None, &FillBoolTest)
Q_META_CLASS_REGISTER(qCEntityCpntSimpleBoolTestSettings, qIEntityCpntTestSettings, MetaClassOption_None,
                      &FillSimpleBoolTest)
Q_META_CLASS_REGISTER(qCCombinerCpntTestSettings, qIEntityCpntTestSettings, MetaClassOption_None, &FillCombiner)
Q_META_ENUM_REGISTER(qSEntityCpntTestOperator::EType, &FillTestOperator)

void LoadTypedValuePicker(qCEntityCpntValuePicker& picker, qIEntityCpntSettings* owner, qCEntityValueUnion::EType type)
{
    picker.m_pOwner = owner;
    if (picker.m_oDefault.GetType() != type)
    {
        // Remembered before the release, because the replacement value below knows nothing of the
        // old one's state. For example, a held default of another type in an Int test becomes a
        // held Int zero.
        const bool held = picker.m_oDefault.AreResourcesLoaded();
        // Must precede the assignment: afterwards the picker no longer has the old value whose
        // resources are to be given back.
        picker.ReleaseValueResources();
        picker.m_oDefault = ZeroOf(type);
        if (held)
            picker.AcquireValueResources();
    }
    // This acquire belongs to the current load and runs whether or not the default was replaced;
    // UnloadPickers() is its counterpart.
    picker.AcquireValueResources();
}

void qIEntityCpntTest::NotifyOwner() const
{
    // An unbound target is a normal state: a test has none until SetChangeTarget() is called, and
    // a combiner clears it again before tearing a child down.
    if (m_oChangeTarget.IsBound())
        m_oChangeTarget();
}

bool ApplyTestOperator(i32 op, bool equal, bool greater)
{
    // All six operators are built from two facts. For left 3 and right 5 both are false, so
    // NotEqual, Less and LessOrEqual hold and the other three do not. The operator arrives as a
    // plain integer from serialized data, hence the default case.
    switch (op)
    {
    case qSEntityCpntTestOperator::Equal:
        return equal;
    case qSEntityCpntTestOperator::NotEqual:
        return !equal;
    case qSEntityCpntTestOperator::Greater:
        return !equal && greater;
    case qSEntityCpntTestOperator::Less:
        return !equal && !greater;
    case qSEntityCpntTestOperator::GreaterOrEqual:
        return equal || greater;
    case qSEntityCpntTestOperator::LessOrEqual:
        return equal || !greater;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Value test settings

qCEntityCpntIntTestSettings::qCEntityCpntIntTestSettings()
{
    // Inside a constructor the call resolves to this class's own version. The owner stays null
    // until ResetDefaults() or LoadResources() is given one.
    ResetDefaults(nullptr);
}

bool qCEntityCpntIntTestSettings::Serialize(qISerializer& s)
{
    // The order is the stored layout, and the chain stops at the first failure, leaving later
    // members untouched.
    return qISerializable::Serialize(s) && s.SerializeObject(m_aoValues[0], "") && s.SerializeObject(m_aoValues[1], "") &&
           s.SerializeInt(m_iOperator, "");
}

qIEntityCpntTest* qCEntityCpntIntTestSettings::CreateTest(qCEntity* entity) const
{
    return MakeTest<qCEntityCpntIntTest>(this, entity);
}

void qCEntityCpntIntTestSettings::ResetDefaults(qIEntityCpntSettings* owner)
{
    // Both sides start at zero and the operator at Equal, so an untouched Int test compares 0 == 0
    // and is true.
    ResetPickers(m_aoValues, 2, owner, {ZeroOf(qCEntityValueUnion::Type_Int), ZeroOf(qCEntityValueUnion::Type_Int)});
}

void qCEntityCpntIntTestSettings::LoadResources(qIEntityCpntSettings* owner)
{
    LoadPickers(m_aoValues, 2, owner, qCEntityValueUnion::Type_Int);
}

void qCEntityCpntIntTestSettings::UnloadResources()
{
    UnloadPickers(m_aoValues, 2);
}

qCEntityCpntFloatTestSettings::qCEntityCpntFloatTestSettings()
{
    ResetDefaults(nullptr);
}

bool qCEntityCpntFloatTestSettings::Serialize(qISerializer& s)
{
    return qISerializable::Serialize(s) && s.SerializeObject(m_aoValues[0], "") && s.SerializeObject(m_aoValues[1], "") &&
           s.SerializeInt(m_iOperator, "");
}

qIEntityCpntTest* qCEntityCpntFloatTestSettings::CreateTest(qCEntity* entity) const
{
    return MakeTest<qCEntityCpntFloatTest>(this, entity);
}

void qCEntityCpntFloatTestSettings::ResetDefaults(qIEntityCpntSettings* owner)
{
    ResetPickers(m_aoValues, 2, owner, {ZeroOf(qCEntityValueUnion::Type_Float), ZeroOf(qCEntityValueUnion::Type_Float)});
}

void qCEntityCpntFloatTestSettings::LoadResources(qIEntityCpntSettings* owner)
{
    LoadPickers(m_aoValues, 2, owner, qCEntityValueUnion::Type_Float);
}

void qCEntityCpntFloatTestSettings::UnloadResources()
{
    UnloadPickers(m_aoValues, 2);
}

qCEntityCpntBoolTestSettings::qCEntityCpntBoolTestSettings()
{
    ResetDefaults(nullptr);
}

bool qCEntityCpntBoolTestSettings::Serialize(qISerializer& s)
{
    return qISerializable::Serialize(s) && s.SerializeObject(m_aoValues[0], "") && s.SerializeObject(m_aoValues[1], "") &&
           s.SerializeInt(m_iComparison, "");
}

qIEntityCpntTest* qCEntityCpntBoolTestSettings::CreateTest(qCEntity* entity) const
{
    return MakeTest<qCEntityCpntBoolTest>(this, entity);
}

void qCEntityCpntBoolTestSettings::ResetDefaults(qIEntityCpntSettings* owner)
{
    // The sides start out different, so with the initial comparison of 0 an untouched Bool test is
    // false.
    ResetPickers(m_aoValues, 2, owner, {qCEntityValueUnion(false), qCEntityValueUnion(true)});
}

void qCEntityCpntBoolTestSettings::LoadResources(qIEntityCpntSettings* owner)
{
    LoadPickers(m_aoValues, 2, owner, qCEntityValueUnion::Type_Bool);
}

void qCEntityCpntBoolTestSettings::UnloadResources()
{
    UnloadPickers(m_aoValues, 2);
}

qCEntityCpntSimpleBoolTestSettings::qCEntityCpntSimpleBoolTestSettings()
{
    ResetDefaults(nullptr);
}

bool qCEntityCpntSimpleBoolTestSettings::Serialize(qISerializer& s)
{
    return qISerializable::Serialize(s) && s.SerializeObject(m_aoValues[0], "") && s.SerializeInt(m_iExpectedState, "");
}

qIEntityCpntTest* qCEntityCpntSimpleBoolTestSettings::CreateTest(qCEntity* entity) const
{
    return MakeTest<qCEntityCpntSimpleBoolTest>(this, entity);
}

void qCEntityCpntSimpleBoolTestSettings::ResetDefaults(qIEntityCpntSettings* owner)
{
    ResetPickers(m_aoValues, 1, owner, {qCEntityValueUnion(false)});
}

void qCEntityCpntSimpleBoolTestSettings::LoadResources(qIEntityCpntSettings* owner)
{
    LoadPickers(m_aoValues, 1, owner, qCEntityValueUnion::Type_Bool);
}

void qCEntityCpntSimpleBoolTestSettings::UnloadResources()
{
    UnloadPickers(m_aoValues, 1);
}

// ---------------------------------------------------------------------------------------------
// Runtime value tests

template <u32 N>
void qCTEntityCpntValueTest<N>::Init(const qIEntityCpntTestSettings* settings, qCEntity* entity)
{
    // Has to be set before GetSettingsPickers(), which returns null as long as there are no
    // settings.
    m_pSettings = settings;
    const qCEntityCpntValuePicker* pickers = GetSettingsPickers();
    if (!pickers)
        return;
    // N must match the length of the picker array in the paired settings class: two for Int, Float
    // and Bool, one for Simple Bool.
    for (u32 i = 0; i < N; ++i)
    {
        // Binding comes before the callback is installed, so the owner hears of later changes and
        // not of the binding itself. The callback holds this, which is why Uninit() must clear it.
        m_aoValues[i].Bind(entity, pickers[i]);
        m_aoValues[i].SetChangeCallback(
            qCEntityCpntValuePickerRt::ChangeCallback::FromMember<&qCTEntityCpntValueTest::_OnValueChanged>(this));
    }
}

template <u32 N>
void qCTEntityCpntValueTest<N>::Uninit()
{
    // Callbacks go first so that unbinding cannot notify the owner halfway through the teardown.
    // Running this twice is expected: a combiner calls Uninit() and then deletes the test, whose
    // destructor calls it again.
    for (qCEntityCpntValuePickerRt& value : m_aoValues)
    {
        value.SetChangeCallback({});
        value.Unbind();
    }
    m_pSettings = nullptr;
}

// The member bodies exist only in this source file, so each N in use needs an instantiation here;
// a test with another number of pickers would fail to link without one.
template class qCTEntityCpntValueTest<1>;
template class qCTEntityCpntValueTest<2>;

const qCEntityCpntValuePicker* qCEntityCpntIntTest::GetSettingsPickers() const
{
    // The downcast is unchecked and relies on CreateTest() pairing each settings class with its
    // own runtime class. The same holds for the other value tests.
    return m_pSettings ? static_cast<const qCEntityCpntIntTestSettings*>(m_pSettings)->m_aoValues : nullptr;
}

bool qCEntityCpntIntTest::Evaluate() const
{
    if (!m_pSettings)
        return false;
    const i32 left = m_aoValues[0].GetValue().GetInt();
    const i32 right = m_aoValues[1].GetValue().GetInt();
    return ApplyTestOperator(static_cast<const qCEntityCpntIntTestSettings*>(m_pSettings)->m_iOperator, left == right,
                             left > right);
}

const qCEntityCpntValuePicker* qCEntityCpntFloatTest::GetSettingsPickers() const
{
    return m_pSettings ? static_cast<const qCEntityCpntFloatTestSettings*>(m_pSettings)->m_aoValues : nullptr;
}

bool qCEntityCpntFloatTest::Evaluate() const
{
    if (!m_pSettings)
        return false;
    // Ordered comparisons: a NaN on either side is neither equal nor greater.
    const f32 left = m_aoValues[0].GetValue().GetFloat();
    const f32 right = m_aoValues[1].GetValue().GetFloat();
    return ApplyTestOperator(static_cast<const qCEntityCpntFloatTestSettings*>(m_pSettings)->m_iOperator, left == right,
                             left > right);
}

const qCEntityCpntValuePicker* qCEntityCpntBoolTest::GetSettingsPickers() const
{
    return m_pSettings ? static_cast<const qCEntityCpntBoolTestSettings*>(m_pSettings)->m_aoValues : nullptr;
}

bool qCEntityCpntBoolTest::Evaluate() const
{
    if (!m_pSettings)
        return false;
    const bool equal = m_aoValues[0].GetValue().GetBool() == m_aoValues[1].GetValue().GetBool();
    // With values true and false, comparison 0 gives false and any other number gives true.
    return static_cast<const qCEntityCpntBoolTestSettings*>(m_pSettings)->m_iComparison == 0 ? equal : !equal;
}

const qCEntityCpntValuePicker* qCEntityCpntSimpleBoolTest::GetSettingsPickers() const
{
    return m_pSettings ? static_cast<const qCEntityCpntSimpleBoolTestSettings*>(m_pSettings)->m_aoValues : nullptr;
}

bool qCEntityCpntSimpleBoolTest::Evaluate() const
{
    if (!m_pSettings)
        return false;
    const bool value = m_aoValues[0].GetValue().GetBool();
    // A nonzero expected state turns the value round: false with state 1 evaluates to true.
    return static_cast<const qCEntityCpntSimpleBoolTestSettings*>(m_pSettings)->m_iExpectedState == 0 ? value : !value;
}

// ---------------------------------------------------------------------------------------------
// Combiner

qCCombinerCpntTestSettings::qCCombinerCpntTestSettings(const qCCombinerCpntTestSettings& other)
    : qIEntityCpntTestSettings(other), m_bAll(other.m_bAll), m_bInvert(other.m_bInvert)
{
    // Children are cloned one by one and AddTest() makes the copy their holder, so the two trees
    // share no test and each can be destroyed on its own.
    for (const qIEntityCpntTestSettings* test : other.m_vpTests)
        if (test)
            AddTest(test->Clone());
}

qCCombinerCpntTestSettings::~qCCombinerCpntTestSettings()
{
    ClearTests();
}

void qCCombinerCpntTestSettings::AddTest(qIEntityCpntTestSettings* test)
{
    if (!test)
        return;
    // The holder mark is what Serialize() later checks to find a test claimed by two combiners. No
    // check is made here: the caller must pass a test that no combiner holds yet, since
    // ClearTests() deletes each entry.
    test->m_pHolder = this;
    m_vpTests.Append(test);
}

void qCCombinerCpntTestSettings::ClearTests()
{
    // Deleting a nested combiner runs its destructor, which clears its own children, so the whole
    // subtree goes.
    for (qIEntityCpntTestSettings* test : m_vpTests)
        delete test;
    m_vpTests.Clear();
}

bool qCCombinerCpntTestSettings::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s) || !s.SerializeBool(m_bInvert, "") || !s.SerializeBool(m_bAll, ""))
        return false;
    // These passes walk the existing list without replacing it; the cleanup below is for lists
    // that were just read.
    if (s.IsSaving() || s.IsReleasing())
        return SerializeVector(s, m_vpTests);
    ClearTests();
    // The outcome is kept rather than returned at once, so the list is cleaned even after a failed
    // read and the destructor meets only tests this combiner may delete.
    bool ok = SerializeVector(s, m_vpTests);
    // Each child is destroyed by exactly one combiner: entries that are null, the root, listed
    // twice or held elsewhere are dropped (reported), the rest of the tree is kept.
    for (u32 i = 0; i < m_vpTests.GetCount();)
    {
        qIEntityCpntTestSettings* test = m_vpTests[i];
        bool shared = !test || static_cast<qISerializable*>(test) == s.GetRoot() || test == this ||
                      (test->m_pHolder && test->m_pHolder != this);
        // The holder check cannot catch a repeat within this list, because the first occurrence
        // already set the holder to this. With entries A, B, A the third passes that check and is
        // found here at j = 0.
        for (u32 j = 0; !shared && j < i; ++j)
            shared = m_vpTests[j] == test;
        if (!shared)
        {
            test->m_pHolder = this;
            ++i;
            continue;
        }
        // A null entry has no reference to release and is removed without an error.
        if (test)
        {
            s.ReportError("a combiner test lists a test that is held already");
            s._ReleaseReference(test);
        }
        // The index stays put, as another unchecked entry now stands at i.
        m_vpTests.RemoveAt(i);
    }
    return ok;
}

qIEntityCpntTest* qCCombinerCpntTestSettings::CreateTest(qCEntity* entity) const
{
    return MakeTest<qCCombinerCpntTest>(this, entity);
}

void qCCombinerCpntTestSettings::ResetDefaults(qIEntityCpntSettings* owner)
{
    m_pOwner = owner;
    // Entries are used without a null check; AddTest() and Serialize() keep nulls out of the list.
    // The all and invert flags are not reset.
    for (qIEntityCpntTestSettings* test : m_vpTests)
        test->ResetDefaults(owner);
}

void qCCombinerCpntTestSettings::LoadResources(qIEntityCpntSettings* owner)
{
    m_pOwner = owner;
    for (qIEntityCpntTestSettings* test : m_vpTests)
        test->LoadResources(owner);
}

void qCCombinerCpntTestSettings::UnloadResources()
{
    for (qIEntityCpntTestSettings* test : m_vpTests)
        test->UnloadResources();
}

void qCCombinerCpntTest::Init(const qIEntityCpntTestSettings* settings, qCEntity* entity)
{
    m_pSettings = settings;
    if (!settings)
        return;
    for (const qIEntityCpntTestSettings* child : static_cast<const qCCombinerCpntTestSettings*>(settings)->m_vpTests)
    {
        // A child that yields no runtime test is left out, so it counts neither for nor against
        // the result.
        qIEntityCpntTest* test = child->CreateTest(entity);
        if (!test)
            continue;
        // Each child reports to this combiner's NotifyOwner(), which passes the call to its own
        // target. In a nested tree a change therefore climbs level by level to the root.
        test->SetChangeTarget(ChangeTarget::FromMember<&qCCombinerCpntTest::NotifyOwner>(this));
        m_vpTests.Append(test);
    }
}

void qCCombinerCpntTest::Uninit()
{
    for (qIEntityCpntTest* test : m_vpTests)
    {
        // Detached first, so that nothing the child does while unbinding reaches the combiner. The
        // settings must still exist here only as far as the children need them.
        test->SetChangeTarget({});
        test->Uninit();
        delete test;
    }
    m_vpTests.Clear();
    m_pSettings = nullptr;
}

bool qCCombinerCpntTest::Evaluate() const
{
    // Checked before the settings, so a combiner that was never initialised or has been
    // uninitialised is also true.
    if (m_vpTests.IsEmpty())
        return true;
    if (!m_pSettings)
        return false;
    const auto* settings = static_cast<const qCCombinerCpntTestSettings*>(m_pSettings);
    bool result = !settings->m_bAll;
    if (settings->m_bAll)
    {
        result = true;
        for (const qIEntityCpntTest* test : m_vpTests)
            if (!test->Evaluate())
            {
                result = false;
                break;
            }
    }
    else
    {
        result = false;
        for (const qIEntityCpntTest* test : m_vpTests)
            if (test->Evaluate())
            {
                result = true;
                break;
            }
    }
    // For children true and false, "all" gives false and "any" gives true; with the invert flag
    // set these become true and false.
    return settings->m_bInvert ? !result : result;
}
