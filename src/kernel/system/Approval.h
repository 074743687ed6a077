// The approval callback: a hook that may refuse an operation before it runs.
#pragma once

using qTApprovalCallback = bool (*)(void* context, const void* a, const void* b, const void* c);
void SetApprovalCallback(qTApprovalCallback callback);
// True unless a callback is set and refuses.
bool AskApproval(void* context, const void* a, const void* b, const void* c);
