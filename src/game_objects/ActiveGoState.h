// The save state of logic objects whose whole saved state is one on/off flag (the detector's
// detection, the basic signal's enabled flag). Each object keeps its own state class, with its own
// type id, over this shared part.
#pragma once

#include "game_objects/GoState.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"

class qCActiveGoState : public qIGoState
{
public:
    bool Serialize(qISerializer& s) override { return s.SerializeBool(m_bActive, "m_bActive"); }

    bool m_bActive = false;
};

// Registration of a state class C built on qCActiveGoState: both carry the same description.
template <class C>
void FillActiveGoState(qIMetaClass* meta)
{
    meta->SetLabel("Detector state"_qs);
    Q_META_ATTRIBUTE(meta, C, m_bActive, 0);
}
