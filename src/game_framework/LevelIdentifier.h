// Level identifiers: which level file a level is (a resource reference with a 128-bit unique id),
// the short id by which game-object pointers address objects of that level, and how the tools file
// and colour it.
#pragma once

#include "kernel/color/Color.h"
#include "meta/BuiltinReflection.h"
#include "kernel/text/String.h"
#include "meta/Serializable.h"
#include "resources/ResourceRef.h"

class qCGameLevelIdentifier : public qISerializable
{
    Q_META_CLASS(qCGameLevelIdentifier, 105465426u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;

    // The texts a short id must not contain, in the order they are tested.
    static constexpr const char* kReservedTokens[4] = {"level", "scene", "sibling", ":"};

    qCGameLevelIdentifier() = default;

    // The unique id, then the editor folder (stored minor 1 on), the short id (2 on) and the editor
    // colour (3 on); fields an older file lacks keep their values.
    bool Serialize(qISerializer& s) override;

    const qCTString<qChar>& GetShortId() const { return m_sShortId; }
    qCTString<qChar> UiGetShortId() const { return m_sShortId; }
    // Refuses a value holding a reserved token (the first in the reserved order is named in a
    // message box, logged when headless) and keeps the old short id.
    void UiSetShortId(const qCTString<qChar>& value);
    qCTString<qChar> UiGetEditorFolder() const { return m_sEditorFolder; }
    void UiSetEditorFolder(const qCTString<qChar>& value) { m_sEditorFolder = value; }
    qCColor UiGetEditorColor() const { return m_oEditorColor; }
    // Red, green and blue are taken; alpha is always 1.
    void UiSetEditorColor(const qCColor& color);

    // The reserved token value holds (the first in the reserved order), or null when none.
    static const char* FindReservedToken(const qCTStringRef<qChar>& value);
    // "Used for pointing objects in this level. Must not contain '...'" with the reserved tokens.
    static void GetShortIdHelpText(qCTString<qChar>& out);
    // The reference has a path and the unique id is not null.
    bool IsValid() const;

    static void _RegisterMembers(qIMetaClass* meta);

    qCResourceUniqueId m_oIdentifier;
    qCTString<qChar> m_sShortId;
    qCTString<qChar> m_sEditorFolder;
    qCColor m_oEditorColor;
};
