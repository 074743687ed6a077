// Elements of entity-component track sequencers: each names the component of an entity that its
// track drives. The activate element picks it by name through a component picker.
#pragma once

#include "entity/EntityCpntSettings.h"

class qCEntity;
class qIEntityCpnt;

class qCSequencerCpntElement : public qISerializable
{
    Q_META_CLASS(qCSequencerCpntElement, 0x14164C25u)

public:
    // The component of entity the element drives; none in the base.
    virtual qIEntityCpnt* GetTargetCpnt(const qCEntity* entity) const;
};

class qCActivateEntityCpntTrackSequencer : public qCSequencerCpntElement
{
    Q_META_CLASS(qCActivateEntityCpntTrackSequencer, 0x0FC5942Du)

public:
    // The component m_oCpntPicker designates in entity; null when none.
    qIEntityCpnt* GetTargetCpnt(const qCEntity* entity) const override;

    qCEntityCpntPicker m_oCpntPicker;
};
