/*
 * Registers the three serializer test classes with the meta system, each under its base, and gives
 * the holder class version 1.3.
 */
#include "serialisation/SerializerTestSupport.h"

#include "meta/MetaClass.h"

namespace
{
void FillHolder(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(1, 3);
}
} // namespace

Q_META_CLASS_REGISTER(qCSerTestNode, qISerializable, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCSerTestHolder, qCSerTestNode, MetaClassOption_NoCopy, &FillHolder)
Q_META_CLASS_REGISTER(qCSerTestValue, qISerializable, MetaClassOption_None, nullptr)
