// Stored colour scheme of the tool UI: a name and its colours, applied to the current scheme table.
#pragma once

#include "kernel/text/String.h"
#include "kernel/containers/Vector.h"
#include "kernel/color/Color.h"
#include "meta/Serializable.h"

class qCColorSchemeSettings : public qISerializable
{
    Q_META_CLASS(qCColorSchemeSettings, 0x13C230EAu)

public:
    // Class version of the stored form; the name is stored from minor version 3 on.
    static constexpr u16 kVersionMajor = 0;
    static constexpr u16 kVersionMinor = 5;

    qCTString<qChar> m_sName;
    qCTVector<qCColor> m_aColors;

    bool Serialize(qISerializer& s) override;
    // Copies the first scheme colours (at most 28) into the current scheme table.
    virtual void Apply();
    virtual void ResetToFirstSet();
    virtual void ResetToSecondSet();

private:
    void GrowToSchemeSize();
};
