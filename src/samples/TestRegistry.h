// A small unit-test harness inside the engine: test cases link themselves into one global list
// when constructed (usually as statics); an executor runs the cases of one group, optionally
// filtered by name, and counts what it ran, skipped and filtered out.
#pragma once

#include "kernel/containers/NodeList.h"
#include "kernel/containers/Vector.h"
#include "platform/Types.h"

class qCTestRegister : public qCTGlobalListNode<qCTestRegister>
{
public:
    using Function = void (*)(qCTestRegister* test);

    // name is not owned (a literal).
    qCTestRegister(const char* name, Function function, bool disabled, i32 group);
    virtual ~qCTestRegister() = default;

    virtual void SetUp() {}
    virtual void Run();
    virtual void TearDown() {}

    i32 m_iGroup;
    const char* m_pName;
    Function m_pfnFunction;
    bool m_bDisabled;
};

using qTTestList = qCTGlobalListNode<qCTestRegister>::GlobalList;

// Null while no case exists.
qTTestList* GetTestList();

// False when an exclude that is neither null nor empty occurs in name, or when a non-empty filter
// does not; excludes are tested first. Case-sensitive.
bool MatchesTestFilter(const char* name, const char* filter, const qCTVector<const char*>* excludes);

class qCTestExec
{
public:
    explicit qCTestExec(i32 group);
    virtual ~qCTestExec() = default;

    // Walks the list from its first case (the last constructed); cases of other groups are passed
    // over uncounted. The result is Report's.
    virtual bool Run(const char* filter, const qCTVector<const char*>* excludes);
    // A disabled case is skipped; the others run and are recorded in order.
    virtual void ExecuteCase(qCTestRegister* test);
    virtual void RunCase(qCTestRegister* test);
    virtual bool Report(u32 ran, u32 filtered, u32 skipped)
    {
        (void)ran;
        (void)filtered;
        (void)skipped;
        return true;
    }

    i32 m_iGroup;
    u32 m_uRan = 0;
    u32 m_uSkipped = 0;
    u32 m_uFiltered = 0;
    qCTVector<qCTestRegister*> m_vExecuted;
    qCTestRegister* m_pCurrent = nullptr;
};

struct qSTestCounters
{
    u32 m_uRan = 0;
    u32 m_uSkipped = 0;
    u32 m_uFiltered = 0;
};

using qTTestDelegate = void (*)(void* context, qCTestRegister* test);

// The executor-free walk: each case of the group goes to one of the delegates (any may be null).
void RunTests(i32 group, qSTestCounters& counters, void* context, qTTestDelegate onRun, qTTestDelegate onSkipped,
              qTTestDelegate onFiltered, const char* filter, const qCTVector<const char*>* excludes);
