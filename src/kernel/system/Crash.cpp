/*
 * Prepares crash reports ahead of time by handing the report folder, the folder name's prefix and
 * the information text to the platform layer, whose handlers do the work when a crash comes. One
 * shared state object keeps the engine's copy of the root and information, and setting either
 * publishes it again. A start hook sets the root and installs the handlers, and a second hook
 * republishes the info feeds later in the start pass. The assertion handler feeds the same path by
 * storing the assertion's details as the information before it offers a dump. The file also keeps
 * a translator per thread and captures the screen.
 */
#include "kernel/system/Crash.h"

#include "kernel/files/File.h"
#include "kernel/system/DateTime.h"
#include "kernel/system/InfoFeed.h"
#include "kernel/system/Log.h"
#include "kernel/system/MessageBox.h"
#include "kernel/system/Process.h"
#include "kernel/system/StartHook.h"
#include "kernel/system/UserName.h"
#include "platform/Crash.h"
#include "platform/ProcessControl.h"
#include "platform/ScreenCapture.h"
#include "platform/SystemInfo.h"
#include "platform/UserFolders.h"

#include <cinttypes>
#include <string>

namespace
{
struct qSCrashState
{
    qCTString<qChar> m_sRoot;
    qCTString<qChar> m_sInformation;
    bool m_bInstalled = false;
};

qSCrashState& Crash()
{
    static qSCrashState state;
    return state;
}

// "Minidump-<computer>-<user>-": the part of a report folder's name known before the crash.
void AppendCrashFolderPrefix(qCTString<qChar>& out)
{
    std::string computer;
    GetPlatformComputerName(computer);
    out.Append("Minidump-"_qs);
    out.Append(qCTStringRef<qChar>(computer));
    out.AppendChar('-');
    GetUserNameText(out);
    out.AppendChar('-');
}

// The information file's text, handed to the platform layer ahead of any crash.
void PublishCrashInfo()
{
    // A text that was set replaces the feeds entirely; the two are never merged. Setting an empty
    // text brings the feed dump back.
    const qCTString<qChar>& information = Crash().m_sInformation;
    if (!information.IsEmpty())
    {
        SetPlatformCrashInfo(information.GetData(), information.GetLength());
        return;
    }
    qCTString<qChar> text("Info feeds:\n\n");
    qIInfoFeed::DumpAll(text);
    SetPlatformCrashInfo(text.GetData(), text.GetLength());
}

void PublishFolderPrefix()
{
    qCTString<qChar> prefix;
    AppendCrashFolderPrefix(prefix);
    SetPlatformCrashFolderPrefix(prefix.CStr());
}
} // namespace

void SetCrashReportRoot(const qCTStringRef<qChar>& path)
{
    Crash().m_sRoot = path;
    // An empty root skips the path conversion and reaches the platform layer as an empty string,
    // which is how the stop hook clears it.
    const std::string folder = path.IsEmpty() ? std::string() : ToPosixPathPlain(path);
    SetPlatformCrashReportRoot(folder.c_str());
}

const qCTString<qChar>& GetCrashReportRoot()
{
    return Crash().m_sRoot;
}

qCTString<qChar> GetDefaultCrashReportRoot()
{
    std::string home;
    // Without a data folder the result is empty, and the start hook then passes that on as an
    // empty root.
    if (!GetPlatformDataHome(home))
        return qCTString<qChar>();
    home += "/LumethCrashReport/";
    return FromPosixPath(home.c_str());
}

void SetCrashInformation(const qCTStringRef<qChar>& text)
{
    Crash().m_sInformation = text;
    PublishCrashInfo();
}

const qCTString<qChar>& GetCrashInformation()
{
    return Crash().m_sInformation;
}

// Changes nothing in the published text while an information text is set, because that text takes
// precedence over the feeds.
void RefreshCrashInfoFeeds()
{
    PublishCrashInfo();
}

void InstallCrashFilter()
{
    // The prefix and the information go out before the handlers are installed, so a crash right
    // after installation already finds both.
    PublishFolderPrefix();
    PublishCrashInfo();
    // Hands the platform its own current setting, so a choice made earlier through
    // SetCrashFullMemoryDumps survives installation.
    SetPlatformCrashCoreDumps(AreCrashFullMemoryDumpsAllowed());
    InstallPlatformCrashHandlers();
    Crash().m_bInstalled = true;
}

void RestoreCrashFilter()
{
    RestorePlatformCrashHandlers();
    Crash().m_bInstalled = false;
}

// Publishes neither prefix nor information, yet counts as installed, so IsCrashFilterInstalled
// cannot tell the two kinds of filter apart.
void InstallSilentCrashFilter()
{
    InstallPlatformSilentCrashHandlers();
    Crash().m_bInstalled = true;
}

bool IsCrashFilterInstalled()
{
    return Crash().m_bInstalled;
}

void SetCrashFullMemoryDumps(bool allowed)
{
    SetPlatformCrashCoreDumps(allowed);
}

bool AreCrashFullMemoryDumpsAllowed()
{
    return ArePlatformCrashCoreDumpsAllowed();
}

void AppendCrashFolderName(qCTString<qChar>& out)
{
    // Built apart from out, which may already hold a folder path: the replacement loop below would
    // turn that path's separators into underscores. The final backslash is appended after the loop
    // for the same reason.
    qCTString<qChar> name;
    AppendCrashFolderPrefix(name);
    qSDateTime::NowLocal().AppendDateTime(name, GetDateTimeFormat("f"_qs));
    name.AppendFormat("-%" PRIu64, u64(GetPlatformProcessId()));
    // As the platform layer names the folder: nothing that would make it a path of its own.
    for (u32 i = 0; i < name.GetLength(); ++i)
    {
        // Unsigned, because bytes of 0x80 and above in UTF-8 names would be negative in a signed
        // char and be taken for control characters.
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F)
            name.SetCharAt(i, '_');
    }
    out.Append(name);
    out.AppendChar('\\');
}

qCTStringRef<qChar> GetExceptionName(u32 code)
{
    return qCTStringRef<qChar>(GetPlatformExceptionName(code));
}

qCTStringRef<qChar> GetExceptionDescription(u32 code)
{
    return qCTStringRef<qChar>(GetPlatformExceptionDescription(code));
}

namespace
{
// Each thread has its own translator, starting as null, so setting one does not affect other
// threads.
thread_local qTStructuredExceptionTranslator tTranslator = nullptr;
} // namespace

qTStructuredExceptionTranslator SetStructuredExceptionTranslator(qTStructuredExceptionTranslator translator)
{
    const qTStructuredExceptionTranslator previous = tTranslator;
    tTranslator = translator;
    return previous;
}

void SetStructuredExceptionTranslator(qTStructuredExceptionTranslator translator,
                                      qTStructuredExceptionTranslator& previous)
{
    previous = SetStructuredExceptionTranslator(translator);
}

bool IsMailAddress(const qCTStringRef<qChar>& text)
{
    // Only the position of the first '@' is checked: something must stand before and after it.
    // "a@b" passes (1 + 1 < 3); "@ab" and "ab@" fail.
    const i32 at = text.IndexOf('@');
    return text.GetLength() > 2 && at > 0 && u32(at) + 1 < text.GetLength();
}

// ---------------------------------------------------------------------------------------------

bool _qCWinMiniDumpAssertionHandler::HandleAssertion(const qSAssertionReport& report, void*,
                                                     const qCTStringRef<qChar>& caption,
                                                     const qCTStringRef<qChar>& message,
                                                     const qCTStringRef<qChar>& details)
{
    if (report.m_iKind != qAssertionKindAssertion)
        return true;
    if (m_bOffered)
        return false;
    // Set before the question is shown, so an assertion raised while it is open, or any later one,
    // returns false without asking again.
    m_bOffered = true;
    // The details stay published as the crash information even when the user skips the dump.
    SetCrashInformation(details);
    const qCTString<qChar> text(message);
    const qCTString<qChar> title(caption);
    if (AskYesNo(text.CStr(), title.CStr(), "Generate dump", "Skip dump", qMessageBoxError))
        RaisePlatformDebugTrap();
    return false;
}

_qCWinMiniDumpAssertionHandler gMiniDumpAssertionHandler;

namespace
{
void CrashHandlingHook(bool start)
{
    if (start)
    {
        RegisterAssertionHandler(&gMiniDumpAssertionHandler);
        SetCrashReportRoot(GetDefaultCrashReportRoot());
        InstallCrashFilter();
        return;
    }
    // Teardown runs in reverse: the handlers go before the information and the root are cleared.
    // Clearing the information publishes the feed dump once more, so the feeds are still read
    // here.
    UnregisterAssertionHandler(&gMiniDumpAssertionHandler);
    RestoreCrashFilter();
    SetCrashInformation(qCTStringRef<qChar>());
    SetCrashReportRoot(qCTStringRef<qChar>());
}
qSInitHook gCrashHandlingHook(&CrashHandlingHook, 9999);

// The feeds registered by the rest of the start pass join the information file.
void CrashInfoFeedsHook(bool start)
{
    if (start && IsCrashFilterInstalled())
        RefreshCrashInfoFeeds();
}
qSInitHook gCrashInfoFeedsHook(&CrashInfoFeedsHook, 1);
} // namespace

bool CaptureScreenToBitmap(const qCTStringRef<qChar>& path)
{
    const qCTString<qChar> name(path);
    // Checked first, so that a run without a display never reaches the platform capture and logs
    // its own reason.
    if (IsHeadless())
    {
        qLogWarn("The screen was not captured to \"%s\": the program runs without a display", name.CStr());
        return false;
    }
    std::string error;
    if (!CapturePlatformScreenToBitmap(ToPosixPath(name).c_str(), error))
    {
        qLogWarn("The screen was not captured to \"%s\": %s", name.CStr(), error.c_str());
        return false;
    }
    return true;
}
