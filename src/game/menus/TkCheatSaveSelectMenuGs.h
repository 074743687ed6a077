// The developer save list of the title menu (cheat mode only): every file of "_Cheat_Saves" below
// the resource root, one entry each ("1 - name"…); Up and Down move the highlight round the list,
// Return picks the highlighted file (the chosen save goes to the title menu, the list closes),
// Escape closes it. Names holding a path separator or ".." are left out with a warning.
#pragma once

#include "game_framework/InputKeyAction.h"
#include "ui/game_states/WindowDesc.h"

class qCTkCheat_SaveSelectMenuGs : public qIWindowDescGs
{
    Q_META_CLASS(qCTkCheat_SaveSelectMenuGs, 0x14321753u)

public:
    static constexpr const char* kFolder = "_Cheat_Saves";

    // A save file path as the title menu takes it.
    struct SChosenSave
    {
        qCTString<> m_sFolder;
        qCTString<> m_sName;
        u32 m_uReserved = 0;
        bool m_bEmpty = true;
    };

    qCTkCheat_SaveSelectMenuGs();

    // The files of root + "_Cheat_Saves\", names only, in listing order; unsafe names are left
    // out, each with a warning naming it.
    static void ListSaves(const qCTString<>& root, qCTVector<qCTString<>>& out);
    // "{index + 1} - {name}".
    static qCTString<> GetEntryTitle(u32 index, const qCTString<>& name);

    void Enter(const qSTime& time) override;
    void Leave(const qSTime& time) override;
    void Update(const qSTime& time) override;
    void OnCovered(const qSTime& time) override;

    // The list's entries (the folder's files at Enter), the first highlighted.
    void SetEntries(const qCTVector<qCTString<>>& names);
    // The highlight moves round the list.
    void Highlight(u32 index);
    void MoveHighlight(bool down);
    // Ignored past the list; otherwise the chosen save is set and the list closes.
    void Pick(u32 index);

    const qCTVector<qCTString<>>& GetNames() const { return m_vNames; }
    u32 GetHighlighted() const { return m_uHighlighted; }
    const SChosenSave& GetChosenSave() const { return m_oChosen; }

private:
    SChosenSave m_oChosen;
    qCTVector<qCTString<>> m_vNames;
    u32 m_uHighlighted = 0;
    qCGameStateInputKeyAction m_oUp;
    qCGameStateInputKeyAction m_oDown;
    qCGameStateInputKeyAction m_oValidate;
    qCGameStateInputKeyAction m_oCancel;
};
