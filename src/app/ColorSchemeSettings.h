// A named, stored colour scheme of the tool UI: the 28 palette colours, with a light and a dark
// preset. Applying it copies the colours into the tool UI's palette. Files written by older
// versions of the class are brought up to date as they are read.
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
    qCTVector<qCColor> m_vColors;

    // An empty name and the light preset.
    qCColorSchemeSettings();

    // The colours, then (from minor 3 on) the name; reading then upgrades older data.
    bool Serialize(qISerializer& s) override;
    // Copies the first 28 colours (fewer when fewer are held) into the tool UI palette.
    virtual void Apply();
    // Overwrite the 28 colours with a preset's.
    virtual void SetDarkColors();
    virtual void SetLightColors();

    // A preset's colour; magenta past the last index.
    static const qCColor& GetLightPresetColor(u32 index);
    static const qCColor& GetDarkPresetColor(u32 index);

private:
    void UpgradeAfterRead(u32 minor);
};
