#include "animation/Animatics.h"

#include "meta/MetaClass.h"

namespace
{
void FillAnimaticsSet(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetLabel("Animatic set"_qs);
}

// The player has a fill of its own that sets no label.
void FillAnimaticsPlayer(qIMetaClass*) {}
} // namespace

Q_META_CLASS_REGISTER(qCAnimaticsSet, qISerializable, MetaClassOption_NoCopy, &FillAnimaticsSet)
Q_META_CLASS_REGISTER(qCAnimaticsPlayer, qISerializable, MetaClassOption_NoCopy, &FillAnimaticsPlayer)
