/*
 * Registers the three serialisation access interfaces as abstract classes and looks up the text
 * one for a type.
 */
#include "meta/SerializationAccess.h"

// Interfaces: never instantiated through their meta classes.
Q_META_CLASS_REGISTER(qITextSerializationAccess, qCNullClass, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qIBinarySerializationAccess, qCNullClass, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qITreeSerializationAccess, qCNullClass, MetaClassOption_Abstract, nullptr)

qITextSerializationAccess* FindTextSerializationAccess(const qIMetaType* type)
{
    // The null test must precede GetDefaultAspect, which is called on type itself.
    return type ? FindAccess<qITextSerializationAccess>(type, type->GetDefaultAspect()) : nullptr;
}
