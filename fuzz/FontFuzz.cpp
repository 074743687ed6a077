// The font readers: the BMFont text form, the binary form, and a font file with a language
// variant beside it. The first byte picks the form; the rest is the file (for variants, two files
// split at the first zero byte). A font that loads must keep its index within its glyphs, save and
// read back the same, and lay out, measure and wrap text.
#include "FuzzSupport.h"

#include "kernel/files/File.h"
#include "kernel/text/Language.h"
#include "render/Font.h"
#include "render/TextLayout.h"
#include "serialisation/MemoryStream.h"
#include "serialisation/ObjectBinary.h"

#include <cstring>
#include <vector>

Q_FUZZ_START_BEFORE_INPUTS(false)

namespace
{
void CheckFont(qCFont& font)
{
    qSFontData& data = font.m_oData;
    Q_FUZZ_CHECK(data.m_vGlyphs.GetCount() <= qCFont::kMaxGlyphCount);
    Q_FUZZ_CHECK(data.m_vCodeIndex.GetCount() <= qCFont::kMaxCodePoint + 1);
    for (i32 entry : data.m_vCodeIndex)
        Q_FUZZ_CHECK(entry >= -1 && entry < i32(data.m_vGlyphs.GetCount()));

    // The binary form reads back the same.
    qCMemoryBinaryStream stream;
    {
        qCBinarySaver saver;
        Q_FUZZ_CHECK(saver.Open(stream) && SerializeFontData(data, saver));
    }
    stream.Rewind();
    qSFontData copy;
    Q_FUZZ_CHECK(ReadBinaryFont(copy, stream));
    Q_FUZZ_CHECK(copy.m_vGlyphs.GetCount() == data.m_vGlyphs.GetCount());
    Q_FUZZ_CHECK(copy.m_vCodeIndex.GetCount() == data.m_vCodeIndex.GetCount());
    Q_FUZZ_CHECK(data.m_vGlyphs.IsEmpty() ||
                 std::memcmp(copy.m_vGlyphs.GetData(), data.m_vGlyphs.GetData(),
                             data.m_vGlyphs.GetCount() * sizeof(qSGlyph)) == 0);

    // Layout, measuring and wrapping of a text with separators, fallbacks and line feeds.
    const char* text = "Hello w\xC3\xB6rld,\tthe quick\xE2\x80\x83" "brown fox\r\njumps \xE2\x80\x99over\n";
    std::vector<qS2dQuad> quads(std::strlen(text));
    qSTextDrawStyle style;
    style.m_fBoxWidth = 40.0f;
    for (u32 mode = 0; mode < 3; ++mode)
    {
        style.m_bJustify = mode == 2;
        style.m_eHorizontalAlign = mode;
        u32 count = 0;
        qCFont::LayoutText(font, quads.data(), u32(quads.size()), count, qCTStringRef<>(text), 0, 0, style);
        Q_FUZZ_CHECK(count <= quads.size());
    }
    qCVec2 size;
    qCFont::MeasureText(size, font, text, 1.0f);
    qCTString<> out;
    qCTString<qCharW> work;
    qCFont::WrapText(out, font, qCTString<>(text), work, 30.0f, 1.0f);
    qCVec2 position;
    style.m_eVerticalAlign = 2;
    qCFont::ComputeTextPosition(qCTString<>(text), 0, 0, 50, 50, font, style, position);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(false);
    if (size == 0)
        return 0;
    const u32 form = data[0] % 4;
    ++data;
    --size;
    qCFont font;
    if (form == 0)
    {
        if (ParseTextFont(font.m_oData, reinterpret_cast<const char*>(data), size, "Fuzz.fnt"))
            CheckFont(font);
        return 0;
    }
    if (form == 1)
    {
        qCMemoryViewStream stream(data, u32(size));
        if (ReadBinaryFont(font.m_oData, stream))
            CheckFont(font);
        return 0;
    }
    // A font of a localised group with its French variant beside it.
    const uint8_t* split = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const size_t first = split ? size_t(split - data) : size;
    const bool binary = form == 3;
    qCFuzzFile file(binary ? "Font~FuzzGroup.fnb" : "Font~FuzzGroup.fnt");
    Q_FUZZ_CHECK(file.Write(data, first));
    qCTString<> variant(file.GetFolder());
    variant.Append(binary ? "Font~FuzzGroup.FR.fnbl"_qs : "Font~FuzzGroup.FR.fntl"_qs);
    if (split)
        Q_FUZZ_CHECK(WriteBinaryFile(qCFilePath(variant), split + 1, size - first - 1));
    AddLanguageSlot("FuzzGroup"_qs, qLanguageFR);
    {
        qCFont localised;
        if (localised.LoadFromFile(file.GetPath()))
            CheckFont(localised);
    }
    DestroyLanguageSlots();
    DeleteFile(qCFilePath(variant), false);
    return 0;
}
