/*
 * Holds one process-wide callback that can veto an operation; with none set, AskApproval approves.
 */
#include "kernel/system/Approval.h"

namespace
{
qTApprovalCallback gApproval = nullptr;
} // namespace

void SetApprovalCallback(qTApprovalCallback callback)
{
    gApproval = callback;
}

bool AskApproval(void* context, const void* a, const void* b, const void* c)
{
    return !gApproval || gApproval(context, a, b, c);
}
