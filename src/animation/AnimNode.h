// Animation blend nodes: their reflected identities, so that nodes can be created by class name.
// The node operations (update, evaluate into a pose) come with the animation tree.
#pragma once

#include "meta/ClassRegistration.h"

class qIAnimNode
{
    Q_META_CLASS(qIAnimNode, 0x02F54A43u)

public:
    virtual ~qIAnimNode() = default;
};

#define Q_ANIM_NODE(X, Base, typeId)                                                                             \
    class X : public Base                                                                                        \
    {                                                                                                            \
        Q_META_CLASS(X, typeId)                                                                                  \
    };

Q_ANIM_NODE(qCAnimLerpNode, qIAnimNode, 0x02F5A7FCu)
Q_ANIM_NODE(qCAnimAutoLerpNode, qCAnimLerpNode, 0x030F9959u)
Q_ANIM_NODE(qCAnimMultiBlendNode, qIAnimNode, 0x0FA89E0Du)
Q_ANIM_NODE(qCAnimQuadDirBlendNode, qIAnimNode, 0x0FADF24Bu)
Q_ANIM_NODE(qCAnimQuadDirTwoSpeedBlendNode, qIAnimNode, 0x0FB0902Du)
Q_ANIM_NODE(qCAnimAddNode, qIAnimNode, 0x14FF814Eu)
Q_ANIM_NODE(qCAnimPhysicNode, qIAnimNode, 0x1535B50Fu)

#undef Q_ANIM_NODE
