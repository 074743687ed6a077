/*
 * Registers the abstract path-finding world class with the reflection system.
 */
#include "game_framework/navigation/PathFindingWorld.h"

#include "meta/MetaClass.h"

Q_META_CLASS_REGISTER(qIPathFindingWorld, qCNullClass, MetaClassOption_Abstract, nullptr)
