#include "ui/GameCredits.h"

#include "meta/MetaClass.h"

Q_META_CLASS_REGISTER(qCGameCredits, qISerializable, MetaClassOption_None, nullptr)
