#include "game_objects/EditorControlBehaviour.h"

namespace
{
qIEditorControlBehaviour*& Current()
{
    static qIEditorControlBehaviour* s_pBehaviour = nullptr;
    return s_pBehaviour;
}
} // namespace

qIEditorControlBehaviour* GetEditorControlBehaviour()
{
    return Current();
}

void SetEditorControlBehaviour(qIEditorControlBehaviour* behaviour)
{
    Current() = behaviour;
}
