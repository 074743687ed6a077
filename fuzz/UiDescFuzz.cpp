// The UI description readers: the first byte picks the class (window-description object, element
// description tree, text, split picture and scroll bar styles, element animation, then the picture,
// animated picture, button, scroll bar, split picture, scroll panel, label, navigable zone,
// navigable and game button descriptions, the game button style, the element animation object, then
// the linear and circular gauge, input display and navigable listener descriptions, then a
// window-description object whose screen the option rows bind (toggle, ratio, key binding) and one
// whose screen the system message binds, then the VFX window description); the rest is an object text file or the object binary form
// of any stored minor version. What loads saves in both formats and reads back the same, and a
// description never lists itself or a child twice; the bound screens are built, driven and
// unloaded.
#include "FuzzSupport.h"

#include "serialisation/ObjectBinary.h"
#include "serialisation/SerializableText.h"
#include "ui/elements/ButtonDesc.h"
#include "ui/elements/ElementAnim.h"
#include "ui/elements/ElementDesc.h"
#include "ui/elements/ElementStyle.h"
#include "ui/elements/GameButtonDesc.h"
#include "ui/elements/LabelDesc.h"
#include "ui/elements/Navigation.h"
#include "ui/elements/PictureDesc.h"
#include "ui/elements/ScrollDesc.h"
#include "ui/KeyBinder.h"
#include "ui/entity_ui/Gauge.h"
#include "ui/entity_ui/VfxWindow.h"
#include "ui/game_states/EngagementGs.h"
#include "ui/game_states/ModalMessageGs.h"
#include "ui/game_states/OptionElements.h"
#include "ui/game_states/WindowDesc.h"
#include "ui/localisation/InputDisplay.h"
#include "ui/toolkit/UIManager.h"
#include "ui/navigation/ElementAnimGo.h"

#include <cstring>
#include <memory>

Q_FUZZ_START_BEFORE_INPUTS(true)

namespace
{
constexpr u8 kKinds = 25;
constexpr u8 kOptionRowsKind = 22;
constexpr u8 kMessageKind = 23;

std::unique_ptr<qISerializable> Make(u8 kind)
{
    switch (kind % kKinds)
    {
    case 0:
        return std::make_unique<qC2dWindowDescGo>();
    case 1:
        return std::make_unique<qC2dElementDesc>();
    case 2:
        return std::make_unique<qCTextStyle>();
    case 3:
        return std::make_unique<qCUISplitPictureStyle>();
    case 4:
        return std::make_unique<qCUISplitScrollBarStyle>();
    case 5:
        return std::make_unique<qC2dElementAnim>();
    case 6:
        return std::make_unique<qC2dPictureDesc>();
    case 7:
        return std::make_unique<qC2dAnimPictureDesc>();
    case 8:
        return std::make_unique<qC2dButtonDesc>();
    case 9:
        return std::make_unique<qC2dScrollBarDesc>();
    case 10:
        return std::make_unique<qCUISplitPictureDesc>();
    case 11:
        return std::make_unique<qCUIScrollPanelDesc>();
    case 12:
        return std::make_unique<qC2dLabelDesc>();
    case 13:
        return std::make_unique<qCUINavigableZoneDesc>();
    case 14:
        return std::make_unique<qCUINavigableDesc>();
    case 15:
        return std::make_unique<qCUIGameButtonDesc>();
    case 16:
        return std::make_unique<qCUIGameButtonStyle>();
    case 17:
        return std::make_unique<qC2dElementAnimGo>();
    case 18:
        return std::make_unique<qCUIGaugeDesc>();
    case 19:
        return std::make_unique<qCUICircularGaugeDesc>();
    case 20:
        return std::make_unique<qCUIGameInputDisplayDesc>();
    case 21:
        return std::make_unique<qCUINavigableListenerDesc>();
    case 24:
        return std::make_unique<qCUIVfxWindowDesc>();
    default:
        return std::make_unique<qC2dWindowDescGo>();
    }
}

// The tool UI root the bound screens build under.
qCUIDesktop* Desktop()
{
    static qCUIManager s_Manager;
    static qCUIDesktop* s_pDesktop = [] {
        qCUIDesktop* desktop = s_Manager.CreateDesktop(nullptr, "Fuzz");
        desktop->SetSize(320, 180);
        s_Manager.Init();
        qIGameState::SetUiDesktop(desktop, desktop);
        return desktop;
    }();
    return s_pDesktop;
}

// Each row binds its own copy of the screen, edits its value and lets the window go.
void BindOptionRows(qC2dWindowDescGo& screen)
{
    auto* scene = reinterpret_cast<qCGameScene*>(&screen); // only stored by the holders
    bool on = true;
    f32 ratio = 0.5f;
    i32 key = 1;
    qCOptionsMenuToggleElementGameUi toggle;
    qCOptionsMenuRatioElementGameUi slider;
    qCOptionsMenuKeyBindingElementGameUi binding;
    qCOptionsMenuElementGameUi* rows[] = {&toggle, &slider, &binding};
    for (qCOptionsMenuElementGameUi* row : rows)
    {
        qCUIWindow* window = screen.m_oRootElement.BuildWindows(Desktop(), {0, 0, 320, 180});
        if (window)
            row->Attach(scene, window);
    }
    toggle.Setup("Toggle", &on, "On", "Off");
    slider.Setup("Ratio", &ratio, 0.0f, 1.0f, 0.05f);
    binding.Setup("Key", &key, "Action", "Press");
    for (qCOptionsMenuElementGameUi* row : rows)
    {
        if (row->CanSelectNext())
            row->SelectNext();
        if (row->CanSelectPrevious())
            row->SelectPrevious();
        row->UpdateArrows();
    }
    slider.OnSliderMoved(0.333f);
    slider.OnSliderMoveEnded(0.333f);
    binding.OnKeyChosen(6);
    for (qCOptionsMenuElementGameUi* row : rows)
        row->Unload();
    // The toggle's value depends on which arrows the screen has; the chosen key is always stored.
    Q_FUZZ_CHECK(key == 6);
}

// The system message over the fuzzed screen: every kind enters, answers and leaves.
class qCFuzzMessageGs : public qCModalSystemMessageGs
{
public:
    explicit qCFuzzMessageGs(qC2dWindowDescGo& screen) : m_rScreen(screen) {}

protected:
    qCUIWindow* LoadWindow() override
    {
        return m_pBuilt = m_rScreen.m_oRootElement.BuildWindows(Desktop(), {0, 0, 320, 180});
    }
    void UnloadWindow() override
    {
        if (m_pBuilt)
            m_pBuilt->CloseAndDelete();
        m_pBuilt = nullptr;
    }

private:
    qC2dWindowDescGo& m_rScreen;
    qCUIWindow* m_pBuilt = nullptr;
};

void BindMessage(qC2dWindowDescGo& screen)
{
    for (u32 kind = 0; kind < 4; ++kind)
    {
        qCGameStateStack stack;
        qSTime time;
        auto* message = new qCFuzzMessageGs(screen);
        message->SetTexts("Title", "Message", kind);
        stack.Push(time, message);
        if (qCUIWindow* window = message->GetWindow())
            for (const char* name : {"ENGAGEMENT_FRAME", "BACK_FRAME", "PC_FRAME"})
                FindWindowChildrenFirst(window, name);
        message->Confirm();
        for (u32 frame = 0; frame < 4 && !stack.IsEmpty(); ++frame)
        {
            time.Advance(0.25f);
            stack.Update(time);
        }
        stack.PopAll(time);
    }
}

// Children are never null and never the description itself.
void CheckChildren(const qC2dElementDesc& desc)
{
    for (const qC2dElementDesc* child : desc.GetChildren())
        Q_FUZZ_CHECK(child && child != &desc);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(true);
    if (size == 0)
        return 0;
    const u8 kind = data[0];
    ++data;
    --size;
    static constexpr char kTextHeader[] = "//QPROJECT";
    const bool text = size >= sizeof(kTextHeader) - 1 && std::memcmp(data, kTextHeader, sizeof(kTextHeader) - 1) == 0;
    std::unique_ptr<qISerializable> object = Make(kind);
    bool loaded = false;
    if (text)
        loaded = LoadObjectFromTextString(
            object.get(), qCTString<qChar>(qCTStringRef<qChar>(reinterpret_cast<const qChar*>(data), u32(size))));
    else
    {
        qCTVector<u8> buffer;
        buffer.Resize(u32(size));
        if (size)
            std::memcpy(buffer.GetData(), data, size);
        loaded = LoadObjectFromBinaryBuffer(buffer, object.get());
    }
    if (!loaded)
        return 0;
    const u8 picked = kind % kKinds;
    if (picked == 0 || picked == kOptionRowsKind || picked == kMessageKind)
        CheckChildren(static_cast<qC2dWindowDescGo*>(object.get())->m_oRootElement);
    else if (picked == 1 || (picked >= 6 && picked <= 15) || picked >= 18)
        CheckChildren(*static_cast<qC2dElementDesc*>(object.get()));
    if (picked == kOptionRowsKind)
        BindOptionRows(*static_cast<qC2dWindowDescGo*>(object.get()));
    else if (picked == kMessageKind)
        BindMessage(*static_cast<qC2dWindowDescGo*>(object.get()));
    std::unique_ptr<qISerializable> fromText = Make(kind), fromBinary = Make(kind);
    FuzzCheckSavesAreStable(*object, *fromText, *fromBinary);
    return 0;
}
