/*
 * Recomputes the world transforms of the dirty nodes at each step.
 */
#include "game_framework/SceneGraph.h"

void qCSceneGraph::Execute(const qSTime&)
{
    for (qI3dGraphNode* node : m_oNodes)
    {
        if (!node->m_bDirty)
            continue;
        // Cleared before the update, so a node that marks itself dirty while updating is updated
        // again next step.
        node->m_bDirty = false;
        node->_UpdateWorldTransform();
    }
}

void qCSceneGraph::MarkAllNodesDirty()
{
    for (qI3dGraphNode* node : m_oNodes)
        node->_MarkDirty();
}
