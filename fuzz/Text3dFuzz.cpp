// A 3D text object (with its text component) read from the input: an object text file (starting
// with "//") or an object binary file, of any stored version. What loads saves to stable text and
// bytes, and its fitting, placing, naming, checking and building (in a small font made here, the
// input's font references finding no files) stay finite and bounded.
#include "FuzzSupport.h"

#include "game_framework/CheckReport.h"
#include "game_objects/render/3dTextGo.h"
#include "partitioning/TriangleMesh.h"
#include "resources/Library.h"
#include "render/scenegraph/Graphic3dObject.h"
#include "serialisation/MemoryStream.h"
#include "serialisation/ObjectBinary.h"
#include "serialisation/ObjectText.h"

#include <cstring>

namespace
{
// Printable ASCII, 8 x 10 glyphs advancing by 8, line height 10; made once.
const qCFontPtr& FuzzFont()
{
    static qCFontPtr s_Font = [] {
        RegisterLibraries();
        qCFontPtr font;
        GetFontLibrary().GetResource(qCResourceRef::GetDynamicPath(), nullptr, font);
        if (!font)
            return font;
        qSFontData& data = font->m_oData;
        data.m_uLineHeight = 10;
        data.m_uBase = 8;
        data.m_vCodeIndex.Resize(128);
        for (u32 code = 0; code < 128; ++code)
        {
            data.m_vCodeIndex[code] = code < 32 ? -1 : i32(data.m_vGlyphs.GetCount());
            if (code < 32)
                continue;
            qSGlyph& glyph = *data.m_vGlyphs.AppendDefault();
            glyph.m_fX = f32(code % 16) * 8.0f;
            glyph.m_fY = f32(code / 16) * 10.0f;
            glyph.m_fWidth = 8.0f;
            glyph.m_fHeight = 10.0f;
            glyph.m_fXAdvance = 8.0f;
        }
        data.ComputeBounds();
        data.ComputeTexCoords(128, 80);
        return font;
    }();
    return s_Font;
}
} // namespace

Q_FUZZ_START_BEFORE_INPUTS(true)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(true);
    if (size > 0xFFFFFFu)
        return 0;
    qC3dTextGo text;
    if (!FuzzLoadRoot(text, data, size))
        return 0;
    qC3dTextGo fromText, fromBinary;
    FuzzCheckSavesAreStable(text, fromText, fromBinary);

    qCTString<qChar> name;
    text.GetDebugName(name);
    Q_FUZZ_CHECK(qCTStringRef<qChar>(name).IndexOf('\n') < 0);
    // The object's own findings come at most once each (a synchronised object adds its parent's).
    qCCheckReport report;
    text.Check(0, report);
    u32 widthFindings = 0, textFindings = 0;
    for (u32 i = 0; i < report.GetEntryCount(); ++i)
    {
        const qCTStringRef<qChar> message(report.GetEntry(i)->m_sMessage);
        widthFindings += message.EndsWith(" : Max width not set."_qs);
        textFindings += message.IndexOf("Text "_qs) == 0 && message.IndexOf(" error : "_qs) > 0;
    }
    Q_FUZZ_CHECK(widthFindings <= 1 && textFindings <= 1);
    text.Fit();
    qCOBox3 box;
    text.GetDebugBox(box);
    qCGoCpt3dText& component = text.GetTextComponent();
    component.Start();
    text.Place();
    component.GetBounds(box.m_b3Box, box.m_m4Transform);
    component.Stop();
    Q_FUZZ_CHECK(component.GetGraphicObject() == nullptr);

    // Built in a font: one quad per laid-out glyph, every index inside the mesh.
    component.m_oFont = qCResourceRef();
    component.m_oFont.GetPointer() = FuzzFont();
    text.Fit();
    component.Start();
    text.Place();
    if (const qCMeshBuffer* buffer = component.GetMeshBuffer())
    {
        const qSTriangleMesh* mesh = const_cast<qCMeshBuffer*>(buffer)->m_oMeshSet.GetFirstMesh();
        Q_FUZZ_CHECK(mesh && mesh->GetNbVertices() == 4 * (mesh->m_vTriangles.GetCount() / 2));
        for (const qSTriangle& t : mesh->m_vTriangles)
            for (u32 index : t.m_auIndex)
                Q_FUZZ_CHECK(index < mesh->GetNbVertices());
    }
    component.Stop();
    component.m_oFont = qCResourceRef();
    PurgeUnusedResources();
    return 0;
}
