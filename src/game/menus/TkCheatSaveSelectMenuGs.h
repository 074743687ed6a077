// The developer save list of the title menu (cheat mode only): every file of "_Cheat_Saves" below
// the resource root, one entry each ("1 - name"…) built from the screen's entry template in its
// scrolling zone; Up and Down move the highlight round the list (the entry bounces, its "BG"
// shown, its title dark grey, scrolled into view), Return or a click picks the highlighted file
// (the title menu plays from it, the list closes), Escape closes it. Names holding a path
// separator or ".." are left out with a warning.
#pragma once

#include "game_framework/InputKeyAction.h"
#include "ui/elements/GameButton.h"
#include "ui/game_states/WindowDesc.h"

class qC2dElementDesc;
class qCUINavigable;
class qCUINavigableZone;
class qCUIScrollPanel;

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

    // The folder holding "_Cheat_Saves"; empty: the resource root.
    qCTString<> m_sSavesRoot;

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
    // The entry window of that index ("CHAPTER_{index}_FRAME"); null past the built list.
    qCUIWindow* GetEntryWindow(u32 index) const;
    qCUIScrollPanel* GetScrollPanel() const { return m_pScroll; }

    static constexpr qCColor kHighlightedTitle = {0.17f, 0.17f, 0.17f, 1.0f};
    static constexpr qCColor kPlainTitle = {1.0f, 1.0f, 1.0f, 1.0f};

private:
    void BindScreen();
    void BuildList();
    void ShowHighlight(u32 index, bool on);
    void OnEntryActive(const qCUIGameButton::SEvent& event);
    void OnEntryHovered(const qCUIGameButton::SEvent& event);
    void OnEntryValidated(qCUINavigable* navigable);
    void OnZoneFocus(qCUINavigable* navigable);
    // The entry's index in the zone; ~0u for none.
    u32 FindEntry(const qCUINavigable* navigable) const;

    qC2dElementDesc* m_pTemplate = nullptr;
    qCUINavigableZone* m_pZone = nullptr;
    qCUIScrollPanel* m_pScroll = nullptr;
    bool m_bBuilding = false;
    SChosenSave m_oChosen;
    qCTVector<qCTString<>> m_vNames;
    u32 m_uHighlighted = 0;
};
