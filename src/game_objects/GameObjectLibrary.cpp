// Collection types the game-object library registers for the classes it reflects: the buffer and
// vector of statistics samples (the statistics collector's sample list). The other collections of
// the library (material edition entries, external-value object pointers) and the resource
// references to geometries and materials join with their classes.
#include "game_framework/Statistics.h"
#include "meta/CollectionMetaClass.h"

Q_META_COLLECTION_INSTANCE(qCStatisticsSample*)
