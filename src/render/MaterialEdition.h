// Material edition entries: a material file and a definition bound to it, so that the material's
// states and parameters can be edited through reflection while the scene renders with them. The
// game object that lists entries is qCMaterialEditionListGo (game_objects/MaterialEditionListGo.h).
#pragma once

#include "render/MaterialDef.h"

class qCMaterialEditionListEntry : public qISerializable
{
    Q_META_CLASS(qCMaterialEditionListEntry, 0x04DFD3EEu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qCMaterialEditionListEntry() = default;
    qCMaterialEditionListEntry(const qCMaterialEditionListEntry&) = delete;
    qCMaterialEditionListEntry& operator=(const qCMaterialEditionListEntry&) = delete;

    // The material reference; reading a non-empty one binds the definition to that material.
    bool Serialize(qISerializer& s) override;
    // The material's file name.
    void GetClassLabel(qCTString<qChar>& out) const override;

    const qCTResourceRef<qCMaterial>& GetMaterialRef() const { return m_oMaterialRef; }
    // An empty reference changes nothing else (the definition keeps its material); otherwise the
    // material is loaded and the definition bound to it.
    void SetMaterialRef(const qCResourceRef& ref);
    // The embedded definition, reflected as a qCMaterialDef (the entry's own class decides the
    // property's type, not the library listing that calls it a serialisable pointer).
    qCMaterialDef& GetMaterial() { return m_oDef; }
    const qCMaterialDef& GetMaterial() const { return m_oDef; }
    // The definition is rebuilt from the material: nothing to set.
    void SetMaterial(const qCMaterialDef&) {}
    // Writes the material to its file. Always answers false: the entry has no state that saving
    // would change.
    bool SaveMaterial();

    qCTResourceRef<qCMaterial> m_oMaterialRef;
    qCMaterialDef m_oDef;

private:
    void BindMaterial();
};
