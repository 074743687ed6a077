// Process-wide controls of the platform layer: the handlers of the stop signals (SIGINT and
// SIGTERM) and the debugger trap.
#pragma once

// Called from the signal handler: it may only do what is safe there, such as storing a lock-free
// atomic flag.
using qTStopSignalCallback = void (*)();

// Routes SIGINT and SIGTERM to onStop (null: the signals are then ignored while installed). The
// handlers replaced are kept for the restore; installing again only changes the callback.
void InstallPlatformStopHandlers(qTStopSignalCallback onStop);
// Puts the kept handlers back; nothing when none are installed.
void RestorePlatformStopHandlers();
bool ArePlatformStopHandlersInstalled();

// Raises the debugger trap (SIGTRAP). Returns only when the trap is ignored or a debugger lets the
// program go on.
void RaisePlatformDebugTrap();

// Raises SIGFPE, as an unhandled integer division by zero would, so the crash handlers (when
// installed) write their report. Does not return unless the signal is ignored.
void RaisePlatformArithmeticFault();
