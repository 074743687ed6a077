/*
 * Evaluates conditions as a tree: combiners hold and own sub-tests, and input tests read key
 * states at the leaves. Each test yields a raw value through Evaluate, and EvaluateFinal applies
 * the negate flag on top, which is also how a combiner asks its children. The probe pointer is
 * shared by the whole tree and is the route to the owner that resolves game-object names. Start,
 * Stop and scene changes pass from a combiner to its children in list order.
 */
#include "game_framework/GameTest.h"

#include "game_framework/GameProbe.h"
#include "game_framework/InputKeyAction.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"

namespace
{
void FillGameTest(qIMetaClass* meta)
{
    // The minor version recorded here is what Serialize tests to tell whether a file holds the
    // negate flag.
    static_cast<qCMetaClass*>(meta)->SetVersion(qIGameTest::kVersionMajor, qIGameTest::kVersionMinor);
    Q_META_ATTRIBUTE(meta, qIGameTest, m_bNegate, 0);
}

void FillCombiner(qIMetaClass* meta)
{
    meta->SetLabel("Combine"_qs);
}

void FillInputTester(qIMetaClass* meta)
{
    meta->SetLabel("Test Input"_qs);
}

// Indexed by the input test's mode, so the order must follow EMode.
const char* const kModeNames[] = {"Just stroke", "Just released", "Pressed"};

// Labels name keys by the input module's short names ("Spc", "E", "N0", "F1", "MsLt").
void AppendKeyName(qCTString<qChar>& out, u32 key)
{
    out.AppendCStr(qSInputKeyCode::GetShortName(key));
}
} // namespace

Q_META_CLASS_REGISTER(qIGameTest, qISerializable, MetaClassOption_Abstract, &FillGameTest)
Q_META_CLASS_REGISTER(qCCombinerGameTest, qIGameTest, MetaClassOption_None, &FillCombiner)
Q_META_CLASS_REGISTER(qCInputTesterGameTest, qIGameTest, MetaClassOption_None, &FillInputTester)

// ---------------------------------------------------------------------------------------------
// The base

bool qIGameTest::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s))
        return false;
    // Reading on would take the flag from bytes that belong to the next value. The flag then keeps
    // the value it had before loading.
    if (!s.IsSaving() && !s.IsReleasing() && s.GetClassVersion(kTypeId).m_uMinor == 0)
        return true;
    return s.SerializeBool(m_bNegate, nullptr);
}

qCGameObject* qIGameTest::FindGo(const qCTStringRef<qChar>& name, const qCTStringRef<qChar>& context)
{
    // Either link may be missing: a test without a probe, or a probe without an owner, finds
    // nothing.
    qIGoPtrOwner* owner = m_pProbe ? m_pProbe->GetOwner() : nullptr;
    return owner ? owner->FindGo(name, context) : nullptr;
}

void qIGameTest::EnumerateContexts(qIGoPtrOwnerContextLister& lister)
{
    if (qIGoPtrOwner* owner = m_pProbe ? m_pProbe->GetOwner() : nullptr)
        owner->EnumerateContexts(lister);
}

qSGoPtrContext qIGameTest::GetContext(const qCTStringRef<qChar>& context)
{
    qIGoPtrOwner* owner = m_pProbe ? m_pProbe->GetOwner() : nullptr;
    return owner ? owner->GetContext(context) : qSGoPtrContext{};
}

bool qIGameTest::EvaluateFinal(bool& value)
{
    bool raw = false;
    if (!Evaluate(raw))
        return false;
    // Comparing the two flags as unequal flips the value exactly when negate is set: raw true with
    // negate true gives false, raw false with negate true gives true. On failure above, value is
    // left unwritten.
    value = raw != m_bNegate;
    return true;
}

// ---------------------------------------------------------------------------------------------
// The combiner

qCCombinerGameTest::qCCombinerGameTest(const qCCombinerGameTest& other) : qIGameTest(other), m_bAnd(other.m_bAnd)
{
    // The sub-tests are owned: sharing the pointers would free them twice.
    for (const qIGameTest* test : other.m_vpTests)
    {
        // Empty slots are dropped, so the copy's list can be shorter than the source's.
        if (!test)
            continue;
        if (auto* copy = static_cast<qIGameTest*>(test->GetMetaClass()->CloneInstance(test)))
            m_vpTests.Append(copy);
        else
            qLogError("Combine: a sub-test of class %s cannot be copied; the copy goes without it",
                      test->GetMetaClass()->GetName().CStr());
    }
}

qCCombinerGameTest::~qCCombinerGameTest()
{
    for (qIGameTest* test : m_vpTests)
        delete test;
}

bool qCCombinerGameTest::Serialize(qISerializer& s)
{
    if (!qIGameTest::Serialize(s))
        return false;
    if (!s.IsSaving() && !s.IsReleasing())
    {
        // Loading replaces the list, so the tests it held are freed first; otherwise their only
        // owning pointers would be lost.
        for (qIGameTest* test : m_vpTests)
            delete test;
        m_vpTests.Clear();
    }
    // The result is kept rather than returned at once, because the clean-up below must also run
    // after a failed read.
    const bool ok = SerializeVector(s, m_vpTests);
    if (!s.IsSaving())
    {
        // Whatever was read is kept (and owned), minus the holes a broken file leaves.
        u32 kept = 0;
        // Packs the list in place, keeping its order: [A, null, B] becomes [A, B] with kept at 2.
        // The other methods call through the pointers without a null test and rely on this.
        for (u32 i = 0; i < m_vpTests.GetCount(); ++i)
            if (m_vpTests[i])
                m_vpTests[kept++] = m_vpTests[i];
        m_vpTests.Shrink(kept);
        // Loaded sub-tests need the combiner's current probe before they can look anything up.
        for (qIGameTest* test : m_vpTests)
            test->SetProbe(GetProbe());
    }
    // Done before the results are joined, so it runs even when the read failed. Only m_bAnd is
    // skipped in that case.
    const bool taken = TakeOwnedReferences(s, m_vpTests, "a game test's tests");
    return ok && taken && s.SerializeBool(m_bAnd, nullptr);
}

void qCCombinerGameTest::GetClassLabel(qCTString<qChar>& out) const
{
    out.Clear();
    // An empty combiner gives an empty label, even when negated. Two sub-tests labelled X and Y,
    // joined by OR and negated, give NOT(X OR Y).
    if (m_vpTests.IsEmpty())
        return;
    if (m_bNegate)
        out.Append("NOT("_qs);
    for (u32 i = 0; i < m_vpTests.GetCount(); ++i)
    {
        if (i)
            out.Append(m_bAnd ? " AND "_qs : " OR "_qs);
        // A separate string is needed because GetClassLabel clears the one it is given; passing
        // out would wipe the text built so far.
        qCTString<qChar> label;
        m_vpTests[i]->GetClassLabel(label);
        out.Append(label);
    }
    if (m_bNegate)
        out.Append(")"_qs);
}

void qCCombinerGameTest::Start()
{
    for (qIGameTest* test : m_vpTests)
        test->Start();
}

void qCCombinerGameTest::Stop()
{
    for (qIGameTest* test : m_vpTests)
        test->Stop();
}

void qCCombinerGameTest::OnSceneChanged()
{
    for (qIGameTest* test : m_vpTests)
        test->OnSceneChanged();
}

void qCCombinerGameTest::Check(u32 pass, qCCheckReport& report, qIGameAtom* atom)
{
    // Sub-tests are checked in pass 0 alone; later passes do not reach them.
    if (pass != 0)
        return;
    for (qIGameTest* test : m_vpTests)
        test->Check(0, report, atom);
}

bool qCCombinerGameTest::AddSubTest(qIGameTest* test)
{
    if (!test)
        return false;
    // The probe is set before Start so that a starting test can already reach its owner. A test
    // added to a probe that is already running is started here, since the combiner's own Start may
    // have gone by. After true the combiner frees the test; after false, for null, nothing
    // changed.
    test->SetProbe(GetProbe());
    if (GetProbe() && GetProbe()->IsStarted())
        test->Start();
    m_vpTests.Append(test);
    return true;
}

void qCCombinerGameTest::SetProbe(qCGameProbe* probe)
{
    qIGameTest::SetProbe(probe);
    // Keeps the whole subtree on one probe, since a nested combiner passes it on in turn.
    for (qIGameTest* test : m_vpTests)
        test->SetProbe(probe);
}

bool qCCombinerGameTest::Evaluate(bool& raw)
{
    for (qIGameTest* test : m_vpTests)
    {
        bool value = false;
        if (!test->EvaluateFinal(value))
            return false;
        // AND stops at the first false, OR at the first true.
        if (value != m_bAnd)
        {
            // The deciding value is the opposite of m_bAnd. For AND, the results true, false stop
            // at the second with raw false, and a third test is not asked, even if it could not be
            // evaluated.
            raw = value;
            return true;
        }
    }
    // No sub-test decided, so the result is true for AND and false for OR. An empty combiner ends
    // here too.
    raw = m_bAnd;
    return true;
}

// ---------------------------------------------------------------------------------------------
// The input test

bool qCInputTesterGameTest::Serialize(qISerializer& s)
{
    // The order is the stored layout: base data, first key, second key, mode. The chain stops at
    // the first failure, leaving the later fields as they were.
    return qIGameTest::Serialize(s) && s.SerializeUInt(m_uKey, nullptr) && s.SerializeUInt(m_uSecondKey, nullptr) &&
           s.SerializeUInt(m_uMode, nullptr);
}

void qCInputTesterGameTest::GetClassLabel(qCTString<qChar>& out) const
{
    out.Clear();
    if (m_bNegate)
        out.Append("NOT "_qs);
    // A second key of 0 means there is none, and the label then shows the first key without
    // brackets.
    if (m_uSecondKey)
    {
        out.Append("("_qs);
        AppendKeyName(out, m_uKey);
        out.Append(" OR "_qs);
        AppendKeyName(out, m_uSecondKey);
        out.Append(")"_qs);
    }
    else
        AppendKeyName(out, m_uKey);
    // The mode is a plain number from the data, so one above 2 is shown as Pressed, matching what
    // Evaluate does with it.
    out.Append(qCTStringRef<qChar>(kModeNames[m_uMode > Mode_Pressed ? Mode_Pressed : m_uMode]));
}

bool qCInputTesterGameTest::Evaluate(bool& raw)
{
    // The mode number is used directly as the event kind, so the values of EMode and of that
    // enumeration must stay in line.
    const auto kind = qSInputKeyEventKind::EType(m_uMode > Mode_Pressed ? Mode_Pressed : m_uMode);
    // Key 0 never matches, and the range test comes before the state is fetched, so a number at or
    // past Count is not looked up. With the defaults, key 78 alone decides the result.
    auto matches = [kind](u32 key) { return key != 0 && key < qSInputKeyCode::Count && GetInputKeyState(key).Test(kind); };
    raw = matches(m_uKey) || matches(m_uSecondKey);
    return true;
}
