// The value naming a reverb preset; it carries only the name.
#pragma once

#include "kernel/text/String.h"
#include "meta/Serializable.h"

class qCFModEventReverbPreset : public qISerializable
{
    Q_META_CLASS(qCFModEventReverbPreset, 0x1F5Eu)

public:
    qCFModEventReverbPreset() = default;
    qCFModEventReverbPreset(const qCFModEventReverbPreset& other) : qISerializable(), m_sName(other.m_sName) {}
    qCFModEventReverbPreset& operator=(const qCFModEventReverbPreset& other)
    {
        m_sName = other.m_sName;
        return *this;
    }

    // The name as one string.
    bool Serialize(qISerializer& s) override;

    qCTString<qChar> m_sName;
};
