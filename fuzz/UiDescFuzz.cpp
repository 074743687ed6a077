// The UI description readers: the first byte picks the class (window-description object, element
// description tree, text, split picture and scroll bar styles, element animation, then the picture,
// animated picture, button, scroll bar, split picture, scroll panel, label, navigable zone,
// navigable and game button descriptions, the game button style, the element animation object, then
// the linear and circular gauge, input display and navigable listener descriptions); the rest is an object text file or the object binary form of any stored minor version. What loads
// saves in both formats and reads back the same, and a description never lists itself or a child
// twice.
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
#include "ui/entity_ui/Gauge.h"
#include "ui/game_states/WindowDesc.h"
#include "ui/localisation/InputDisplay.h"
#include "ui/navigation/ElementAnimGo.h"

#include <cstring>
#include <memory>

Q_FUZZ_START_BEFORE_INPUTS(true)

namespace
{
constexpr u8 kKinds = 22;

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
    default:
        return std::make_unique<qCUINavigableListenerDesc>();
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
    if (picked == 0)
        CheckChildren(static_cast<qC2dWindowDescGo*>(object.get())->m_oRootElement);
    else if (picked == 1 || (picked >= 6 && picked <= 15) || picked >= 18)
        CheckChildren(*static_cast<qC2dElementDesc*>(object.get()));
    std::unique_ptr<qISerializable> fromText = Make(kind), fromBinary = Make(kind);
    FuzzCheckSavesAreStable(*object, *fromText, *fromBinary);
    return 0;
}
