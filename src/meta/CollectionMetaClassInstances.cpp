// Instances of CollectionMetaClass.h: the buffer and vector meta classes of the element types whose
// classes exist at this level. The modules that own the other element types of reflected container
// members add their lines to an instance list of their own, beside those classes.
#include "meta/CollectionMetaClass.h"

Q_META_COLLECTION_INSTANCE(float)
Q_META_COLLECTION_INSTANCE(qCTString<qChar>)
