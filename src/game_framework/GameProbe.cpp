/*
 * Keeps one owned game test for its holder and forwards starting, stopping, scene changes, checks
 * and evaluation to it, with a fixed answer when there is no test. ClearTest is the common way
 * out: loading, replacing, cloning and destroying go through it, so a running test is stopped
 * before it is deleted. The named event queue further down hands copies of posted events to the
 * listeners one after another.
 */
#include "game_framework/GameProbe.h"

#include "game_framework/GameTest.h"
#include "kernel/serialize/Serializer.h"

namespace
{
void FillGameProbe(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(qCGameProbe::kVersionMajor, qCGameProbe::kVersionMinor);
    meta->SetLabel("Game probe"_qs);
}
} // namespace

Q_META_CLASS_REGISTER(qCGameProbe, qISerializable, MetaClassOption_NoCopy, &FillGameProbe)

bool qCGameProbe::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s))
        return false;
    if (!s.IsSaving() && !s.IsReleasing())
    {
        ClearTest();
        // A probe stored inline by its holder leaves no class-table entry: only a recorded 1.0
        // means the old method binding.
        const qSClassInfo version = s.GetClassVersion(kTypeId);
        // A recorded 1.0 gives major 1 and minor 0 and takes the old reader, which leaves the
        // probe without a test; 1.1, or the 0.0 of a missing entry, goes on to the typed
        // reference.
        if (version.m_uMajor != 0 && version.m_uMinor == 0)
        {
            if (!s_pfnReadOldBinding)
            {
                s.ReportError("a game probe of version 1.0: no reader of its method binding");
                return false;
            }
            return s_pfnReadOldBinding(s);
        }
    }
    if (!SerializeTypedReference(s, m_pTest, nullptr))
        return false;
    // Emptied so that the destructor's ClearTest finds nothing left to stop or delete.
    if (s.IsReleasing())
        m_pTest = nullptr;
    return true;
}

void qCGameProbe::GetClassLabel(qCTString<qChar>& out) const
{
    if (m_pTest)
        m_pTest->GetClassLabel(out);
    else
        out.Assign("None"_qs);
}

void qCGameProbe::Start()
{
    m_bStarted = true;
    if (!m_pTest)
        return;
    if (!m_pTest->GetProbe())
        m_pTest->SetProbe(this);
    m_pTest->Start();
}

void qCGameProbe::Stop()
{
    if (m_pTest)
        m_pTest->Stop();
    m_bStarted = false;
}

void qCGameProbe::OnSceneChanged()
{
    if (m_pTest)
        m_pTest->OnSceneChanged();
}

void qCGameProbe::Check(u32 pass, qCCheckReport& report, qIGameAtom* atom)
{
    if (m_pTest)
        m_pTest->Check(pass, report, atom);
}

bool qCGameProbe::Evaluate(bool& value)
{
    return m_pTest && m_pTest->EvaluateFinal(value);
}

bool qCGameProbe::Test()
{
    if (!m_pTest)
        return true;
    bool value = false;
    return m_pTest->EvaluateFinal(value) && value;
}

void qCGameProbe::AssignTest(const qCGameProbe& other)
{
    ClearTest();
    qISerializable* copy = nullptr;
    if (!other.m_pTest || !other.m_pTest->DuplicateOne(copy) || !copy)
        return;
    m_pTest = dynamic_cast<qIGameTest*>(copy);
    // A clone that is no game test has no other owner, so it is deleted here.
    if (!m_pTest)
        delete copy;
}

void qCGameProbe::SetTest(qIGameTest* test)
{
    // Without this check, setting the current test again would delete it and then keep the
    // dangling pointer.
    if (test == m_pTest)
        return;
    ClearTest();
    m_pTest = test;
}

void qCGameProbe::ClearTest()
{
    if (m_pTest && m_bStarted)
        m_pTest->Stop();
    delete m_pTest;
    m_pTest = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Named events

qCGameNamedEventQueue::~qCGameNamedEventQueue()
{
    for (qCGameNamedEvent* event : m_vpEvents)
        delete event;
}

void qCGameNamedEventQueue::Post(const qCGameNamedEvent& event, Listeners& listeners)
{
    m_vpEvents.Append(new qCGameNamedEvent(event));
    // A listener that posts B during A gets here with the queue at [A, B] and returns; the outer
    // loop removes A and then delivers B. A stays at index 0 meanwhile, since nested posts only
    // append.
    if (listeners.IsInvoking())
        return;
    while (!m_vpEvents.IsEmpty())
    {
        qCGameNamedEvent* front = m_vpEvents[0];
        listeners.Invoke(*front);
        m_vpEvents.RemoveAt(0);
        delete front;
    }
}
