// Text meshes: arbitrary UTF-8 through layout, measuring, wrapping, box placement and mesh building
// in the sample font (a small font made here when the sample root is not found). The first byte
// picks alignments, wrapping and size; the rest is the text. Meshes hold four vertices per glyph,
// indices within them and finite positions.
#include "FuzzSupport.h"

#include "kernel/files/File.h"
#include "kernel/system/ExecutablePath.h"
#include "kernel/text/Unicode.h"
#include "partitioning/TriangleMesh.h"
#include "render/Font.h"
#include "render/TextLayout.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Built on the first call and reused for each later input: the initialiser of s_Loaded fills
// s_Font once, and its result matters only as the guard for that single run.
const qCFont& SampleFont()
{
    static qCFont s_Font;
    static const bool s_Loaded = [] {
        qCTString<> path;
        AppendExecutableFolder(path);
        path.Append("..\\..\\..\\data\\TiklinsResources\\Ui\\SystemFont.fnt"_qs);
        NormalisePath(path, false);
        if (ReadTextFont(s_Font.m_oData, path))
            return true;
        // Printable ASCII, 8 x 8 glyphs advancing by 8, line height 10.
        qSFontData& data = s_Font.m_oData;
        data.m_uLineHeight = 10;
        data.m_uBase = 7;
        // One entry for each code from 0 to 127, holding a glyph index or -1 for codes without a
        // glyph; only the 32 control codes below the space get -1.
        data.m_vCodeIndex.Resize(128);
        for (u32 code = 0; code < 128; ++code)
        {
            // The count is read before the glyph is appended, so it is the index that glyph is
            // about to get: code 32 maps to 0 and 'A' (65) to 33.
            data.m_vCodeIndex[code] = code < 32 ? -1 : i32(data.m_vGlyphs.GetCount());
            if (code < 32)
                continue;
            qSGlyph& glyph = *data.m_vGlyphs.AppendDefault();
            glyph.m_fWidth = 8.0f;
            glyph.m_fHeight = 8.0f;
            glyph.m_fXAdvance = 8.0f;
        }
        data.ComputeBounds();
        return false;
    }();
    (void)s_Loaded;
    return s_Font;
}

bool Finite(const qCVec3& v)
{
    return std::isfinite(v.m_fX) && std::isfinite(v.m_fY) && std::isfinite(v.m_fZ);
}
} // namespace

Q_FUZZ_START_BEFORE_INPUTS(false)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(false);
    // An empty input has no option byte to read, and the upper limit bounds the work done for one
    // input.
    if (size == 0 || size > 4096)
        return 0;
    const u8 options = data[0];
    const qCTString<> text(qCTStringRef<>(reinterpret_cast<const char*>(data + 1), u32(size - 1)));
    const qCFont& font = SampleFont();
    qSTextDrawStyle style;
    // Bits 0-1 and 2-3 give the alignments, each 0 to 3. For example, 0x56 gives horizontal 2,
    // vertical 1, justified, not exact height, and size 0.05.
    style.m_eHorizontalAlign = options & 3u;
    style.m_eVerticalAlign = (options >> 2) & 3u;
    style.m_bJustify = (options & 0x10u) != 0;
    style.m_bExactHeight = (options & 0x20u) != 0;
    style.m_fSize = (options & 0x40u) ? 0.05f : 1.0f;
    style.m_fBoxWidth = 64.0f;

    qSTriangleMesh mesh;
    qCFont::BuildTextMesh(font, mesh, text, style);
    Q_FUZZ_CHECK(mesh.GetNbVertices() % 4 == 0);
    // A quad is two triangles on four vertices, so three glyphs give 12 vertices and 6 triangles.
    Q_FUZZ_CHECK(mesh.GetNbTriangles() * 2 == mesh.GetNbVertices());
    // Each drawn character takes at least one byte of UTF-8, so the byte length bounds the number
    // of quads.
    Q_FUZZ_CHECK(mesh.GetNbVertices() <= 4 * text.GetLength());
    for (const qSTriangle& t : mesh.m_vTriangles)
        for (u32 index : t.m_auIndex)
            Q_FUZZ_CHECK(index < mesh.GetNbVertices());
    for (const qSVertex& v : mesh.m_vVertices)
    {
        Q_FUZZ_CHECK(Finite(v.m_v3Position));
        Q_FUZZ_CHECK(v.m_v3Position.m_fZ == 0.0f);
    }

    qCVec2 size2;
    qCFont::MeasureText(size2, font, text.CStr(), style.m_fSize);
    Q_FUZZ_CHECK(std::isfinite(size2.m_fX) && std::isfinite(size2.m_fY));
    qCTString<> wrapped;
    qCTString<qCharW> work;
    qCFont::WrapText(wrapped, font, text, work, 40.0f, style.m_fSize);
    // An ordinary box, one with its vertical edges swapped, and one with no area at all.
    for (const qCVec4 box : {qCVec4(0, 0, 100, 50), qCVec4(0, 50, 100, 0), qCVec4(10, 10, 10, 10)})
    {
        const qCVec2 at = qCFont::ComputeAlignedTextPosition(font, box.m_fX, box.m_fY, box.m_fZ, box.m_fW, text, style);
        Q_FUZZ_CHECK(std::isfinite(at.m_fX) && std::isfinite(at.m_fY));
        qCTString<qCharW> wide;
        qSUnicode::Utf8ToWide(text, qSUnicode::kPolicySkip, nullptr, nullptr, wide);
        const qCVec2 wideAt = qCFont::ComputeTextPositionWide(font, box.m_fX, box.m_fY, box.m_fZ, box.m_fW, wide, style);
        // The left edge must come back bit for bit, whatever horizontal alignment the style asks
        // for.
        Q_FUZZ_CHECK(wideAt.m_fX == box.m_fX && std::isfinite(wideAt.m_fY));
        qCTString<qCharW> lines;
        // The widths passed are 100, 100 and 0, so the last box leaves no room for even one glyph.
        qCFont::WrapLines(font, wide, lines, box.m_fZ - box.m_fX, style.m_fSize);
        // Wrapping only adds line feeds or turns spaces into them.
        Q_FUZZ_CHECK(lines.GetLength() >= wide.GetLength());
    }
    return 0;
}
