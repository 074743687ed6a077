// TkHud.h: the lines of cutscenes and dialogues: subtitles with the speaker's head and name, radio
// and talkie-walkie lines, monologues with their name panel, grimoire lines, the skip gauge and the
// character icons.
#include "game/hud/TkHud.h"

#include "game/core/TkEnums.h"
#include "game/core/TkGame.h"
#include "game/core/TkGameScene.h"
#include "game/cutscenes/TkCutsceneDialog.h"
#include "game/menus/TkMenuSupport.h"
#include "ui/entity_ui/Gauge.h"
#include "ui/toolkit/UILabel.h"

#include <cstring>

namespace
{


bool StartsWith(const qCTString<>& text, const char* prefix)
{
    const u32 n = u32(std::strlen(prefix));
    // The length test comes first so that memcmp never reads past the text. The match is
    // case-sensitive, and an empty prefix matches everything.
    return text.GetLength() >= n && std::memcmp(text.CStr(), prefix, n) == 0;
}

bool EndsWith(const qCTString<>& text, const char* suffix)
{
    const u32 n = u32(std::strlen(suffix));
    // Checking the length first also keeps the unsigned offset from wrapping: "INTRO_TW" against
    // "_TW" compares from offset 8 - 3 = 5.
    return text.GetLength() >= n && std::memcmp(text.CStr() + text.GetLength() - n, suffix, n) == 0;
}
} // namespace

qCTString<> qCTkHud::SpeakerKeyOf(const qCTString<>& identifier)
{
    return GetDialogSpeakerKey(identifier);
}

// Looks a widget up by name beneath a named parent, or beneath the HUD's root window when parent
// is null. Naming the parent matters because names such as CHARACTER_NAME and TIKLIN_ICON are used
// under several frames. The result is null when the UI is not loaded or either name is not found.
qCUIWindow* qCTkHud::FindIn(const char* parent, const char* name) const
{
    const qCUIWindow* below = parent ? FindWindow(parent) : m_oWindowDesc.GetWindow();
    return below && IsUiLoaded() ? below->FindDescendant(qCTString<>(name)) : nullptr;
}

// Copies the texture of a template picture into target, so the target keeps its own place and
// visibility. iconFrame selects the icon set; the same key can therefore look different in a radio
// bubble and in a subtitle.
void qCTkHud::SetCharacterIcon(qCUIPicture* target, const qCTString<>& key, qCUIWindow* iconFrame)
{
    if (!target)
        return;
    // Every key starting with "GEN" shares one picture: "GEN_A" and "GEN_B" both look up
    // TIKLIN_ICON_GEN.
    const qCTString<> shown = StartsWith(key, "GEN") ? qCTString<>("GEN") : key;
    qCTString<> name("TIKLIN_ICON_");
    name.Append(shown);
    // The search is restricted to pictures, which is what makes the static_cast valid.
    auto* icon = iconFrame ? static_cast<qCUIPicture*>(iconFrame->FindChildOfKind(name, qCUIPicture::GetStaticMetaClass()))
                           : nullptr;
    // An unknown key or a missing icon set falls back to the generic picture. If that is absent
    // too, the target keeps its previous texture.
    if (!icon)
        icon = static_cast<qCUIPicture*>(FindIn(nullptr, "TIKLIN_ICON_UNKNOWN"));
    if (icon)
        target->SetTexture(icon->m_oTexture);
}

void qCTkHud::SetPlayerCharacterIcon(u32 character)
{
    auto* icon = dynamic_cast<qCUIPicture*>(FindIn("TOP", "PLAYER_ICON"));
    if (!icon)
        return;
    // The key is remembered only once the icon widget has been found, so m_sPlayerIconKey does not
    // change while the UI lacks it.
    m_sPlayerIconKey = qCTString<>(qSTkEnumTables::GetCharacterKey(character));
    SetCharacterIcon(icon, m_sPlayerIconKey, FindIn("TEMPLATE_DATA", "PLAYER_ICON_FRAME"));
}

void qCTkHud::ShowPlayerFrame()
{
    // A frame that is already visible is left alone, so repeated calls do not trigger Show again.
    if (qCUIWindow* frame = m_apWindows[W_PlayerFrame]; frame && !frame->IsVisible())
        frame->Show(true, true);
}

// Compares with the character being played at the time of the call, so the answer for a key can
// change when the player switches character. Without a scene nobody counts as the player.
bool qCTkHud::IsPlayerKey(const qCTString<>& key) const
{
    auto* scene = dynamic_cast<qCTkGameScene*>(m_pScene);
    const char* player = scene ? qSTkEnumTables::GetCharacterKey(scene->GetPlayableCharacter()) : nullptr;
    return player && key == qCTString<>(player);
}

qCTString<> qCTkHud::SpeakerName(const qCTString<>& key) const
{
    auto* game = dynamic_cast<qCTkGame*>(m_pGame);
    return game ? qTkMenus::GetCharacterDisplayName(key.CStr(), *game) : qCTString<>();
}

// Kinds 1 and 4 go to the monologue box, and only 1 carries a name panel. Kind 2 goes to the
// talkie-walkie frame, and other kinds change nothing. Both branches fade out the competing frames
// first, so a line replaces whatever was shown before it.
void qCTkHud::ShowDialogueLine(const qCTString<>& identifier, const qCTString<>& sentence, i32 kind)
{
    const qCTString<> speaker = SpeakerKeyOf(identifier);
    if (kind == 1 || kind == 4)
    {
        ShowFaded(FindIn("CUTSCENE_FRAME", "SUBTITLES_FRAME"), false);
        ShowFaded(FindIn("DIALOGUES_ROOT", "TALKIE_WALKIE_FRAME"), false);
        ShowFaded(FindIn("DIALOGUES_ROOT", "GRIMOIRE_FRAME"), false);
        ShowFaded(FindIn("DIALOGUES_ROOT", "MONOLOGUE_FRAME"), true);
        SetCharacterIcon(static_cast<qCUIPicture*>(FindIn("MONOLOGUE_FRAME", "TIKLIN_ICON")), speaker,
                         FindIn("TEMPLATE_DATA", "CHARACTERS_ICON_FRAME"));
        WriteText(FindIn("MONOLOGUE_FRAME", "DIALOGUE_TEXTS"), sentence);
        // For kind 4 the old name stays in the label, but its panel is faded out below.
        if (kind == 1)
            WriteText(FindIn("MONOLOGUE_FRAME", "CHARACTER_NAME"), SpeakerName(speaker));
        ShowFaded(FindIn("MONOLOGUE_FRAME", "TITLE_PANEL"), kind == 1);
        qLogInfo("HUD: monologue line %s", identifier.CStr());
        return;
    }
    if (kind != 2)
        return;
    ShowFaded(FindIn("CUTSCENE_FRAME", "SUBTITLES_FRAME"), false);
    ShowFaded(FindIn("DIALOGUES_ROOT", "MONOLOGUE_FRAME"), false);
    ShowFaded(FindIn("DIALOGUES_ROOT", "GRIMOIRE_FRAME"), false);
    ShowFaded(FindIn("DIALOGUES_ROOT", "TALKIE_WALKIE_FRAME"), true);
    // The player's own line uses the ordinary character icon and the PJ bubble; any other speaker
    // uses the talkie-walkie icon set and the PNJ bubble.
    const bool player = IsPlayerKey(speaker);
    if (player)
        SetCharacterIcon(static_cast<qCUIPicture*>(FindIn("TALKIE_WALKIE_FRAME", "TIKLIN_ICON")), speaker,
                         FindIn("TEMPLATE_DATA", "CHARACTERS_ICON_FRAME"));
    else
        SetCharacterIcon(static_cast<qCUIPicture*>(FindIn("TALKIE_WALKIE_FRAME", "TW_CHARA_ICON")), speaker,
                         FindIn("TEMPLATE_DATA", "TALKIE_WALKIE_ICON_FRAME"));
    // Both sets are switched on every line, since the previous one may have come from the other
    // side of the conversation.
    ShowFaded(FindIn("TALKIE_WALKIE_FRAME", "TIKLIN_ICON"), player);
    ShowFaded(FindIn("TALKIE_WALKIE_FRAME", "TW_BUBBLE_BG_PJ"), player);
    ShowFaded(FindIn("TALKIE_WALKIE_FRAME", "TALKIE_WALKIE_ICON"), !player);
    ShowFaded(FindIn("TALKIE_WALKIE_FRAME", "TW_CHARA_ICON"), !player);
    ShowFaded(FindIn("TALKIE_WALKIE_FRAME", "TW_BUBBLE_BG_PNJ"), !player);
    WriteText(FindIn("TALKIE_WALKIE_FRAME", "DIALOGUE_TEXTS"), sentence);
    WriteText(FindIn("TALKIE_WALKIE_FRAME", "CHARACTER_NAME"), SpeakerName(speaker));
    qLogInfo("HUD: talkie-walkie line %s", identifier.CStr());
}

// The marker may stand at either end of the identifier. A marked line spoken by the current player
// character still returns false, so it appears as a normal subtitle with head and name.
bool qCTkHud::IsRadioLine(const qCTString<>& identifier) const
{
    return (EndsWith(identifier, "_TW") || StartsWith(identifier, "TW_")) && !IsPlayerKey(SpeakerKeyOf(identifier));
}

void qCTkHud::ShowSubtitleLine(const qCTString<>& identifier, const qCTString<>& sentence)
{
    ShowFaded(FindIn("DIALOGUES_ROOT", "TALKIE_WALKIE_FRAME"), false);
    ShowFaded(FindIn("DIALOGUES_ROOT", "MONOLOGUE_FRAME"), false);
    ShowFaded(FindIn("DIALOGUES_ROOT", "GRIMOIRE_FRAME"), false);
    const qCTString<> speaker = SpeakerKeyOf(identifier);
    qCUIWindow* head = FindIn("CUTSCENE_FRAME", "HEAD_AND_NAME");
    // Hiding and showing the head again restarts its appearance only when the speaker changes;
    // consecutive lines by one speaker leave it steady. HideDialogueFrames clears m_sLastSpeaker,
    // so the next subtitle with a speaker key counts as a change.
    if (speaker != m_sLastSpeaker)
    {
        if (head)
        {
            head->Show(false, true);
            head->Show(true);
        }
        m_sLastSpeaker = speaker;
    }
    ShowFaded(FindIn("CUTSCENE_FRAME", "SUBTITLES_FRAME"), true);
    if (qCUIWindow* text = FindIn("CUTSCENE_FRAME", "SUBTITLES_TEXT"))
    {
        text->SetText(sentence);
        // Unlike the head, the text is hidden and shown again for every line, even when the
        // speaker stays the same.
        text->Show(false, true);
        text->Show(true);
    }
    const bool radio = IsRadioLine(identifier);
    if (radio)
        SetCharacterIcon(static_cast<qCUIPicture*>(FindIn("CUTSCENE_FRAME", "TW_CHARA_ICON")), speaker,
                         FindIn("TEMPLATE_DATA", "TALKIE_WALKIE_ICON_FRAME"));
    else
        SetCharacterIcon(static_cast<qCUIPicture*>(FindIn("CUTSCENE_FRAME", "TIKLIN_ICON")), speaker,
                         FindIn("TEMPLATE_DATA", "CHARACTERS_ICON_FRAME"));
    ShowFaded(FindIn("CUTSCENE_FRAME", "TALKIE_WALKIE_ICON"), radio);
    ShowFaded(FindIn("CUTSCENE_FRAME", "TW_CHARA_ICON"), radio);
    ShowFaded(FindIn("CUTSCENE_FRAME", "TW_POINTE_DIALG"), radio);
    // Must follow the speaker change above, which shows the head for any new speaker; a radio line
    // takes it away again here in favour of the radio icon.
    ShowFaded(head, !radio);
    ShowFaded(FindIn("CUTSCENE_FRAME", "POINTE_DIALG"), !radio);
    qCUIWindow* nameLabel = FindIn("CUTSCENE_FRAME", "CHARACTER_NAME");
    const qCTString<> name = SpeakerName(speaker);
    WriteText(nameLabel, name);
    qLogInfo("HUD: subtitle %s (%s), %s \"%s\"", identifier.CStr(), radio ? "radio" : "speaker",
             nameLabel ? "named" : "no name label for", name.CStr());
}

// Opens its frame without closing the others. The dialogue and subtitle methods do the reverse and
// fade this frame out when their own line starts.
void qCTkHud::ShowGrimoireLine(const qCTString<>& sentence)
{
    ShowFaded(FindIn("DIALOGUES_ROOT", "GRIMOIRE_FRAME"), true);
    WriteText(FindIn("GRIMOIRE_FRAME", "DIALOGUE_TEXTS"), sentence);
}

// Leaves subtitles and grimoire alone; those have their own hide methods.
void qCTkHud::HideDialogueFrames()
{
    ShowFaded(FindIn("DIALOGUES_ROOT", "MONOLOGUE_FRAME"), false);
    ShowFaded(FindIn("DIALOGUES_ROOT", "TALKIE_WALKIE_FRAME"), false);
    // Forgetting the speaker makes the head appear afresh at the next subtitle, even if the same
    // character speaks.
    m_sLastSpeaker.Clear();
}

void qCTkHud::HideGrimoire()
{
    ShowFaded(FindIn("DIALOGUES_ROOT", "GRIMOIRE_FRAME"), false);
}

void qCTkHud::HideSubtitles()
{
    ShowFaded(FindIn("CUTSCENE_FRAME", "SUBTITLES_FRAME"), false);
}

void qCTkHud::HideTalkieWalkie()
{
    ShowFaded(FindIn("DIALOGUES_ROOT", "TALKIE_WALKIE_FRAME"), false);
}

// The kind names the frame to keep: 0 the subtitles, 2 the talkie-walkie, 4 the monologue. Any
// other value hides all three, and the grimoire goes in every case.
void qCTkHud::HideDialogueKinds(i32 kind)
{
    if (kind != 0)
        HideSubtitles();
    if (kind != 2)
        HideTalkieWalkie();
    if (kind != 4)
        ShowFaded(FindIn("DIALOGUES_ROOT", "MONOLOGUE_FRAME"), false);
    HideGrimoire();
}

void qCTkHud::ShowMonologueNext(bool visible)
{
    ShowFaded(FindIn("MONOLOGUE_FRAME", "NEXT_DIAL"), visible);
}

void qCTkHud::ShowNextLineMarker(bool visible)
{
    // Secondary lines show in the monologue box, not under the quest frame, which stays hidden.
    ShowMonologueNext(visible);
}

void qCTkHud::ShowCutsceneFrame(bool visible)
{
    ShowFaded(FindIn("DIALOGUES_ROOT", "CUTSCENE_FRAME"), visible);
    // The quest panel is suspended and released with the same flag, so each call with true needs a
    // later call with false.
    SuspendQuestPanel(visible);
}

void qCTkHud::SetSkipProgress(f32 value)
{
    // The cast guards against a widget of another kind under that name. The value is stored as
    // given, without clamping.
    if (auto* gauge = dynamic_cast<qCUICircularGauge*>(FindIn("DIALOGUES_ROOT", "SKIP_GAUGE")))
        gauge->m_fFill = value;
}

// Gauge and NEXT_INPUT take turns on screen. The fill is zeroed in both directions, so a new skip
// attempt never starts with the previous progress.
void qCTkHud::ShowSkipGauge(bool visible)
{
    ShowFaded(FindIn("DIALOGUES_ROOT", "SKIP_GAUGE"), visible);
    SetSkipProgress(0.0f);
    ShowFaded(FindIn("DIALOGUES_ROOT", "NEXT_INPUT"), !visible);
}

void qCTkHud::ShowSkipFrame(bool visible)
{
    ShowFaded(FindIn("DIALOGUES_ROOT", "SKIP_FRAME"), visible);
    // Opening and closing both put back the idle state, with the gauge hidden and NEXT_INPUT
    // shown; ShowSkipGauge swaps them later.
    ShowFaded(FindIn("DIALOGUES_ROOT", "SKIP_GAUGE"), false);
    ShowFaded(FindIn("DIALOGUES_ROOT", "NEXT_INPUT"), true);
    // The label is written at each opening rather than once, so it follows the text the game
    // returns at that moment.
    if (visible)
        if (auto* game = dynamic_cast<qCTkGame*>(m_pGame))
            WriteText(FindIn("DIALOGUES_ROOT", "SKIP_TEXT"), game->GetCommonTextByKey("MenuText_Skip"_qs));
}

// Puts the frames back to a known starting state before lines are shown. It hides CUTSCENE_FRAME
// directly rather than through ShowCutsceneFrame, so the quest panel's suspension is not changed
// here.
void qCTkHud::ResetCutsceneFrames()
{
    ShowFaded(FindIn("DIALOGUES_ROOT", "CUTSCENE_FRAME"), false);
    for (const char* name : {"SUBTITLES_FRAME", "TALKIE_WALKIE_ICON", "TW_CHARA_ICON", "HEAD_AND_NAME"})
        ShowFaded(FindIn("CUTSCENE_FRAME", name), false);
    for (const char* name : {"TALKIE_WALKIE_ICON", "TW_CHARA_ICON", "TIKLIN_ICON", "TW_BUBBLE_BG_PJ", "TW_BUBBLE_BG_PNJ"})
        ShowFaded(FindIn("TALKIE_WALKIE_FRAME", name), false);
    // The text stays switched on inside its hidden SUBTITLES_FRAME, so the parent alone decides
    // whether it is seen.
    ShowFaded(FindIn("CUTSCENE_FRAME", "SUBTITLES_TEXT"), true);
    ShowFaded(FindIn("CUTSCENE_FRAME", "NEXT_INPUT"), m_bHasRootState);
}

void qCTkHud::PlayNextDialogueIcon()
{
    // The marker is searched from the cutscene frame because MONOLOGUE_FRAME is also expected to
    // hold a NEXT_DIAL. A hidden cutscene plays no animation.
    const qCUIWindow* cutscene = FindIn("DIALOGUES_ROOT", "CUTSCENE_FRAME");
    if (!cutscene || !cutscene->IsVisible())
        return;
    if (qCUIWindow* marker = cutscene->FindDescendant("NEXT_DIAL"_qs))
        marker->PlayAnimByName(qCTString<>(qCTkGame::GetElementAnimName(qCTkGame::UiAnim_DialogueNextIcon)), false);
}

void qCTkHud::ShowDebugTexts(const qCTString<>& text1, const qCTString<>& text2)
{
    // Checked before any lookup, so without developer features this method never opens the debug
    // window.
    if (!qCTkGameScene::HasDeveloperFeatures())
        return;
    qCUIWindow* debug = FindIn(nullptr, "DEBUG_GAME");
    if (!debug)
        return;
    debug->Show(true, true);
    WriteText(debug->FindDescendant("DEBUG_TEXT_1"_qs), text1);
    WriteText(debug->FindDescendant("DEBUG_TEXT_2"_qs), text2);
}
