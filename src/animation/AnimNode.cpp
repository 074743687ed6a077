#include "animation/AnimNode.h"

Q_META_CLASS_REGISTER(qIAnimNode, qCNullClass, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qCAnimLerpNode, qIAnimNode, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCAnimAutoLerpNode, qCAnimLerpNode, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCAnimMultiBlendNode, qIAnimNode, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCAnimQuadDirBlendNode, qIAnimNode, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCAnimQuadDirTwoSpeedBlendNode, qIAnimNode, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCAnimAddNode, qIAnimNode, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCAnimPhysicNode, qIAnimNode, MetaClassOption_None, nullptr)
