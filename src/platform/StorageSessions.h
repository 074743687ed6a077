// Storage sessions around save-file reads and writes. Plain files need no session: reads and
// writes always begin, nothing has to be committed, and the ends do nothing.
#pragma once

bool BeginPlatformReadSession();
void EndPlatformReadSession();
// needsCommit is set to whether the writes must be committed before the session ends.
bool BeginPlatformWriteSession(bool& needsCommit, bool backup);
void EndPlatformWriteSession();
