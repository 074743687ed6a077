// The shop screen of mkmenus, "Menus\Shop.level.ot": the centre frame with the five slots and the
// two slide helpers in its "TOP_PANEL" zone and the detail panel below, the purse ("GOLD_FRAME":
// the soft currency and the five chapters' hard currencies), the arrows with their "NEW" badges,
// the back and select prompts. A slot's filled frame holds the item picture, the acquired marks,
// the prices with their banners and icons, the refusal and sprint pictures and the three purchase
// pictures; its empty frame the blocked look.
#include "SampleRoot.h"
#include "SampleUi.h"

#include <functional>
#include <string>

bool WriteShopScreen(const std::filesystem::path& root);
bool WriteMenuScreen(const std::filesystem::path& root, const char* file, const char* key,
                     const std::function<void(qC2dElementDesc&)>& fill);

namespace
{
const qCColor kShopBack = {0.12f, 0.08f, 0.05f, 1.0f};
const qCColor kFrame = {0.3f, 0.2f, 0.12f, 1.0f};
const qCColor kShopSlot = {0.45f, 0.32f, 0.18f, 1.0f};
const qCColor kShopEmpty = {0.2f, 0.2f, 0.2f, 1.0f};
// Dark enough for the white prices over a bought item's background (4.5:1 at least).
const qCColor kMark = {0.1f, 0.45f, 0.1f, 1.0f};
const qCColor kRefused = {0.85f, 0.15f, 0.15f, 0.6f};
const qCColor kGold = {1.0f, 0.8f, 0.2f, 1.0f};

// A price: its icon and its amount.
qC2dElementDesc* Price(const char* name, f32 y)
{
    qC2dElementDesc* price = SampleElement(name, 0.05f, y, 0.9f, 0.12f);
    price->AddChild(SamplePanel("ICON", 0.0f, 0.0f, 0.25f, 1.0f, kGold));
    price->AddChild(MenuLabel("LABEL", nullptr, 0.3f, 0.0f, 0.7f, 1.0f, 0.04f));
    return price;
}

void FillFrames(qC2dElementDesc& slot)
{
    qC2dPictureDesc* filled = SamplePanel("FILLED_FRAME", 0.0f, 0.0f, 1.0f, 1.0f, kShopSlot);
    filled->AddChild(SamplePanel("BG_GETTED", 0.0f, 0.0f, 1.0f, 1.0f, kMark));
    filled->AddChild(SamplePanel("ITEM", 0.15f, 0.05f, 0.7f, 0.45f, {1.0f, 1.0f, 1.0f, 1.0f}));
    filled->AddChild(SamplePanel("GETTED", 0.7f, 0.02f, 0.25f, 0.15f, kMark));
    filled->AddChild(SamplePanel("NEW", 0.02f, 0.02f, 0.25f, 0.12f, kGold));
    filled->AddChild(SamplePanel("SPRINT", 0.7f, 0.35f, 0.25f, 0.15f, kGold));
    qC2dElementDesc* prices = SampleElement("PRICES", 0.0f, 0.52f, 1.0f, 0.48f);
    for (u32 b = 0; b < 3; ++b)
        prices->AddChild(SamplePanel(("BANNER_" + std::to_string(b)).c_str(), 0.0f, 0.0f, 1.0f, 1.0f, kFrame));
    prices->AddChild(Price("SOFT_CURRENCY", 0.05f));
    prices->AddChild(Price("HARD_CURRENCY_1", 0.35f));
    prices->AddChild(Price("HARD_CURRENCY_2", 0.65f));
    filled->AddChild(prices);
    filled->AddChild(SamplePanel("CANT_BUY", 0.0f, 0.0f, 1.0f, 1.0f, kRefused));
    for (u32 fx = 1; fx <= 3; ++fx)
        filled->AddChild(SamplePanel(("ANIM_FX_" + std::to_string(fx)).c_str(), 0.1f, 0.1f, 0.8f, 0.8f, kGold));
    slot.AddChild(filled);
    qC2dPictureDesc* empty = SamplePanel("EMPTY_FRAME", 0.0f, 0.0f, 1.0f, 1.0f, kShopEmpty);
    empty->AddChild(SamplePanel("ITEM", 0.15f, 0.05f, 0.7f, 0.45f, {0.5f, 0.5f, 0.5f, 1.0f}));
    slot.AddChild(empty);
}

// The arrows' badge windows at the top level, and the arrow frame with its two navigable sides.
void FillArrows(qC2dElementDesc& r)
{
    for (const char* side : {"LEFT", "RIGHT"})
    {
        qC2dElementDesc* badge = SampleElement(side, side[0] == 'L' ? 0.01f : 0.94f, 0.3f, 0.05f, 0.1f);
        badge->AddChild(SamplePanel("NEW", 0.0f, 0.0f, 1.0f, 0.4f, kGold));
        r.AddChild(badge);
    }
    qC2dElementDesc* arrows = SampleElement("CENTER_ARROW_FRAME", 0.0f, 0.4f, 1.0f, 0.15f);
    for (const char* side : {"LEFT", "RIGHT"})
    {
        const bool left = side[0] == 'L';
        auto* nav = SampleElement<qCUINavigableDesc>(side, left ? 0.01f : 0.94f, 0.0f, 0.05f, 1.0f);
        nav->AddChild(SamplePanel(left ? "LEFT_INDICATOR_SHADOW" : "RIGHT_INDICATOR_SHADOW", 0.1f, 0.1f, 0.9f, 0.9f,
                                  {0.0f, 0.0f, 0.0f, 0.6f}));
        nav->AddChild(SamplePanel(left ? "LEFT_INDICATOR" : "RIGHT_INDICATOR", 0.0f, 0.0f, 0.9f, 0.9f, kGold));
        nav->AddChild(SampleElement<qCUIGameButtonDesc>("BUTTON", 0.0f, 0.0f, 1.0f, 1.0f));
        arrows->AddChild(nav);
    }
    r.AddChild(arrows);
}

void FillShop(qC2dElementDesc& r)
{
    r.AddChild(SamplePanel("MAIN_BG", 0.0f, 0.0f, 1.0f, 1.0f, kShopBack));
    qC2dElementDesc* centre = SampleElement("CENTER_FRAME", 0.07f, 0.12f, 0.86f, 0.76f);
    auto* top = SampleElement<qCUINavigableZoneDesc>("TOP_PANEL", 0.0f, 0.0f, 1.0f, 0.6f);
    for (u32 i = 0; i < 5; ++i)
    {
        auto* slot = SampleElement<qCUINavigableDesc>(("SHOP_ITEM_" + std::to_string(i)).c_str(), 0.01f + 0.2f * f32(i),
                                                       0.02f, 0.18f, 0.96f);
        FillFrames(*slot);
        slot->AddChild(SampleElement<qCUIGameButtonDesc>("BUTTON", 0.0f, 0.0f, 1.0f, 1.0f));
        top->AddChild(slot);
    }
    for (const char* helper : {"ANIMATION_HELP_SHOP_LEFT", "ANIMATION_HELP_SHOP_RIGHT"})
    {
        qC2dElementDesc* slot = SampleElement(helper, helper[20] == 'L' ? -0.19f : 1.01f, 0.02f, 0.18f, 0.96f);
        FillFrames(*slot);
        slot->m_bVisible = false;
        top->AddChild(slot);
    }
    centre->AddChild(top);
    qC2dPictureDesc* bottom = SamplePanel("BOTTOM_PANEL", 0.0f, 0.62f, 1.0f, 0.38f, kFrame);
    bottom->AddChild(MenuLabel("ITEM_NAME", nullptr, 0.25f, 0.05f, 0.7f, 0.25f, 0.05f));
    qC2dPictureDesc* description = SamplePanel("BG_DESCRIPTION", 0.25f, 0.35f, 0.7f, 0.6f, kShopBack);
    description->AddChild(MenuLabel("LABEL", nullptr, 0.02f, 0.02f, 0.96f, 0.96f, 0.04f));
    bottom->AddChild(description);
    bottom->AddChild(SamplePanel("ITEM", 0.02f, 0.05f, 0.2f, 0.9f, {1.0f, 1.0f, 1.0f, 1.0f}));
    centre->AddChild(bottom);
    r.AddChild(centre);
    qC2dElementDesc* gold = SampleElement("GOLD_FRAME", 0.07f, 0.01f, 0.86f, 0.09f);
    for (u32 k = 0; k < 6; ++k)
    {
        // The soft currency first, then the five hard ones.
        qC2dElementDesc* purse = Price(k ? ("HARD_CURRENCY_" + std::to_string(k - 1)).c_str() : "SOFT_CURRENCY", 0.0f);
        purse->m_fPositionX = k ? 0.2f + 0.16f * f32(k - 1) : 0.0f;
        purse->m_fSizeX = k ? 0.15f : 0.18f;
        purse->m_fSizeY = 1.0f;
        gold->AddChild(purse);
    }
    r.AddChild(gold);
    FillArrows(r);
    r.AddChild(SamplePrompt("BACK_INPUT", "Texts", "Menus.csv", "PROMPT_Back", 0.55f, 0.91f));
    r.AddChild(SamplePrompt("SELECT_INPUT", "Texts", "Menus.csv", "PROMPT_Select", 0.77f, 0.91f));
}
} // namespace

bool WriteShopScreen(const std::filesystem::path& root)
{
    return WriteMenuScreen(root, "Menus\\Shop.level.ot", "Menus_Shop", &FillShop);
}
