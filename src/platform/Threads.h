// Threads of the platform layer: starting, joining and detaching system threads, naming them,
// pinning them to processors and setting their scheduling priority. The rest of the program
// reaches the system's threads only through these calls.
#pragma once

#include "platform/Types.h"

// A started system thread. It stays usable until it is joined or detached.
using qTPlatformThread = u64;
using qTPlatformThreadEntry = void* (*)(void* argument);

// The smallest stack the system gives a thread.
u64 GetPlatformThreadStackMinimum();
// Starts entry(argument) on a new thread with a stack of stackSize bytes (at least the minimum,
// rounded to whole pages by the caller). False when the system refuses.
bool StartPlatformThread(qTPlatformThread& out, u64 stackSize, qTPlatformThreadEntry entry, void* argument);
// Waits for the thread to end and releases it.
bool JoinPlatformThread(qTPlatformThread thread);
// Lets the thread release itself when it ends.
bool DetachPlatformThread(qTPlatformThread thread);
qTPlatformThread GetCurrentPlatformThread();

// The system's id of the calling thread (never 0): the id the priority calls take.
u64 GetPlatformThreadId();

// The longest thread name the system keeps, in bytes.
inline constexpr u32 kPlatformThreadNameMax = 15;
// Cuts length bytes of UTF-8 to what the system keeps, never inside a UTF-8 sequence, into out
// (NUL-terminated). Returns the kept length.
u32 CutPlatformThreadName(const char* name, u32 length, char (&out)[kPlatformThreadNameMax + 1]);
// Names the thread with the cut name.
bool SetPlatformThreadName(qTPlatformThread thread, const char* name, u32 length);
// Names the thread of this process whose system id is threadId. False when there is none.
bool SetPlatformThreadNameById(u64 threadId, const char* name, u32 length);

// Lets the thread run only on the processors of mask (bit n: processor n). A mask naming no
// usable processor is refused and changes nothing.
bool SetPlatformThreadAffinity(qTPlatformThread thread, u32 mask);

// Scheduling priority as a nice value (-20 the highest, 19 the lowest). The thread is named by
// its system id; 0 names the calling thread, whose value is also the process's own (the system
// keeps one value per thread).
enum class qEPlatformNiceResult : u32
{
    Applied,
    Refused, // raising a priority needs a privilege the process lacks
    Failed,  // no such thread, or a value the system does not take
};
bool GetPlatformThreadNice(u64 threadId, i32& out);
qEPlatformNiceResult SetPlatformThreadNice(u64 threadId, i32 nice);
