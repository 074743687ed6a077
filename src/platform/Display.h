// Display and cursor requests of the platform layer. The window layer installs the calls its
// desktop offers; without them a request is only recorded and reported as not applied.
#pragma once

struct qSDisplayCalls
{
    // Enables or disables the screen saver and display sleep; true when the desktop took it.
    bool (*m_pSetScreenSaverEnabled)(bool enabled) = nullptr;
    // Shows or hides the system cursor; true when the desktop took it.
    bool (*m_pShowCursor)(bool show) = nullptr;
};

// Copies the calls (null removes them).
void SetDisplayCalls(const qSDisplayCalls* calls);

// Keeps the display on (true) or lets it sleep again (false).
bool SetPlatformDisplayAwake(bool awake);
// Shows or hides the system cursor.
bool ShowPlatformCursor(bool show);
