// A 3D text object (with its text component) read from the input: an object text file (starting
// with "//") or an object binary file, of any stored version. What loads saves to stable text and
// bytes, and its fitting, placing, naming, checking and building stay finite and bounded.
#include "FuzzSupport.h"

#include "game_framework/CheckReport.h"
#include "game_objects/render/3dTextGo.h"
#include "render/SceneObjectsPass.h"
#include "serialisation/MemoryStream.h"
#include "serialisation/ObjectBinary.h"
#include "serialisation/ObjectText.h"

#include <cstring>

namespace
{
bool Load(qISerializable& object, const uint8_t* data, size_t size)
{
    if (size >= 2 && std::memcmp(data, "//", 2) == 0)
    {
        qCMemoryTextStream stream;
        stream.m_sText.Assign(qCTStringRef<qChar>(reinterpret_cast<const char*>(data), u32(size)));
        qCTextLoader loader;
        return loader.Open(stream) && loader.SerializeRoot(&object, "Object");
    }
    qCMemoryViewStream stream(data, u32(size));
    qCBinaryLoader loader;
    return loader.Open(stream) && loader.SerializeRoot(&object, "Object");
}
} // namespace

Q_FUZZ_START_BEFORE_INPUTS(true)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(true);
    if (size > 0xFFFFFFu)
        return 0;
    qC3dTextGo text;
    if (!Load(text, data, size))
        return 0;
    qC3dTextGo fromText, fromBinary;
    FuzzCheckSavesAreStable(text, fromText, fromBinary);

    qCTString<qChar> name;
    text.GetDebugName(name);
    Q_FUZZ_CHECK(qCTStringRef<qChar>(name).IndexOf('\n') < 0);
    qCCheckReport report;
    text.Check(0, report);
    Q_FUZZ_CHECK(report.GetEntryCount() <= 2);
    text.Fit();
    qCOBox3 box;
    text.GetDebugBox(box);
    qCGoCpt3dText& component = text.GetTextComponent();
    component.Start();
    text.Place();
    component.GetBounds(box.m_b3Box, box.m_m4Transform);
    component.Stop();
    Q_FUZZ_CHECK(GetSceneDrawObjects().IsEmpty());
    return 0;
}
