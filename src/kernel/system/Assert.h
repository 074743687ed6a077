// Assertions: a failed assertion or warning is described by a report and offered to the assertion
// handlers, highest priority first, until one of them deals with it. The default handler shows
// warnings in a message box and stops the program on assertions (through the debugger trap, which
// the crash handling turns into a crash report). Separately, the fatal-failure function turns an
// unrecoverable failure into a message box and the end of the process.
#pragma once

#include "kernel/containers/NodeList.h"
#include "kernel/text/String.h"
#include "platform/Types.h"

// Report kinds. Other values are treated as assertions by the default handler and as warnings by
// the crash-dump handler and the fatal-failure function.
enum : i32
{
    qAssertionKindAssertion = 0,
    qAssertionKindWarning = 1,
};

// A note attached to a report: a context pointer and a copy of a text.
struct qSAssertionNote
{
    void* m_pContext = nullptr;
    char* m_pText = nullptr;
    qSAssertionNote* m_pNext = nullptr;
};

struct qSAssertionReport
{
    const char* m_pExpression; // the failed condition as written
    const char* m_pMessage;
    qSAssertionNote* m_pNotes = nullptr; // newest first
    u64 m_uValue;                        // the producer's own value; no handler reads it
    i32 m_iKind;

    qSAssertionReport(const char* expression, const char* message, i32 kind = qAssertionKindAssertion, u64 value = 0)
        : m_pExpression(expression), m_pMessage(message), m_uValue(value), m_iKind(kind)
    {
    }
    // The report owns its notes.
    ~qSAssertionReport();
    qSAssertionReport(const qSAssertionReport&) = delete;
    qSAssertionReport& operator=(const qSAssertionReport&) = delete;
};

// Attaches a note holding context and a copy of text (null reads as empty) ahead of the others.
void AttachAssertionNote(qSAssertionReport& report, void* context, const char* text);

class qIAssertionHandler : public qCTNodeListNode<qIAssertionHandler, 0>
{
public:
    explicit qIAssertionHandler(i32 priority) : m_iPriority(priority) {}
    virtual ~qIAssertionHandler() = default;

    // caption, message and details are the box caption, the box text and a longer description;
    // context is the producer's and no handler here reads it. True lets the next handler see the
    // report; false means this handler dealt with it.
    virtual bool HandleAssertion(const qSAssertionReport& report, void* context, const qCTStringRef<qChar>& caption,
                                 const qCTStringRef<qChar>& message, const qCTStringRef<qChar>& details);

    i32 GetPriority() const { return m_iPriority; }

    i32 m_iPriority;
};

using qCAssertionHandlerList = qCTNodeList<qIAssertionHandler, 0>;

// The handler list, in descending priority.
qCAssertionHandlerList& GetAssertionHandlers();
// Links handler at its priority: it becomes the head when the list is empty or the head's priority
// is lower; otherwise it goes before the first handler after the head whose priority is not
// higher than its own, or last. (So a head of equal priority stays first, while elsewhere the new
// handler goes before those of equal priority.) A handler already linked is moved.
void RegisterAssertionHandler(qIAssertionHandler* handler);
// Unlinks handler; a handler in no list is left alone.
void UnregisterAssertionHandler(qIAssertionHandler* handler);

// Offers report to the handlers from the head until one returns false. True when every handler
// let it pass (or none is linked).
bool OfferAssertion(const qSAssertionReport& report, void* context, const qCTStringRef<qChar>& caption,
                    const qCTStringRef<qChar>& message, const qCTStringRef<qChar>& details);
// The same with the texts built from the report: caption "Assertion failed" or "Warning", the
// message (the expression when there is none), and details listing the expression, the message
// and the notes.
bool RaiseAssertion(const qSAssertionReport& report, void* context = nullptr);
void BuildAssertionTexts(const qSAssertionReport& report, qCTString<qChar>& caption, qCTString<qChar>& message,
                         qCTString<qChar>& details);

// Shows warnings in a message box (exclamation icon) and lets them pass; any other kind is logged
// and raises the debugger trap, which ends the program (with a crash report when the crash
// handling is installed); should a debugger let it go on, the report passes on.
class qCDefaultAssertionHandler : public qIAssertionHandler
{
public:
    qCDefaultAssertionHandler() : qIAssertionHandler(-100000) {}
    bool HandleAssertion(const qSAssertionReport& report, void* context, const qCTStringRef<qChar>& caption,
                         const qCTStringRef<qChar>& message, const qCTStringRef<qChar>& details) override;
};

// Lets every report pass. (Sending reports to web hooks is not done here.)
class qCWebhooksAssertionHandler : public qIAssertionHandler
{
public:
    qCWebhooksAssertionHandler() : qIAssertionHandler(2000) {}
    bool HandleAssertion(const qSAssertionReport& report, void* context, const qCTStringRef<qChar>& caption,
                         const qCTStringRef<qChar>& message, const qCTStringRef<qChar>& details) override;
};

// The handlers built at static initialisation. The default one is linked by its start hook
// (priority 9999) and unlinked by the stop pass; the web-hook one is never linked.
extern qCDefaultAssertionHandler gDefaultAssertionHandler;
extern qCWebhooksAssertionHandler gWebhooksAssertionHandler;

// The fatal-failure function.
using qTAssertionFailureFunction = bool (*)(const qSAssertionReport& report);

// Fatal box: kinds other than 0 return true at once; headless returns false without a box;
// otherwise "A fatal error occurred" is shown under "Fatal error" (information icon) and the
// result is false.
bool DefaultAssertionFailure(const qSAssertionReport& report);
// Stores function. A null function is refused: the report "a_pfVal == 0" / "Given assertion
// failure function pointer is null" goes to DefaultAssertionFailure and the stored one stays.
void SetAssertionFailureFunction(qTAssertionFailureFunction function);
qTAssertionFailureFunction GetAssertionFailureFunction();
// True while a fatal failure is being raised.
bool IsRaisingAssertion();
// Calls the failure function with report and returns its result. A fatal failure raised while
// another one is being raised raises the debugger trap instead and returns false.
bool RaiseFatalAssertion(const qSAssertionReport& report);
// RaiseFatalAssertion; when it returns false the process ends at once with exit code
// kFatalAssertionExitCode (the parent sees its low 8 bits, 232).
bool FailAssertion(const qSAssertionReport& report);
inline constexpr i32 kFatalAssertionExitCode = 1000;
