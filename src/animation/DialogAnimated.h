// The animation records of an animated dialog line: each character taking part and the
// animations it plays. Data only: the cutscene code interprets the values.
#pragma once

#include "game_framework/StateSaveOwnership.h"
#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "meta/Serializable.h"

class qCDialogAnimatedCharacterLayerAnimation : public qISerializable
{
    Q_META_CLASS(qCDialogAnimatedCharacterLayerAnimation, 0x14755571u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    // The body animation; files of minor version 0 add a float and a word, read and dropped.
    bool Serialize(qISerializer& s) override;

    u32 m_uAnimation = 0;
};

// Owned by the character that names it (one owner whatever the input says).
class qCDialogAnimatedCharacterAnimation : public qISerializable, public qCOwnedOnce
{
    Q_META_CLASS(qCDialogAnimatedCharacterAnimation, 0x147500AFu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;
    static constexpr u32 kKindCount = 9;

    // The face animation (0 to 8; a stored value above fails the read, the value kept), the layer
    // animation; files of minor version 0 add a bool, a second layer animation and a bool, all
    // read and dropped.
    bool Serialize(qISerializer& s) override;

    u32 m_eFaceAnim = 0;
    qCDialogAnimatedCharacterLayerAnimation m_oLayerAnimation;
};

class qCDialogAnimatedCharacter : public qISerializable
{
    Q_META_CLASS(qCDialogAnimatedCharacter, 0x147500B0u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    qCDialogAnimatedCharacter() = default;
    // The animations are the character's own, since loading makes them: a copy gets copies of
    // them, so that none is leaked when a character goes nor freed twice when its copies go.
    qCDialogAnimatedCharacter(const qCDialogAnimatedCharacter& other);
    qCDialogAnimatedCharacter& operator=(const qCDialogAnimatedCharacter& other);
    ~qCDialogAnimatedCharacter() override;

    // Name, animations (object references), the flag (from 1.1), the second text (from 1.2).
    bool Serialize(qISerializer& s) override;

    bool m_bFlag = false;
    qCTString<> m_sName;
    qCTVector<qCDialogAnimatedCharacterAnimation*> m_vpAnimations;
    qCTString<> m_sLookAtName;

private:
    void CopyAnimations(const qCDialogAnimatedCharacter& other);
};
