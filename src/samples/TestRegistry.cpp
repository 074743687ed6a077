/*
 * Walks the global list of test cases and handles those of one group. qCTestExec runs them itself
 * through overridable steps and records them, while RunTests only counts them and hands them to
 * callbacks. Both check the name before the disabled flag, so a disabled case with a rejected name
 * counts as filtered, not skipped.
 */
#include "samples/TestRegistry.h"

#include <cstring>

qCTestRegister::qCTestRegister(const char* name, Function function, bool disabled, i32 group)
    : m_iGroup(group), m_pName(name), m_pfnFunction(function), m_bDisabled(disabled)
{
}

void qCTestRegister::Run()
{
    if (m_pfnFunction)
        m_pfnFunction(this);
}

qTTestList* GetTestList()
{
    return qCTGlobalListNode<qCTestRegister>::GetGlobalList();
}

bool MatchesTestFilter(const char* name, const char* filter, const qCTVector<const char*>* excludes)
{
    // A null name is treated as empty text, so it passes only when no filter is set.
    const char* text = name ? name : "";
    if (excludes)
    {
        for (const char* exclude : *excludes)
        {
            if (exclude && *exclude && std::strstr(text, exclude))
                return false;
        }
    }
    return !(filter && *filter && !std::strstr(text, filter));
}

qCTestExec::qCTestExec(i32 group) : m_iGroup(group)
{
}

bool qCTestExec::Run(const char* filter, const qCTVector<const char*>* excludes)
{
    m_uRan = m_uSkipped = m_uFiltered = 0;
    if (qTTestList* list = GetTestList())
    {
        for (qCTestRegister* test = list->GetFirst(); test != list->GetEnd();)
        {
            // A case may destroy itself while it runs.
            qCTestRegister* next = qTTestList::Next(test);
            if (test->m_iGroup == m_iGroup)
            {
                if (!MatchesTestFilter(test->m_pName, filter, excludes))
                    ++m_uFiltered;
                else
                    ExecuteCase(test);
            }
            test = next;
        }
    }
    // Cases return no result, so a subclass has to override Report to signal failure; the base
    // version returns true.
    return Report(m_uRan, m_uFiltered, m_uSkipped);
}

void qCTestExec::ExecuteCase(qCTestRegister* test)
{
    if (test->m_bDisabled)
    {
        ++m_uSkipped;
        return;
    }
    // Set only while the case runs, so code called from it can find the current case.
    m_pCurrent = test;
    RunCase(test);
    m_pCurrent = nullptr;
    ++m_uRan;
    m_vExecuted.Append(test);
}

void qCTestExec::RunCase(qCTestRegister* test)
{
    test->SetUp();
    test->Run();
    test->TearDown();
}

void RunTests(i32 group, qSTestCounters& counters, void* context, qTTestDelegate onRun, qTTestDelegate onSkipped,
              qTTestDelegate onFiltered, const char* filter, const qCTVector<const char*>* excludes)
{
    // Reset before the list is checked, so the caller reads zeros when no case exists.
    counters = qSTestCounters();
    qTTestList* list = GetTestList();
    if (!list)
        return;
    for (qCTestRegister* test = list->GetFirst(); test != list->GetEnd();)
    {
        // Taken before the delegates run, so one that destroys its case does not break the walk.
        qCTestRegister* next = qTTestList::Next(test);
        if (test->m_iGroup == group)
        {
            if (!MatchesTestFilter(test->m_pName, filter, excludes))
            {
                ++counters.m_uFiltered;
                if (onFiltered)
                    onFiltered(context, test);
            }
            else if (test->m_bDisabled)
            {
                ++counters.m_uSkipped;
                if (onSkipped)
                    onSkipped(context, test);
            }
            else
            {
                // Counts the case even when onRun is null. Running it is left to the delegate;
                // this function never calls Run.
                ++counters.m_uRan;
                if (onRun)
                    onRun(context, test);
            }
        }
        test = next;
    }
}
