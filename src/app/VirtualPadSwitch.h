// "-virtualpad=<file>": a game pad for a test on a machine without one. The program attaches a
// virtual pad at start, and once a frame holds the buttons the file names (the controller names
// "a", "b", "x", "y", "back", "start", "leftshoulder", "dpup", "dpright"... separated by blanks;
// an empty or missing file holds none). The pad goes through the same path as a plugged one, so
// a test drives the game's pad handling by rewriting the file. Main thread only.
#pragma once

#include "platform/VirtualPad.h"

#include <string>

struct qSApplicationArgs;

class qCVirtualPadSwitch
{
public:
    qCVirtualPadSwitch() = default;
    qCVirtualPadSwitch(const qCVirtualPadSwitch&) = delete;
    qCVirtualPadSwitch& operator=(const qCVirtualPadSwitch&) = delete;

    // Attaches the pad when the switch names a file; false without the switch or when the pad
    // cannot be attached (logged).
    bool ReadSwitch(const qSApplicationArgs* args);
    // Reads the file and holds what it names; each change is logged ("Virtual pad: dpright
    // held", "Virtual pad: no button held"), a name that is no button as an error naming the file.
    void Update();
    // Before the input system stops: SDL frees a pad still attached when it quits.
    void Detach();
    bool IsAttached() const { return m_bAttached; }

private:
    std::string m_sPath;
    // The file's text when it was last read.
    std::string m_sText;
    bool m_bAttached = false;
    qSPlatformVirtualPad m_oPad;
};
