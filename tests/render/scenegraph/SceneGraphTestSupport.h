// Nodes that a test keeps on its stack: held, so that a parent or graph that goes only takes them
// out.
#pragma once

#include "render/scenegraph/SceneGraph.h"

struct CHeldNode : qCBasic3dGraphNode
{
    CHeldNode() { SetHeldByOwner(true); }
};
