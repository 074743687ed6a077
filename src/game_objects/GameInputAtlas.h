// Input prompts: the key-binding table (the keys and buttons bound to each game action) and the
// glyph atlases that show them, one per input device, with the atlas in use. A prompt lays out up
// to four slots, each the glyph of one bound code or, without a glyph, the code's short name.
#pragma once

#include "kernel/color/Color.h"
#include "kernel/containers/Vector.h"
#include "kernel/containers/Delegate.h"
#include "kernel/text/String.h"
#include "maths/Vector.h"
#include "platform/Types.h"
#include "render/Texture.h"

#include <vector>

class qC2dDrawer;
class qCFont;

// The glyphs of one device's keys and buttons: four texture coordinates per code that has one.
class qCGameInputAtlas
{
public:
    struct Glyph
    {
        qCVec2 m_av2Uv[4];

        // The whole texture, (0, 0) (1, 0) (1, 1) (0, 1), stands for no glyph.
        bool IsNone() const;
    };

    // Codes 0 to 262 only: any other code, or a glyph set to the whole texture, has no glyph.
    bool GetGlyph(u32 code, Glyph& out) const;
    void SetGlyph(u32 code, const Glyph& glyph);
    // The quad drawn behind a key's short name; none by default or when set to the whole texture.
    const Glyph* GetKeyBackground() const { return m_bHasBackground ? &m_oBackground : nullptr; }
    void SetKeyBackground(const Glyph& glyph);
    // Stores the reference and, unless it is empty, resolves the page through the texture library.
    void SetTexturePath(const qCTextureRef& ref);
    const qCTextureRef& GetTexturePath() const { return m_oTextureRef; }

    // The page the glyphs are on.
    qCTexturePtr m_pTexture;

private:
    struct Entry
    {
        u32 m_uCode;
        Glyph m_oGlyph;
    };
    std::vector<Entry> m_vGlyphs;
    Glyph m_oBackground{};
    bool m_bHasBackground = false;
    qCTextureRef m_oTextureRef;
};

struct qSKeyBindingEntry
{
    static constexpr u32 kNoKey = 263;
    static constexpr u32 kGroupCount = 5;
    static constexpr u32 kGroupSize = 4;
    enum : u32
    {
        Group_Keyboard = 0,
        Group_Pad = 1,
    };

    qCTString<qChar> m_sName;
    u32 m_aauCodes[kGroupCount][kGroupSize] = {{kNoKey, kNoKey, kNoKey, kNoKey}, {kNoKey, kNoKey, kNoKey, kNoKey},
                                               {kNoKey, kNoKey, kNoKey, kNoKey}, {kNoKey, kNoKey, kNoKey, kNoKey},
                                               {kNoKey, kNoKey, kNoKey, kNoKey}};
};

// One slot of a prompt: a glyph of the atlas, or the short name of the code, or nothing.
struct qSInputDisplaySlot
{
    bool m_bUsed = false;
    bool m_bHasGlyph = false;
    qCGameInputAtlas::Glyph m_oGlyph{};
    const char* m_pName = "";
};

// A slot's place in the prompt rectangle, in whole pixels.
struct qSInputDisplayRect
{
    i32 m_iX = 0;
    i32 m_iY = 0;
    i32 m_iWidth = 0;
    i32 m_iHeight = 0;
};

// What a prompt takes from its input display window.
struct qSInputDisplayStyle
{
    bool m_bForceKeyboard = false;
    bool m_bForcePad = false;
    // Slot size factors, one per slot count.
    f32 m_afLayout[4] = {1.0f, 0.5f, 0.3f, 0.3f};
    qCColor m_cGlyphColor{1.0f, 1.0f, 1.0f, 1.0f};
    qCColor m_cTextColor{1.0f, 1.0f, 1.0f, 1.0f};
    // 0: names are sized to fit their slot.
    f32 m_fTextScale = 0.0f;
    u32 m_eHorizontalAlign = 0;
    u32 m_eVerticalAlign = 0;
    // Names and "+" signs are drawn only with a font.
    const qCFont* m_pFont = nullptr;
};

class qCGameInputAtlasManager
{
public:
    using ChangeListeners = qCDelegateList<void(qCGameInputAtlas*)>;

    qCGameInputAtlasManager() = default;
    qCGameInputAtlasManager(const qCGameInputAtlasManager&) = delete;
    qCGameInputAtlasManager& operator=(const qCGameInputAtlasManager&) = delete;
    ~qCGameInputAtlasManager() { Clear(); }

    // The process's manager, made by its init hook; null before the hooks ran or after shutdown.
    static qCGameInputAtlasManager* GetInstance();
    // What the init hook does: makes the instance (true) or destroys it (false).
    static void OnInitHook(bool start);
    // Process-wide: they outlive the manager, as the menus that listen do.
    static ChangeListeners& GetChangeListeners();

    // A new empty atlas owned by the manager.
    qCGameInputAtlas* CreateAtlas();
    // The atlas of an input device, replacing an earlier one of that name.
    void RegisterAtlas(const qCTStringRef<qChar>& name, qCGameInputAtlas* atlas);
    qCGameInputAtlas* FindAtlas(const qCTStringRef<qChar>& name) const;
    // The atlas of the current main input device, else the default one.
    qCGameInputAtlas* GetDeviceAtlas() const;
    // Tells every change listener, unless atlas is already current.
    void SetCurrentAtlas(qCGameInputAtlas* atlas);
    qCGameInputAtlas* GetCurrentAtlas() const { return m_pCurrent; }
    void SetDefaultAtlas(qCGameInputAtlas* atlas);
    qCGameInputAtlas* GetDefaultAtlas() const { return m_pDefault; }
    void SetKeyboardAtlas(qCGameInputAtlas* atlas) { m_pKeyboard = atlas; }
    qCGameInputAtlas* GetKeyboardAtlas() const { return m_pKeyboard; }
    void SetKeyboardMode(bool keyboard) { m_bKeyboardMode = keyboard; }
    bool IsKeyboardMode() const { return m_bKeyboardMode; }
    // The device atlas outside keyboard mode; the keyboard atlas, when set, in keyboard mode.
    void Refresh();

    const qSKeyBindingEntry* FindAction(const qCTStringRef<qChar>& name) const;
    void AddAction(const qCTStringRef<qChar>& name, const u32 (&groups)[qSKeyBindingEntry::kGroupCount][qSKeyBindingEntry::kGroupSize]);
    void AddAction(const qSKeyBindingEntry& entry);
    // The entry of that name, appended with no key anywhere when there is none.
    qSKeyBindingEntry& FindOrAddAction(const qCTStringRef<qChar>& name);
    // The keyboard group of the named action; false when there is none.
    bool SetActionCodes(const qCTStringRef<qChar>& name, const u32 (&group)[qSKeyBindingEntry::kGroupSize]);
    const std::vector<qSKeyBindingEntry>& GetActions() const { return m_vActions; }
    // Destroys the atlases and forgets the table, the names and the chosen atlases.
    void Clear();

    // The group and atlas a prompt uses: forced keyboard, forced pad, else the mode's group with
    // the current atlas.
    void ChooseGroup(bool forceKeyboard, bool forcePad, u32& group, const qCGameInputAtlas*& atlas) const;
    // The slots of the named action's prompt; the slot count (0 for an unknown action). Slots
    // whose code is "no key" below the last used one stay empty but keep their place.
    u32 ComputeSlots(const qCTStringRef<qChar>& action, bool forceKeyboard, bool forcePad,
                     qSInputDisplaySlot (&slots)[qSKeyBindingEntry::kGroupSize]) const;

    // Draws the prompt of the named action into drawer over the rectangle from topLeft to
    // bottomRight; nothing for an unknown action.
    void DrawInputDisplay(qC2dDrawer& drawer, const qCVec2& topLeft, const qCVec2& bottomRight,
                          const qCTStringRef<qChar>& action, f32 opacity, const qSInputDisplayStyle& style) const;

private:
    bool m_bKeyboardMode = false;
    std::vector<qSKeyBindingEntry> m_vActions;
    std::vector<qCGameInputAtlas*> m_vAtlases;
    qCGameInputAtlas* m_pCurrent = nullptr;
    qCGameInputAtlas* m_pDefault = nullptr;
    qCGameInputAtlas* m_pKeyboard = nullptr;
    std::vector<std::pair<qCTString<qChar>, qCGameInputAtlas*>> m_vByName;
};

// The slot rectangles of a prompt of count slots (1 to 4) in the rectangle from topLeft to
// bottomRight; factors are the display's layout factors, one per slot count. With three slots, the
// two "+" signs go at plus[0] and plus[1] (before slots 1 and 2).
void LayoutInputDisplaySlots(u32 count, const qCVec2& topLeft, const qCVec2& bottomRight, const f32 (&factors)[4],
                             qSInputDisplayRect (&rects)[4], qCVec2 (&plus)[2]);
