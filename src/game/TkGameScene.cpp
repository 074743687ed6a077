#include "game/TkGameScene.h"

#include "meta/MetaClass.h"

Q_META_CLASS_REGISTER(qCTkGameScene, qCGameScene, MetaClassOption_NoCopy, nullptr)
