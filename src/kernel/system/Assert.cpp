/*
 * Takes a failure report along one of two separate routes. RaiseAssertion builds the texts and
 * walks the handler list, kept in priority order, until a handler returns false.
 * RaiseFatalAssertion and FailAssertion bypass that list and call one replaceable function held in
 * an atomic, with a flag that catches a failure raised inside another. The default handler joins
 * and leaves the list through a start hook.
 */
#include "kernel/system/Assert.h"

#include "kernel/system/Log.h"
#include "kernel/system/MessageBox.h"
#include "kernel/system/Process.h"
#include "kernel/system/StartHook.h"
#include "platform/Crash.h"
#include "platform/ProcessControl.h"

#include <atomic>
#include <cstring>

qSAssertionReport::~qSAssertionReport()
{
    // The head moves on before its note is deleted, because the link to the next note is stored in
    // the note itself.
    while (qSAssertionNote* note = m_pNotes)
    {
        m_pNotes = note->m_pNext;
        delete[] note->m_pText;
        delete note;
    }
}

void AttachAssertionNote(qSAssertionReport& report, void* context, const char* text)
{
    if (!text)
        text = "";
    // The extra byte is the terminator, which memcpy copies along with the text: "abc" takes 4
    // bytes.
    const u64 size = std::strlen(text) + 1;
    qSAssertionNote* note = new qSAssertionNote;
    note->m_pContext = context;
    note->m_pText = new char[size];
    std::memcpy(note->m_pText, text, size);
    note->m_pNext = report.m_pNotes;
    report.m_pNotes = note;
}

bool qIAssertionHandler::HandleAssertion(const qSAssertionReport&, void*, const qCTStringRef<qChar>&,
                                         const qCTStringRef<qChar>&, const qCTStringRef<qChar>&)
{
    // A handler that does not override this lets the report go on to the next one.
    return true;
}

// ---------------------------------------------------------------------------------------------

qCAssertionHandlerList& GetAssertionHandlers()
{
    // Made on first use, so handlers may register from any static initialiser.
    static qCAssertionHandlerList list;
    return list;
}

void RegisterAssertionHandler(qIAssertionHandler* handler)
{
    qCAssertionHandlerList& list = GetAssertionHandlers();
    // Unlinking comes before the head is read. Otherwise a handler that is already first would be
    // compared with itself.
    qCAssertionHandlerList::Unlink(handler);
    qIAssertionHandler* head = list.GetFirst();
    // The empty test comes first, so a priority is read only from a real head.
    if (list.IsEmpty() || head->m_iPriority < handler->m_iPriority)
    {
        list.Prepend(handler);
        return;
    }
    // With priorities 2000, 100 and -100000 linked, a new 100 stops at the existing 100 and goes
    // in before it. A new 2000 does not beat the head, so the search starts at 100 and it lands
    // second. A search that reaches the end marker inserts before it, which makes the handler
    // last.
    qIAssertionHandler* before = qCAssertionHandlerList::Next(head);
    while (before != list.GetEnd() && before->m_iPriority > handler->m_iPriority)
        before = qCAssertionHandlerList::Next(before);
    list.InsertBefore(handler, before);
}

void UnregisterAssertionHandler(qIAssertionHandler* handler)
{
    qCAssertionHandlerList::Unlink(handler);
}

bool OfferAssertion(const qSAssertionReport& report, void* context, const qCTStringRef<qChar>& caption,
                    const qCTStringRef<qChar>& message, const qCTStringRef<qChar>& details)
{
    qCAssertionHandlerList& list = GetAssertionHandlers();
    for (qIAssertionHandler* handler = list.GetFirst(); handler != list.GetEnd();)
    {
        // Taken first: a handler may leave the list while it handles the report.
        qIAssertionHandler* next = qCAssertionHandlerList::Next(handler);
        if (!handler->HandleAssertion(report, context, caption, message, details))
            return false;
        // The handler may have unlinked the next one too. Its links could then no longer be
        // followed through this list, so the walk ends, and the result is still true.
        if (next != list.GetEnd() && !list.Contains(next))
            break;
        handler = next;
    }
    return true;
}

void BuildAssertionTexts(const qSAssertionReport& report, qCTString<qChar>& caption, qCTString<qChar>& message,
                         qCTString<qChar>& details)
{
    const char* expression = report.m_pExpression ? report.m_pExpression : "";
    // An empty message counts as missing here, just like a null one, so the box shows the
    // expression instead. The details below still list the message as it was given.
    const char* text = report.m_pMessage && report.m_pMessage[0] ? report.m_pMessage : expression;
    caption = report.m_iKind == qAssertionKindWarning ? "Warning" : "Assertion failed";
    message = text;
    details.Clear();
    details.AppendFormat("Expression: %s\nMessage: %s\n", expression, report.m_pMessage ? report.m_pMessage : "");
    for (const qSAssertionNote* note = report.m_pNotes; note; note = note->m_pNext)
        details.AppendFormat("Note: %s\n", note->m_pText ? note->m_pText : "");
}

bool RaiseAssertion(const qSAssertionReport& report, void* context)
{
    // These texts live only for the length of this call; a handler that needs them later must copy
    // them.
    qCTString<qChar> caption;
    qCTString<qChar> message;
    qCTString<qChar> details;
    BuildAssertionTexts(report, caption, message, details);
    return OfferAssertion(report, context, caption, message, details);
}

// ---------------------------------------------------------------------------------------------

bool qCDefaultAssertionHandler::HandleAssertion(const qSAssertionReport& report, void*,
                                                const qCTStringRef<qChar>& caption, const qCTStringRef<qChar>& message,
                                                const qCTStringRef<qChar>&)
{
    // The references carry a length and need not end in a zero, while the box and the log take C
    // strings, hence the copies.
    const qCTString<qChar> text(message);
    if (report.m_iKind == qAssertionKindWarning)
    {
        const qCTString<qChar> title(caption);
        ShowMessageBox(text.CStr(), title.CStr(), qMessageBoxWarning);
        return true;
    }
    // The trap ends the program unless a debugger takes it: say why first.
    qLogError("Assertion failed: %s (%s)", text.CStr(), report.m_pExpression ? report.m_pExpression : "");
    RaisePlatformDebugTrap();
    return true;
}

bool qCWebhooksAssertionHandler::HandleAssertion(const qSAssertionReport&, void*, const qCTStringRef<qChar>&,
                                                 const qCTStringRef<qChar>&, const qCTStringRef<qChar>&)
{
    return true;
}

qCDefaultAssertionHandler gDefaultAssertionHandler;
qCWebhooksAssertionHandler gWebhooksAssertionHandler;

namespace
{
void DefaultAssertionHandlerHook(bool start)
{
    if (start)
        RegisterAssertionHandler(&gDefaultAssertionHandler);
    else
        UnregisterAssertionHandler(&gDefaultAssertionHandler);
}
qSInitHook gDefaultAssertionHandlerHook(&DefaultAssertionHandlerHook, 9999);

// ---------------------------------------------------------------------------------------------

std::atomic<qTAssertionFailureFunction> gFailureFunction{&DefaultAssertionFailure};
// One flag serves all threads: a failure raised on a second thread while the first is still in the
// failure function also counts as nested.
std::atomic<bool> gRaisingAssertion{false};
} // namespace

bool DefaultAssertionFailure(const qSAssertionReport& report)
{
    // Only kind 0 is fatal. A warning or an unknown kind returns true, and FailAssertion then lets
    // the program go on.
    if (report.m_iKind != qAssertionKindAssertion)
        return true;
    // Logged before the headless test, so both cases leave a record. The box shows fixed text
    // only, which makes the log the place to find the message and expression.
    qLogError("Fatal error: %s (%s)", report.m_pMessage ? report.m_pMessage : "",
              report.m_pExpression ? report.m_pExpression : "");
    if (IsHeadless())
        return false;
    ShowMessageBox("A fatal error occurred", "Fatal error", qMessageBoxInformation);
    return false;
}

void SetAssertionFailureFunction(qTAssertionFailureFunction function)
{
    if (!function)
    {
        // The report goes straight to the default function and its result is dropped, so the
        // process carries on after the box and the raising flag is not touched.
        const qSAssertionReport report("a_pfVal == 0", "Given assertion failure function pointer is null");
        DefaultAssertionFailure(report);
        return;
    }
    gFailureFunction.store(function);
}

qTAssertionFailureFunction GetAssertionFailureFunction()
{
    return gFailureFunction.load();
}

bool IsRaisingAssertion()
{
    return gRaisingAssertion.load();
}

bool RaiseFatalAssertion(const qSAssertionReport& report)
{
    // exchange sets the flag and reads its old value in one step, so of two callers arriving
    // together only one goes on. The nested caller leaves the flag set, since it belongs to the
    // outer call.
    if (gRaisingAssertion.exchange(true))
    {
        // Raised while another is being raised: stop here rather than recurse.
        RaisePlatformDebugTrap();
        return false;
    }
    bool result = false;
    if (const qTAssertionFailureFunction function = gFailureFunction.load())
        result = function(report);
    else
        RaisePlatformDebugTrap();
    // Cleared only once the function has returned, so that a later failure can be raised in the
    // normal way when this one was allowed to continue.
    gRaisingAssertion.store(false);
    return result;
}

bool FailAssertion(const qSAssertionReport& report)
{
    // Callers get control back only when the failure function returned true. The exit code is cut
    // to 8 bits for the parent: 1000 - 3 * 256 = 232.
    if (!RaiseFatalAssertion(report))
        EndPlatformProcessNow(kFatalAssertionExitCode);
    return true;
}
