// One shadow cascade of a performance profile. Registered here; its members come with the
// shadow pipeline.
#pragma once

#include "meta/Serializable.h"

class qCPerformanceCascadeInfo : public qISerializable
{
    Q_META_CLASS(qCPerformanceCascadeInfo, 0x14EFAB90u)
};
