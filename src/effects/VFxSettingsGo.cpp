/*
 * Registers the settings game object as a non-copyable class under qCGameObject.
 */
#include "effects/VFxSettingsGo.h"

#include "meta/MetaClass.h"

Q_META_CLASS_REGISTER(qCVFxSettingsGo, qCGameObject, MetaClassOption_NoCopy, nullptr)
