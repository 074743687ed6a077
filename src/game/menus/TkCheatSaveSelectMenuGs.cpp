#include "game/menus/TkCheatSaveSelectMenuGs.h"

#include "app/Engine.h"
#include "game/menus/TkRootGs.h"
#include "game/menus/TkMenuSupport.h"
#include "game/menus/TkUiResources.h"
#include "game_framework/InputKeys.h"
#include "kernel/files/File.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "resources/ResourceDatabase.h"

#include <cstdio>

Q_META_CLASS_REGISTER(qCTkCheat_SaveSelectMenuGs, qIWindowDescGs, MetaClassOption_NoCopy, nullptr)

namespace
{
bool IsSafeSaveName(const qCTString<>& name)
{
    const char* text = name.CStr();
    if (name.IsEmpty())
        return false;
    for (const char* c = text; *c; ++c)
        if (*c == '\\' || *c == '/' || (c[0] == '.' && c[1] == '.'))
            return false;
    return true;
}
} // namespace

qCTkCheat_SaveSelectMenuGs::qCTkCheat_SaveSelectMenuGs()
    : m_oUp(this, "Navigate Up", qSInputKeyCode::Up, 0), m_oDown(this, "Navigate Down", qSInputKeyCode::Down, 0),
      m_oValidate(this, "Navigate Validate", qSInputKeyCode::Return, 0),
      m_oCancel(this, "Navigate Cancel", qSInputKeyCode::Escape, 0)
{
    for (qCGameStateInputKeyAction* action : {&m_oUp, &m_oDown, &m_oValidate, &m_oCancel})
    {
        action->SetPriority(qTkUiResources::kMenuKeyPriority);
        action->SetExclusive(true);
    }
}

void qCTkCheat_SaveSelectMenuGs::ListSaves(const qCTString<>& root, qCTVector<qCTString<>>& out)
{
    qCTString<qChar> folder(root);
    folder.Append(qCTStringRef<qChar>(kFolder));
    folder.AppendChar('\\');
    qCFileList files;
    ListFolder(folder, files, "*"_qs, false, false);
    for (const qSFileListEntry& file : files)
    {
        if (IsSafeSaveName(file.m_Name))
            out.Append(file.m_Name);
        else
            qLogWarn("%s%s: a developer save name with a path in it is left out", folder.CStr(), file.m_Name.CStr());
    }
}

qCTString<> qCTkCheat_SaveSelectMenuGs::GetEntryTitle(u32 index, const qCTString<>& name)
{
    char number[16];
    std::snprintf(number, sizeof(number), "%u - ", index + 1);
    qCTString<> title(number);
    title.Append(name);
    return title;
}

void qCTkCheat_SaveSelectMenuGs::Enter(const qSTime& time)
{
    const qIEngine* engine = qIEngine::GetInstance();
    if (!engine || !engine->GetInternalSettings().m_bCheatsAllowed)
    {
        qLogWarn("Developer saves: listed in cheat mode only");
        qIGameState::Enter(time);
        MarkClosing();
        return;
    }
    qCTkRootGs* root = qCTkRootGs::GetInstance();
    const qSResourcePath level("Ui"_qs, "Menus\\Cheat_SaveSelectMenu.level.ot"_qs);
    if (level.FileExists())
        m_oHolder.Load(root ? &root->GetScene() : nullptr, level, qCTkRootGs::FindLayer(qTkUiResources::kMenuLayer),
                       qCTkRootGs::GetLayerRect());
    else
        qLogWarn("Ui\\Menus\\Cheat_SaveSelectMenu.level.ot: missing; the developer saves answer the keys only");
    qIGameState::Enter(time);
    qCTVector<qCTString<>> names;
    ListSaves(GetResourceRoot(), names);
    SetEntries(names);
}

void qCTkCheat_SaveSelectMenuGs::SetEntries(const qCTVector<qCTString<>>& names)
{
    m_vNames = names;
    m_uHighlighted = 0;
    qLogInfo("Developer saves: %u listed", m_vNames.GetCount());
    for (u32 i = 0; i < m_vNames.GetCount(); ++i)
        qLogInfo("Developer saves: %s", GetEntryTitle(i, m_vNames[i]).CStr());
}

void qCTkCheat_SaveSelectMenuGs::Highlight(u32 index)
{
    if (index >= m_vNames.GetCount())
        return;
    m_uHighlighted = index;
    qTkMenus::PlayUiEffect(3);
}

void qCTkCheat_SaveSelectMenuGs::MoveHighlight(bool down)
{
    const u32 count = m_vNames.GetCount();
    if (count == 0)
        return;
    Highlight(down ? (m_uHighlighted + 1) % count : (m_uHighlighted + count - 1) % count);
}

void qCTkCheat_SaveSelectMenuGs::Pick(u32 index)
{
    if (index >= m_vNames.GetCount())
        return;
    m_oChosen.m_sFolder = qCTString<>(kFolder);
    m_oChosen.m_sName = m_vNames[index];
    m_oChosen.m_bEmpty = m_oChosen.m_sFolder.IsEmpty() && m_oChosen.m_sName.IsEmpty();
    qTkMenus::PlayUiEffect(2);
    // Loading a save file comes with the saves; the title menu is told what was chosen.
    qLogInfo("Developer saves: %s\\%s chosen", m_oChosen.m_sFolder.CStr(), m_oChosen.m_sName.CStr());
    if (qCUIWindow* window = m_oHolder.GetWindow())
        window->Show(false, false);
    Close();
}

void qCTkCheat_SaveSelectMenuGs::Update(const qSTime&)
{
    if (!IsActive() || IsClosing())
        return;
    const auto take = [](qCInputKeyAction& action) { return action.ConsumeKeys(action.IsJustStroke()); };
    if (take(m_oDown))
        MoveHighlight(true);
    if (take(m_oUp))
        MoveHighlight(false);
    if (take(m_oValidate))
        Pick(m_uHighlighted);
    else if (take(m_oCancel))
        Close();
}

void qCTkCheat_SaveSelectMenuGs::OnCovered(const qSTime&)
{
    if (qCUIWindow* window = m_oHolder.GetWindow())
        window->Show(false, false);
}

void qCTkCheat_SaveSelectMenuGs::Leave(const qSTime& time)
{
    m_vNames.Clear();
    qIWindowDescGs::Leave(time);
}
