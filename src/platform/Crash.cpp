/*
 * Turns a fatal signal into a folder of files, then hands the signal back to the action that was
 * installed earlier. Ordinary code first fills the static state: root, prefix, executable path,
 * UTC offset, information text and symbol reader. On a crash OnCrashSignal claims gCrashState and
 * calls WritePlatformCrashReport, which picks gFolder and lets each Save step compose its own path
 * in gFile. Those buffers are shared statics, so one report at a time can be written and each path
 * lasts only until the next is built. The lookup functions at the end translate signals into
 * Windows-style exception codes and texts for the backtrace file.
 */
#include "platform/Crash.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <backtrace.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
// The position in this array is also the index into qSInstalled::m_aPrevious, so saving and
// restoring actions must walk it in the same order.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT};
constexpr u32 kCrashSignalCount = sizeof(kCrashSignals) / sizeof(kCrashSignals[0]);

constexpr u32 kPathCapacity = PATH_MAX;
// 200 bytes of prefix plus the terminating null.
constexpr u32 kPrefixCapacity = 201;
// Limits the raw frame list. The source list may run to twice as many lines, because one address
// can yield several lines when functions were inlined.
constexpr u32 kMaxFrames = 128;
// The handler may run on a worker's small stack or after a stack overflow: its own stack is big
// enough for the symbol reader.
constexpr u64 kAltStackSize = 256 * 1024;

// ---------------------------------------------------------------------------------------------
// State prepared outside the handler. The handler only reads it.

char gRoot[kPathCapacity];
char gPrefix[kPrefixCapacity];
char gExePath[kPathCapacity];
// Points into gExePath once PrepareExecutable has found a name there, so a change to that buffer
// changes this name too.
const char* gExeName = "program";
// Seconds to add to UTC, for example 3600 for a zone one hour ahead. It is as fresh as the last
// TakeUtcOffset call.
long gUtcOffsetSeconds = 0;

// The information text: replaced whole, so that a handler never sees a half-written text. A
// text is freed after its replacement only when no handler has started meanwhile.
struct qSCrashInfoText
{
    // Length of the text without its terminating null.
    u64 m_uSize;
    // The text starts here and runs on past the struct: the block is allocated with the text's
    // size added, and this one char leaves room for the null.
    char m_aText[1];
};
std::atomic<qSCrashInfoText*> gInfo{nullptr};

// Created once and kept for the life of the process. When null, the backtrace file still gets its
// raw frames.
backtrace_state* gSymbols = nullptr;
bool gCoreDumpsAllowed = false;

struct qSInstalled
{
    bool m_bInstalled = false;
    bool m_bSilent = false;
    // Set only when the limit was really changed, so that restoring does not write back a limit
    // that was never read or replaced.
    bool m_bCoreLimitSet = false;
    rlimit m_CoreLimit{};
    struct sigaction m_aPrevious[kCrashSignalCount];
};
qSInstalled gInstalled;
// Read by the handler: set before the handlers are installed, cleared after they are removed.
std::atomic<bool> gSilent{false};

// 0 idle, 1 a report is being written, 2 written.
std::atomic<int> gCrashState{0};

// Scratch space of the report writer (used by one thread at a time, under gCrashState).
char gFolder[kPathCapacity];
// Overwritten by each BuildReportFile call: use the path before building the next one.
char gFile[kPathCapacity];
char gSource[kPathCapacity];
char gCopyBuffer[64 * 1024];
void* gFrames[kMaxFrames];

// ---------------------------------------------------------------------------------------------
// Async-signal-safe text building: fixed buffers, no allocation.

struct qSSafeText
{
    // Borrowed, not owned. After each call the buffer holds a null-terminated text with m_uLength
    // below m_uCapacity, so it can go straight to a system call.
    char* m_pData;
    u32 m_uCapacity;
    u32 m_uLength = 0;
    // Stays set once text was dropped, so a caller can add several pieces and test it once at the
    // end.
    bool m_bCut = false;

    // Writes the terminator at once, so the capacity must be at least 1 and any earlier content is
    // lost.
    qSSafeText(char* data, u32 capacity) : m_pData(data), m_uCapacity(capacity) { m_pData[0] = 0; }

    void Add(const char* text, u64 length)
    {
        for (u64 i = 0; i < length; ++i)
        {
            // The extra 1 keeps a byte for the terminator: with capacity 4, adding "abcd" stores
            // "abc" and sets m_bCut.
            if (m_uLength + 1 >= m_uCapacity)
            {
                m_bCut = true;
                break;
            }
            m_pData[m_uLength++] = text[i];
        }
        m_pData[m_uLength] = 0;
    }
    void Add(const char* text) { Add(text, std::strlen(text)); }
    void AddChar(char c) { Add(&c, 1); }
    void AddUnsigned(u64 value, u32 minDigits = 1)
    {
        // Digits come out lowest first and are then added in reverse. The largest u64 has 20
        // digits, so 24 places are enough. The value 7 with minDigits 2 is stored as '7', '0' and
        // added as "07".
        char digits[24];
        u32 n = 0;
        do
        {
            digits[n++] = char('0' + value % 10);
            value /= 10;
        } while (value != 0 && n < sizeof(digits));
        while (n < minDigits && n < sizeof(digits))
            digits[n++] = '0';
        while (n > 0)
            AddChar(digits[--n]);
    }
    void AddSigned(i64 value)
    {
        if (value < 0)
        {
            AddChar('-');
            // Subtracting in unsigned arithmetic gives the magnitude even for the smallest i64,
            // whose negation would overflow as a signed value.
            AddUnsigned(u64(0) - u64(value));
        }
        else
            AddUnsigned(u64(value));
    }
    void AddHex(u64 value)
    {
        Add("0x");
        // Takes four bits at a time from the top, so the result has a fixed sixteen digits: 0x1F
        // becomes 0x000000000000001f.
        for (int shift = 60; shift >= 0; shift -= 4)
            AddChar("0123456789abcdef"[(value >> shift) & 0xF]);
    }
};

bool WriteBytes(int fd, const char* data, u64 size)
{
    // write may accept fewer bytes than asked, so the loop moves on by what was taken until
    // nothing is left. An interrupted call is simply repeated.
    while (size > 0)
    {
        const ssize_t n = write(fd, data, size);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= u64(n);
    }
    return true;
}

bool WriteText(int fd, const char* text)
{
    return WriteBytes(fd, text, std::strlen(text));
}

bool WriteText(int fd, const qSSafeText& text)
{
    return WriteBytes(fd, text.m_pData, text.m_uLength);
}

// The local calendar time from the offset taken outside the handler (localtime_r may lock).
void AddLocalTimeStamp(qSSafeText& out)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const i64 seconds = i64(now.tv_sec) + gUtcOffsetSeconds;
    i64 days = seconds / 86400;
    i64 secondOfDay = seconds % 86400;
    // Division rounds toward zero, so a time before 1970 leaves a negative remainder: -1 second
    // gives day 0 and second -1, corrected here to day -1 and second 86399.
    if (secondOfDay < 0)
    {
        secondOfDay += 86400;
        --days;
    }
    // Days since 1970-01-01 to the proleptic Gregorian calendar.
    const i64 z = days + 719468;
    // An era is 400 years, or 146097 days. Years are counted from 1 March, which puts the leap day
    // at the end of a year. For 2024-02-29, days is 19782 and z is 739250, giving era 5 and
    // dayOfEra 8765.
    const i64 era = (z >= 0 ? z : z - 146096) / 146097;
    const i64 dayOfEra = z - era * 146097;
    // The corrections take out the leap days gathered so far, so that dividing by 365 does not
    // reach the next year too early. In the example (8765 - 6 + 0 - 0) / 365 is 23, and dayOfYear
    // becomes 365.
    const i64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const i64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Month index counted from March as 0; 153 is the number of days in five months from March.
    // Day 365 gives mp 11, day 29 and month 2.
    const i64 mp = (5 * dayOfYear + 2) / 153;
    const i64 day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const i64 month = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the March-based year before, hence the added 1: 23 + 5 * 400
    // + 1 is 2024.
    const i64 year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);

    // Padding keeps the fields at a fixed width, so folder names with the same prefix sort by
    // time.
    out.AddUnsigned(u64(year < 0 ? 0 : year), 4);
    out.AddChar('-');
    out.AddUnsigned(u64(month), 2);
    out.AddChar('-');
    out.AddUnsigned(u64(day), 2);
    out.AddChar('_');
    out.AddUnsigned(u64(secondOfDay / 3600), 2);
    out.Add("h-");
    out.AddUnsigned(u64(secondOfDay / 60 % 60), 2);
    out.Add("m-");
    out.AddUnsigned(u64(secondOfDay % 60), 2);
    out.AddChar('s');
}

bool IsFolder(const char* path)
{
    // stat follows symbolic links, so a link to a folder counts as a folder.
    struct stat info;
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

// Makes a new folder for this report; a name already taken gets "-2", "-3"... so that no report
// ever replaces another.
// gFolder = the first free report folder name below the root: the prefix, the time and the
// process id, with "-2", "-3"... when a report of this process already stands there.
bool ChooseReportFolder()
{
    qSSafeText base(gFolder, sizeof(gFolder));
    base.Add(gRoot);
    if (base.m_uLength > 0 && gFolder[base.m_uLength - 1] != '/')
        base.AddChar('/');
    base.Add(gPrefix);
    AddLocalTimeStamp(base);
    base.AddChar('-');
    base.AddUnsigned(u64(getpid()));
    // A cut name would have lost its time or process id, so no report is written under it.
    if (base.m_bCut)
        return false;
    const u32 baseLength = base.m_uLength;
    for (u32 attempt = 1; attempt <= 1000; ++attempt)
    {
        // Goes back to the common part, so that attempt 3 yields "-3" and not "-2-3". The first
        // attempt has no suffix.
        base.m_uLength = baseLength;
        gFolder[baseLength] = 0;
        if (attempt > 1)
        {
            base.AddChar('-');
            base.AddUnsigned(attempt);
        }
        if (base.m_bCut)
            return false;
        struct stat info;
        // Only ENOENT means the name is free; another error counts as taken. lstat also sees a
        // dangling link as taken. Nothing is reserved here: the mkdir that follows settles it.
        if (lstat(gFolder, &info) != 0 && errno == ENOENT)
            return true;
    }
    return false;
}

// gFile = the report folder, "/", the executable's name and suffix.
bool BuildReportFile(const char* suffix)
{
    // An empty suffix gives the saved executable its own name. When the path is cut the result is
    // false and the caller skips its file.
    qSSafeText file(gFile, sizeof(gFile));
    file.Add(gFolder);
    file.AddChar('/');
    file.Add(gExeName);
    file.Add(suffix);
    return !file.m_bCut;
}

int CreateReportFile(const char* path, mode_t mode)
{
    int fd;
    // O_EXCL makes the call fail when the name exists, so a report file never overwrites anything.
    // The mode is still narrowed by the process's umask.
    do
        fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// True only when the end of the source was reached. After a failure the part already written stays
// in place.
bool CopyFileContents(const char* from, const char* to, mode_t mode)
{
    const int in = open(from, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    const int out = CreateReportFile(to, mode);
    if (out < 0)
    {
        close(in);
        return false;
    }
    bool ok = true;
    bool kernelCopy = true;
    for (;;)
    {
        ssize_t n = -1;
        if (kernelCopy)
        {
            // Null offsets make the call use and advance the descriptors' own positions, so the
            // buffer fallback continues where the kernel copy stopped. One call moves at most 1
            // GiB; the loop goes on until it returns 0.
            n = copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
            if (n < 0 && errno != EINTR)
            {
                // Not offered between these file systems: copy through the buffer.
                kernelCopy = false;
                continue;
            }
        }
        else
        {
            n = read(in, gCopyBuffer, sizeof(gCopyBuffer));
            if (n > 0 && !WriteBytes(out, gCopyBuffer, u64(n)))
            {
                ok = false;
                break;
            }
        }
        if (n == 0)
            break;
        // An interrupted call falls through to the next turn of the loop; other read errors end
        // the copy.
        if (n < 0 && errno != EINTR)
        {
            ok = false;
            break;
        }
    }
    close(in);
    close(out);
    return ok;
}

// A hard link costs nothing and keeps the executable even when a later build replaces it.
void SaveExecutable()
{
    if (!BuildReportFile(""))
        return;
    // /proc/self/exe is a symbolic link, and the flag makes the hard link refer to the executable
    // behind it. Linking fails across file systems, for example, and then the contents are copied.
    if (linkat(AT_FDCWD, "/proc/self/exe", AT_FDCWD, gFile, AT_SYMLINK_FOLLOW) == 0)
        return;
    CopyFileContents("/proc/self/exe", gFile, 0700);
}

void SaveSymbolFile()
{
    if (gExePath[0] == 0 || !BuildReportFile(".debug"))
        return;
    // The source sits beside the executable: /opt/app/tool looks for /opt/app/tool.debug and saves
    // it as tool.debug in the report folder. Anything but a regular file there is passed over.
    qSSafeText source(gSource, sizeof(gSource));
    source.Add(gExePath);
    source.Add(".debug");
    struct stat info;
    if (source.m_bCut || stat(gSource, &info) != 0 || !S_ISREG(info.st_mode))
        return;
    if (linkat(AT_FDCWD, gSource, AT_FDCWD, gFile, 0) != 0)
        CopyFileContents(gSource, gFile, 0600);
}

void SaveInfo(std::atomic<qSCrashInfoText*>& info)
{
    if (!BuildReportFile("_info.txt"))
        return;
    const int fd = CreateReportFile(gFile, 0600);
    if (fd < 0)
        return;
    // One load serves both size and text, so the two belong together even if the text is replaced
    // meanwhile. With no text set, the file is left empty.
    if (const qSCrashInfoText* text = info.load())
        WriteBytes(fd, text->m_aText, text->m_uSize);
    close(fd);
}

// Travels through libbacktrace as its opaque data pointer, so that the callbacks share the output
// file and a running line number.
struct qSFrameWriter
{
    int m_iFd;
    u32 m_uIndex;
};

// A frame without debug information is named from the symbol table when it can be.
void TakeSymbolName(void* data, uintptr_t, const char* symbol, uintptr_t, uintptr_t)
{
    *static_cast<const char**>(data) = symbol;
}

void IgnoreSymbolError(void*, const char*, int)
{
}

// Called by backtrace_full for a frame and for functions inlined into it. A nonzero result ends
// the walk.
int WriteSourceFrame(void* data, uintptr_t pc, const char* filename, int line, const char* function)
{
    qSFrameWriter& writer = *static_cast<qSFrameWriter*>(data);
    // The unwinder marks the end of the stack with an all-ones address.
    if (pc == ~uintptr_t(0))
        return 0;
    // The parameter itself is the target: TakeSymbolName stores the symbol into it through the
    // data pointer.
    if (!function)
        backtrace_syminfo(gSymbols, pc, &TakeSymbolName, &IgnoreSymbolError, &function);
    char buffer[kPathCapacity + 512];
    qSSafeText text(buffer, sizeof(buffer));
    text.AddChar('#');
    text.AddUnsigned(writer.m_uIndex++);
    text.AddChar(' ');
    text.AddHex(pc);
    text.Add(" in ");
    text.Add(function ? function : "??");
    if (filename)
    {
        text.Add(" at ");
        text.Add(filename);
        text.AddChar(':');
        text.AddSigned(line);
    }
    text.AddChar('\n');
    WriteText(writer.m_iFd, text);
    // Stops after 256 lines (kMaxFrames * 2), which bounds the file when deep recursion filled the
    // stack.
    return writer.m_uIndex >= kMaxFrames * 2 ? 1 : 0;
}

void WriteSymbolError(void* data, const char* message, int error)
{
    const qSFrameWriter& writer = *static_cast<qSFrameWriter*>(data);
    char buffer[512];
    qSSafeText text(buffer, sizeof(buffer));
    text.Add("(symbols: ");
    text.Add(message ? message : "unknown error");
    // libbacktrace passes -1 when there is no debug information, so only a positive number is an
    // errno value worth printing.
    if (error > 0)
    {
        text.Add(", error ");
        text.AddSigned(error);
    }
    text.Add(")\n");
    WriteText(writer.m_iFd, text);
}

void SaveBacktrace(const qSPlatformCrashCause& cause)
{
    if (!BuildReportFile("_backtrace.txt"))
        return;
    const int fd = CreateReportFile(gFile, 0600);
    if (fd < 0)
        return;
    // The header shows both views of the cause: a read through a null pointer gives "Signal: 11
    // (SIGSEGV), code 1" and then EXCEPTION_ACCESS_VIOLATION.
    const u32 code = GetPlatformSignalExceptionCode(cause.m_iSignal, cause.m_iCode);
    char buffer[1024];
    qSSafeText text(buffer, sizeof(buffer));
    text.Add("Signal: ");
    text.AddSigned(cause.m_iSignal);
    text.Add(" (");
    text.Add(GetPlatformSignalName(cause.m_iSignal));
    text.Add("), code ");
    text.AddSigned(cause.m_iCode);
    text.Add("\nException: ");
    text.Add(GetPlatformExceptionName(code));
    text.Add("\nDescription: ");
    text.Add(GetPlatformExceptionDescription(code));
    text.Add("\nAddress: ");
    text.AddHex(u64(reinterpret_cast<uintptr_t>(cause.m_pAddress)));
    text.Add("\nProcess: ");
    text.AddUnsigned(u64(getpid()));
    text.Add("\nThread: ");
    text.AddSigned(i64(syscall(SYS_gettid)));
    text.Add("\n\nFrames (module, offset):\n");
    // Written before the stack is walked, so the cause is already in the file if walking a damaged
    // stack faults again.
    WriteText(fd, text);

    // The raw frames first: they need no symbol reading, which could still fail.
    const int count = backtrace(gFrames, int(kMaxFrames));
    if (count > 0)
        backtrace_symbols_fd(gFrames, count, fd);

    WriteText(fd, "\nFrames (source):\n");
    // The same stack is walked a second time, now with symbols. Skipping 0 frames means the list
    // begins in the report code, above the function that crashed.
    qSFrameWriter writer{fd, 0};
    if (gSymbols)
        backtrace_full(gSymbols, 0, &WriteSourceFrame, &WriteSymbolError, &writer);
    else
        WriteText(fd, "(no symbol reader)\n");
    close(fd);
}

void PrintBanner()
{
    // Whole pieces with write(2): the console lock cannot be taken in a signal handler.
    WriteText(STDOUT_FILENO, "\n***********************\n** GENERATING MINIDUMP TO ");
    WriteText(STDOUT_FILENO, gFolder);
    WriteText(STDOUT_FILENO, "\n***********************\n\n");
}

// ---------------------------------------------------------------------------------------------
// Handlers.

bool IsReexecutedFault(int signal, const siginfo_t* info)
{
    // A fault raised by an instruction happens again when the handler returns; a signal sent by
    // raise, kill or abort, and a trap (which has already stepped past its instruction), do not.
    if (!info || info->si_code <= 0)
        return false;
    // A null read (SIGSEGV, code 1) gives true: returning is enough to fault again. An abort
    // arrives as SIGABRT with a negative code, gives false, and has to be raised again.
    return signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL;
}

void RestorePreviousActions()
{
    // Uses only sigaction, which is allowed in a handler, so the crash path and the ordinary
    // restore share it. The change applies to the whole process.
    for (u32 i = 0; i < kCrashSignalCount; ++i)
        sigaction(kCrashSignals[i], &gInstalled.m_aPrevious[i], nullptr);
}

extern "C" void OnCrashSignal(int signal, siginfo_t* info, void*)
{
    // The calls below change errno, and the interrupted code may go on if the earlier action lets
    // it.
    const int savedErrno = errno;
    // Ends with an ordinary exit status instead of a death by signal: SIGSEGV (11) gives 139.
    if (gSilent.load())
        _exit(128 + signal);

    int idle = 0;
    // Exactly one thread can move the state from 0 to 1. It never returns to 0, so the handler
    // starts at most one report per process; a crash after state 2 goes straight to the earlier
    // action.
    if (gCrashState.compare_exchange_strong(idle, 1))
    {
        qSPlatformCrashCause cause;
        cause.m_iSignal = signal;
        cause.m_iCode = info ? info->si_code : 0;
        cause.m_pAddress = info ? info->si_addr : nullptr;
        WritePlatformCrashReport(cause, nullptr, 0);
        gCrashState.store(2);
    }
    else
    {
        // Another thread is writing its report: let it finish (at most ten seconds), then go the
        // same way.
        for (u32 i = 0; i < 1000 && gCrashState.load() == 1; ++i)
        {
            timespec pause{0, 10 * 1000 * 1000};
            nanosleep(&pause, nullptr);
        }
    }

    // The system's handling (or whoever handled the signal before) follows.
    RestorePreviousActions();
    // The earlier actions must already be back here, since both the repeated instruction and the
    // raised signal are meant to reach them.
    if (!IsReexecutedFault(signal, info))
        raise(signal); // blocked until this handler returns
    errno = savedErrno;
}

void InstallHandlers(bool silent)
{
    // Set before the handlers are registered, so that a signal arriving in between finds the right
    // mode.
    gSilent.store(silent);
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_sigaction = &OnCrashSignal;
    sigemptyset(&action.sa_mask);
    // A second fault inside the handler then ends the process instead of recursing.
    for (int signal : kCrashSignals)
        sigaddset(&action.sa_mask, signal);
    // SA_SIGINFO selects the three-argument handler. SA_ONSTACK uses the alternate stack of
    // threads that have one; the others run the handler on their normal stack.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    // On a repeated installation the current action is this handler. Saving it would make the
    // restore step reinstall it and the signal would never reach the original action.
    for (u32 i = 0; i < kCrashSignalCount; ++i)
        sigaction(kCrashSignals[i], &action, gInstalled.m_bInstalled ? nullptr : &gInstalled.m_aPrevious[i]);

    if (!gInstalled.m_bInstalled && getrlimit(RLIMIT_CORE, &gInstalled.m_CoreLimit) == 0)
    {
        rlimit limit = gInstalled.m_CoreLimit;
        // Only the soft limit changes. The hard limit stays, so that the old soft value can be put
        // back without privileges.
        limit.rlim_cur = (gCoreDumpsAllowed && !silent) ? limit.rlim_max : 0;
        gInstalled.m_bCoreLimitSet = setrlimit(RLIMIT_CORE, &limit) == 0;
    }
    gInstalled.m_bInstalled = true;
    gInstalled.m_bSilent = silent;
}

void TakeUtcOffset()
{
    const time_t now = time(nullptr);
    tm local{};
    if (localtime_r(&now, &local))
        gUtcOffsetSeconds = local.tm_gmtoff;
}

void PrepareExecutable()
{
    // readlink does not add a terminator, so one byte is held back for it. A failure returns -1
    // and leaves an empty path, which SaveSymbolFile checks for.
    const ssize_t n = readlink("/proc/self/exe", gExePath, sizeof(gExePath) - 1);
    gExePath[n > 0 ? n : 0] = 0;
    // A replaced executable reads "<path> (deleted)": its name is still the file's.
    static const char kDeleted[] = " (deleted)";
    const u64 length = std::strlen(gExePath);
    // sizeof counts the null: 11 for a suffix of 10 characters. The length test therefore leaves
    // at least a slash and one character. "/bin/tool (deleted)" becomes "/bin/tool".
    if (length > sizeof(kDeleted) && std::strcmp(gExePath + length - (sizeof(kDeleted) - 1), kDeleted) == 0)
        gExePath[length - (sizeof(kDeleted) - 1)] = 0;
    const char* slash = std::strrchr(gExePath, '/');
    gExeName = slash && slash[1] ? slash + 1 : "program";
}

// May run several times: offset and path are taken afresh, while the symbol reader is created once
// and kept.
void PrepareReport()
{
    TakeUtcOffset();
    PrepareExecutable();
    // The first calls load what they need (libgcc's unwinder, the reader's state) outside the
    // handler, where loading and allocating are safe.
    void* frame[1];
    backtrace(frame, 1);
    // A null file name lets the library find the running executable itself; the 1 asks for a state
    // that several threads may use.
    if (!gSymbols)
        gSymbols = backtrace_create_state(nullptr, 1, nullptr, nullptr);
}

// The calling thread's own alternate signal stack; released when the thread ends.
struct qSAltStack
{
    // Null means this object registered nothing, and the destructor then has nothing to undo.
    void* m_pMemory = nullptr;
    stack_t m_Previous{};

    ~qSAltStack()
    {
        if (!m_pMemory)
            return;
        stack_t current{};
        // The earlier stack is put back only if this one is still registered, as other code may
        // have set its own since. This comes before munmap, or a later signal would run on
        // unmapped memory.
        if (sigaltstack(nullptr, &current) == 0 && current.ss_sp == m_pMemory && !(current.ss_flags & SS_ONSTACK))
            sigaltstack(&m_Previous, nullptr);
        munmap(m_pMemory, kAltStackSize);
    }
};
thread_local qSAltStack tAltStack;
} // namespace

bool SetPlatformCrashReportRoot(const char* folder)
{
    const u64 length = folder ? std::strlen(folder) : 0;
    // A length equal to the buffer size is refused too, because the terminator needs a byte.
    if (length >= sizeof(gRoot))
    {
        gRoot[0] = 0;
        return false;
    }
    if (length > 0)
        std::memcpy(gRoot, folder, length);
    gRoot[length] = 0;
    // Preparing here lets WritePlatformCrashReport be called without installed handlers. Whether
    // the folder exists is tested only when a report is written.
    if (length > 0)
        PrepareReport();
    return true;
}

void SetPlatformCrashFolderPrefix(const char* prefix)
{
    u32 n = 0;
    for (const char* p = prefix ? prefix : ""; *p && n + 1 < sizeof(gPrefix); ++p)
    {
        // The unsigned value keeps bytes from 0x80 up, such as UTF-8 letters; as negative chars
        // they would pass the test for control characters. "my/app" becomes "my_app".
        const unsigned char c = static_cast<unsigned char>(*p);
        gPrefix[n++] = (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) ? '_' : char(c);
    }
    gPrefix[n] = 0;
    TakeUtcOffset();
}

void SetPlatformCrashInfo(const char* text, u64 size)
{
    if (!text)
        size = 0;
    // The new block is completed before it is published. When allocation fails the earlier text
    // stays in force.
    qSCrashInfoText* info = static_cast<qSCrashInfoText*>(std::malloc(sizeof(qSCrashInfoText) + size));
    if (!info)
        return;
    info->m_uSize = size;
    if (size > 0)
        std::memcpy(info->m_aText, text, size);
    info->m_aText[size] = 0;
    qSCrashInfoText* previous = gInfo.exchange(info);
    // A handler that started before the exchange may still read the previous text: keep it then.
    if (gCrashState.load() == 0)
        std::free(previous);
}

void SetPlatformCrashCoreDumps(bool allowed)
{
    // Read when handlers are installed from the uninstalled state; changing it while they are
    // installed does not touch the current limit.
    gCoreDumpsAllowed = allowed;
}

bool ArePlatformCrashCoreDumpsAllowed()
{
    return gCoreDumpsAllowed;
}

void InstallPlatformCrashHandlers()
{
    // Preparation comes first, so that the handler finds its paths, unwinder and symbol reader
    // ready from the first signal on.
    PrepareReport();
    PreparePlatformCrashStack();
    InstallHandlers(false);
}

void InstallPlatformSilentCrashHandlers()
{
    // Needs no report preparation: in this mode the handler leaves through _exit before it touches
    // any report state.
    InstallHandlers(true);
}

void RestorePlatformCrashHandlers()
{
    if (!gInstalled.m_bInstalled)
        return;
    RestorePreviousActions();
    if (gInstalled.m_bCoreLimitSet)
        setrlimit(RLIMIT_CORE, &gInstalled.m_CoreLimit);
    // Clearing the record lets the next installation save the actions and the core limit afresh.
    gInstalled = qSInstalled{};
    gSilent.store(false);
}

bool ArePlatformCrashHandlersInstalled()
{
    return gInstalled.m_bInstalled;
}

void PreparePlatformCrashStack()
{
    // A second call on the same thread does nothing. Otherwise the first mapping would be lost and
    // this stack would be recorded as its own predecessor.
    if (tAltStack.m_pMemory)
        return;
    void* memory = mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return;
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = kAltStackSize;
    stack.ss_flags = 0;
    if (sigaltstack(&stack, &tAltStack.m_Previous) != 0)
    {
        munmap(memory, kAltStackSize);
        return;
    }
    // Set last, so the destructor acts only on a stack that was really registered. If mapping or
    // registration fails, the thread goes on without one.
    tAltStack.m_pMemory = memory;
}

bool WritePlatformCrashReport(const qSPlatformCrashCause& cause, char* outFolder, u32 size)
{
    // Cleared before the checks, so an early return leaves the caller an empty string and not old
    // content.
    if (outFolder && size > 0)
        outFolder[0] = 0;
    // Missing root: nothing is written and nothing is printed.
    if (gRoot[0] == 0 || !IsFolder(gRoot))
        return false;
    if (!ChooseReportFolder())
        return false;
    PrintBanner();
    // A folder that cannot be made fails each file below on its own; every step still runs.
    const bool made = mkdir(gFolder, 0700) == 0;
    SaveExecutable();
    SaveSymbolFile();
    SaveInfo(gInfo);
    // Comes last because walking a damaged stack is the step most exposed to a second fault; the
    // other files are then already in place.
    SaveBacktrace(cause);
    if (outFolder && size > 0)
    {
        qSSafeText out(outFolder, size);
        out.Add(gFolder);
    }
    return made;
}

// ---------------------------------------------------------------------------------------------

namespace
{
struct qSExceptionText
{
    u32 m_uCode;
    const char* m_pName;
    const char* m_pDescription;
};

constexpr qSExceptionText kExceptions[] = {
    {0x80000002u, "EXCEPTION_DATATYPE_MISALIGNMENT",
     "The thread tried to read or write data that is not aligned as the hardware requires."},
    {0x80000003u, "EXCEPTION_BREAKPOINT", "A breakpoint was encountered"},
    {0x80000004u, "EXCEPTION_SINGLE_STEP", "A trace trap signalled that one instruction has been executed."},
    {0xC0000005u, "EXCEPTION_ACCESS_VIOLATION",
     "The thread tried to read from or write to an address to which it has no access."},
    {0xC0000006u, "EXCEPTION_IN_PAGE_ERROR",
     "The thread tried to use a page that was not present and that the system could not load."},
    {0xC000001Du, "EXCEPTION_ILLEGAL_INSTRUCTION", "The thread tried to execute an invalid instruction."},
    {0xC0000025u, "EXCEPTION_NONCONTINUABLE_EXCEPTION",
     "The thread tried to continue after an exception that does not allow it."},
    {0xC0000026u, "EXCEPTION_INVALID_DISPOSITION",
     "An exception handler returned an invalid disposition to the exception dispatcher."},
    {0xC000008Cu, "EXCEPTION_ARRAY_BOUNDS_EXCEEDED",
     "The thread tried to use an array element out of bounds on hardware that checks bounds."},
    {0xC000008Du, "EXCEPTION_FLT_DENORMAL_OPERAND", "An operand of a floating-point operation is denormal."},
    {0xC000008Eu, "EXCEPTION_FLT_DIVIDE_BY_ZERO", "The thread tried to divide a floating-point value by zero."},
    {0xC000008Fu, "EXCEPTION_FLT_INEXACT_RESULT",
     "The result of a floating-point operation cannot be represented exactly."},
    {0xC0000090u, "EXCEPTION_FLT_INVALID_OPERATION", "A floating-point operation was invalid."},
    {0xC0000091u, "EXCEPTION_FLT_OVERFLOW",
     "The exponent of a floating-point result is greater than its type allows."},
    {0xC0000092u, "EXCEPTION_FLT_STACK_CHECK", "A floating-point operation overflowed or underflowed the stack."},
    {0xC0000093u, "EXCEPTION_FLT_UNDERFLOW", "The exponent of a floating-point result is less than its type allows."},
    {0xC0000094u, "EXCEPTION_INT_DIVIDE_BY_ZERO", "The thread tried to divide an integer by zero."},
    {0xC0000095u, "EXCEPTION_INT_OVERFLOW", "The result of an integer operation overflowed."},
    {0xC0000096u, "EXCEPTION_PRIV_INSTRUCTION",
     "The thread tried to execute an instruction not allowed in the current processor mode."},
    {0xC00000FDu, "EXCEPTION_STACK_OVERFLOW", "The thread used up its stack."},
};

const qSExceptionText* FindException(u32 code)
{
    // The table is searched from start to end, so its entries need no order, but a code must
    // appear once to be found unambiguously.
    for (const qSExceptionText& entry : kExceptions)
    {
        if (entry.m_uCode == code)
            return &entry;
    }
    return nullptr;
}
} // namespace

u32 GetPlatformSignalExceptionCode(i32 signal, i32 code)
{
    switch (signal)
    {
    case SIGSEGV:
        return 0xC0000005u;
    case SIGBUS:
        // A misaligned access has its own exception code; the other bus errors are reported as a
        // page that could not be loaded.
        return code == BUS_ADRALN ? 0x80000002u : 0xC0000006u;
    case SIGFPE:
        switch (code)
        {
        case FPE_INTOVF:
            return 0xC0000095u;
        case FPE_FLTDIV:
            return 0xC000008Eu;
        case FPE_FLTOVF:
            return 0xC0000091u;
        case FPE_FLTUND:
            return 0xC0000093u;
        case FPE_FLTRES:
            return 0xC000008Fu;
        case FPE_FLTINV:
            return 0xC0000090u;
        case FPE_FLTSUB:
            return 0xC000008Cu;
        default:
            // Covers integer division by zero and also codes without a case of their own, such as
            // a SIGFPE sent by kill.
            return 0xC0000094u;
        }
    case SIGILL:
        // Privileged instructions and registers are told apart from instructions the processor
        // does not know.
        return (code == ILL_PRVOPC || code == ILL_PRVREG) ? 0xC0000096u : 0xC000001Du;
    case SIGTRAP:
        return code == TRAP_TRACE ? 0x80000004u : 0x80000003u;
    default:
        // Has no entry in kExceptions, so a report for SIGABRT shows "Unknown exception" beside
        // the signal's real name.
        return 0xE0000006u;
    }
}

const char* GetPlatformExceptionName(u32 code)
{
    // Zero is answered before the search, because it has no table entry and would otherwise read
    // as unknown.
    if (code == 0)
        return "No exception";
    const qSExceptionText* entry = FindException(code);
    return entry ? entry->m_pName : "Unknown exception";
}

const char* GetPlatformExceptionDescription(u32 code)
{
    if (code == 0)
        return "No exception";
    const qSExceptionText* entry = FindException(code);
    return entry ? entry->m_pDescription : "Unknown exception";
}

const char* GetPlatformSignalName(i32 signal)
{
    switch (signal)
    {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGTRAP:
        return "SIGTRAP";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "signal";
    }
}

bool GetPlatformComputerName(std::string& out)
{
    char name[HOST_NAME_MAX + 1];
    if (gethostname(name, sizeof(name)) != 0)
        return false;
    // POSIX does not promise a terminator when the name was cut to the buffer, so one is forced.
    // On failure out keeps its old value.
    name[sizeof(name) - 1] = 0;
    if (!name[0])
        return false;
    out = name;
    return true;
}

u32 GetPlatformProcessId()
{
    return u32(getpid());
}

void EndPlatformProcessNow(i32 code)
{
    // _exit does not flush stdio, so buffered output would be lost without this. fflush may take
    // locks, which rules this function out inside a signal handler.
    std::fflush(nullptr);
    _exit(code);
}
