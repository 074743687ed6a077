// A game object a level can hold to edit materials from inside the running program: a list of
// entries, each a material file with a definition bound to it (render/MaterialEdition.h).
#pragma once

#include "game_objects/GameObject.h"
#include "render/MaterialEdition.h"

class qCMaterialEditionListGo : public qCGameObject
{
    Q_META_CLASS(qCMaterialEditionListGo, 0x04DFD312u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qCMaterialEditionListGo() = default;
    qCMaterialEditionListGo(const qCMaterialEditionListGo&) = delete;
    qCMaterialEditionListGo& operator=(const qCMaterialEditionListGo&) = delete;
    ~qCMaterialEditionListGo() override;

    // The game-object part, then the entries as object references.
    bool Serialize(qISerializer& s) override;
    // Appends a new default entry.
    bool AddEntry();

    static void _RegisterMembers(qIMetaClass* meta);

    qCTVector<qCMaterialEditionListEntry*> m_vpMaterials; // owned

private:
    void DeleteEntries();
};
