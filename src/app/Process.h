// Process-wide facts of the application shell: the main thread, the command-line argument list
// and the headless flag ("-cmdline": no message boxes, no cursor clipping).
#pragma once

#include "kernel/Singleton.h"
#include "kernel/Types.h"

#include <thread>

// The main thread is the one that ran static initialisation, unless SetMainThreadId says otherwise.
bool IsMainThread();
std::thread::id GetMainThreadId();
void SetMainThreadId(std::thread::id id);

// The application's argument list: a count and twelve argument texts, each "" until set.
// Constructing it publishes it as the current list; destroying it withdraws it. The texts are
// not copied: they must outlive the list.
struct qSApplicationArgs : public qCTSingleton<qSApplicationArgs>
{
    static constexpr u32 kMaxArgs = 12;

    u32 m_uCount = 0;
    const char* m_apArgs[kMaxArgs];

    qSApplicationArgs();
    qSApplicationArgs(const qSApplicationArgs&) = delete;
    qSApplicationArgs& operator=(const qSApplicationArgs&) = delete;

    // Copies at most twelve argument pointers; null arguments read as "".
    void Set(u32 argc, const char* const* argv);
    // The argument at index, "" beyond the count.
    const char* GetArgument(u32 index) const;
};

// True when some argument begins with name and either name ends with "=" or the argument ends
// right after name or continues there with "=". A null list holds no switch.
bool HasCommandLineSwitch(const qSApplicationArgs* args, const char* name);

bool IsHeadless();
void SetHeadless(bool headless);
