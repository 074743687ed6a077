/*
 * Registers, stores and checks a level's identifier. The tools reach the short id, folder and
 * colour through registered getter and setter pairs, so an edited short id passes the reserved
 * token check before it is stored, while Serialize fills the members directly. The check and the
 * help text shown beside the property both draw on kReservedTokens.
 */
#include "game_framework/LevelIdentifier.h"

#include "kernel/serialize/Serializer.h"
#include "kernel/system/Cursor.h"
#include "kernel/system/MessageBox.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"

Q_META_CLASS_REGISTER(qCGameLevelIdentifier, qISerializable, MetaClassOption_None,
                      &qCGameLevelIdentifier::_RegisterMembers)

void qCGameLevelIdentifier::_RegisterMembers(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    // Serialize gates its fields on the class minor a file carries, so a new field needs a higher
    // kVersionMinor and its own gate after the existing ones.
    metaClass->SetVersion(kVersionMajor, kVersionMinor);
    metaClass->SetLabel("Level identifier"_qs);
    RegisterMetaAttribute<qCGameLevelIdentifier, &qCGameLevelIdentifier::m_oIdentifier>(meta, 0, "m_oIdentifier"_qs);
    if (auto* p = RegisterMetaProperty<qCGameLevelIdentifier>(meta, 0, "UiGetShortId/UiSetShortId"_qs,
                                                              &qCGameLevelIdentifier::UiGetShortId,
                                                              &qCGameLevelIdentifier::UiSetShortId))
    {
        p->SetLabel("Pointer short Id"_qs);
        qCTString<qChar> help;
        GetShortIdHelpText(help);
        p->SetDescription(help);
    }
    if (auto* p = RegisterMetaProperty<qCGameLevelIdentifier>(meta, 0, "UiGetEditorFolder/UiSetEditorFolder"_qs,
                                                              &qCGameLevelIdentifier::UiGetEditorFolder,
                                                              &qCGameLevelIdentifier::UiSetEditorFolder))
        p->SetLabel("Editor folder"_qs);
    if (auto* p = RegisterMetaProperty<qCGameLevelIdentifier>(meta, 0, "UiGetEditorColor/UiSetEditorColor"_qs,
                                                              &qCGameLevelIdentifier::UiGetEditorColor,
                                                              &qCGameLevelIdentifier::UiSetEditorColor))
        p->SetLabel("Editor color"_qs);
}

void qCGameLevelIdentifier::GetShortIdHelpText(qCTString<qChar>& out)
{
    out.Assign("Used for pointing objects in this level. Must not contain '"_qs);
    // The opening text supplies the first quote and each separator closes one token and opens the
    // next, giving 'level', 'scene', 'sibling', ':'. The bound must match the size of
    // kReservedTokens.
    for (u32 i = 0; i < 4; ++i)
    {
        if (i > 0)
            out.Append("', '"_qs);
        out.Append(qCTStringRef<qChar>(kReservedTokens[i]));
    }
    out.AppendChar('\'');
}

bool qCGameLevelIdentifier::Serialize(qISerializer& s)
{
    const bool saving = s.IsSaving();
    // A file of minor 2, for example, yields the id, the folder and the short id, and the colour
    // is not read.
    const u32 stored = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (!m_oIdentifier.Serialize(s))
        return false;
    if ((saving || stored >= 1) && !s.SerializeString(m_sEditorFolder, nullptr))
        return false;
    if ((saving || stored >= 2) && !s.SerializeString(m_sShortId, nullptr))
        return false;
    if (saving || stored >= 3)
    {
        // The colour goes through a local array, so a failed read returns before m_oEditorColor is
        // touched. Fields read earlier keep their new values.
        f32 values[4] = {m_oEditorColor.m_fR, m_oEditorColor.m_fG, m_oEditorColor.m_fB, m_oEditorColor.m_fA};
        if (!SerializeFloat4(s, values))
            return false;
        m_oEditorColor.Set(values[0], values[1], values[2], values[3]);
    }
    return true;
}

// Matches anywhere in the value, not just whole words: "sublevel2" is refused for "level". For
// "a:scene" the answer is "scene", because ":" is tested last.
const char* qCGameLevelIdentifier::FindReservedToken(const qCTStringRef<qChar>& value)
{
    for (const char* token : kReservedTokens)
        if (value.IndexOf(qCTStringRef<qChar>(token)) >= 0)
            return token;
    return nullptr;
}

void qCGameLevelIdentifier::UiSetShortId(const qCTString<qChar>& value)
{
    if (const char* token = FindReservedToken(value))
    {
        qCTString<qChar> text("Invalid short ID, must not contain '"_qs);
        text.Append(qCTStringRef<qChar>(token));
        text.AppendChar('\'');
        // Headless runs log the text instead of showing it.
        const bool cursorShown = IsCursorVisible();
        // The cursor is shown for the box and then put back to the state read before it, so a
        // hidden cursor ends up hidden again.
        if (!AreMessageBoxesSuppressed())
            SetCursorVisible(true);
        ShowMessageBox(text.CStr(), "Message", qMessageBoxInformation);
        if (!AreMessageBoxesSuppressed())
            SetCursorVisible(cursorShown);
        return;
    }
    m_sShortId = value;
}

void qCGameLevelIdentifier::UiSetEditorColor(const qCColor& color)
{
    m_oEditorColor.Set(color.m_fR, color.m_fG, color.m_fB, 1.0f);
}

bool qCGameLevelIdentifier::IsValid() const
{
    const qCResourceRef& ref = m_oIdentifier.m_oRef;
    // The path counts as empty only when folder and name are both empty; a name without a folder
    // is enough.
    return !(ref.m_sFolder.IsEmpty() && ref.m_sName.IsEmpty()) && !m_oIdentifier.m_oId.IsNull();
}
