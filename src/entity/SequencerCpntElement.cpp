#include "entity/SequencerCpntElement.h"

#include "meta/MetaClass.h"

namespace
{
void FillSequencerCpntElement(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetLabel("Activate Component Element"_qs);
}

void FillActivateEntityCpntTrackSequencer(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetLabel("Activate entity cpnt"_qs);
}
} // namespace

Q_META_CLASS_REGISTER(qCSequencerCpntElement, qISerializable, MetaClassOption_None, &FillSequencerCpntElement)
Q_META_CLASS_REGISTER(qCActivateEntityCpntTrackSequencer, qCSequencerCpntElement, MetaClassOption_None,
                      &FillActivateEntityCpntTrackSequencer)

qIEntityCpnt* qCSequencerCpntElement::GetTargetCpnt(const qCEntity*) const
{
    return nullptr;
}

qIEntityCpnt* qCActivateEntityCpntTrackSequencer::GetTargetCpnt(const qCEntity* entity) const
{
    return entity ? m_oCpntPicker.Pick(entity) : nullptr;
}
