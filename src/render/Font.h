// Bitmap fonts: a glyph table (one page texture, per-glyph rectangle, offsets and advance) read from
// the BMFont text form (".fnt") or the engine's binary form (".fnb"), with language variants
// (".fntl", ".fnbl") chosen by the font's localised group, and the page texture got through the
// texture library. A font that cannot be read takes the system font "Ui\SystemFont.fnt" in its place.
// Laying text out into quads, measuring and wrapping live in TextLayout.cpp. Main thread only.
#pragma once

#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "maths/Vector.h"
#include "render/Texture.h"
#include "resources/GlobalResourceRef.h"
#include "resources/Library.h"

class qIReadBinaryStream;
class qISerializer;
class qITextDrawRectModifier;
struct qS2dQuad;
struct qSTextDrawStyle;
struct qSTriangleMesh;

// One glyph: its rectangle on the page, offsets and advance in font pixels, and its texture
// coordinates.
struct qSGlyph
{
    f32 m_fX = 0.0f;
    f32 m_fY = 0.0f;
    f32 m_fWidth = 0.0f;
    f32 m_fHeight = 0.0f;
    f32 m_fXOffset = 0.0f;
    f32 m_fYOffset = 0.0f;
    f32 m_fXAdvance = 0.0f;
    u32 m_uPage = 0;
    f32 m_fUMin = 0.0f;
    f32 m_fVMin = 0.0f;
    f32 m_fUMax = 0.0f;
    f32 m_fVMax = 0.0f;
};
static_assert(sizeof(qSGlyph) == 48);
template <>
struct qSIsRelocatable<qSGlyph> : std::true_type
{
};

struct qSFontData
{
    static constexpr f32 kEmptyMaxBottom = -3.4028235e38f;
    static constexpr f32 kEmptyMinTop = 3.4028235e38f;

    qCTString<> m_sPageFile;
    f32 m_fScale = 1.0f;
    u32 m_uBase = 0;
    u32 m_uLineHeight = 0;
    u32 m_uScaleW = 0;
    u32 m_uScaleH = 0;
    u32 m_uPages = 0;
    f32 m_fMaxBottom = kEmptyMaxBottom;
    f32 m_fMinTop = kEmptyMinTop;
    qCTVector<qSGlyph> m_vGlyphs;
    // Glyph number by code point; -1 = no glyph.
    qCTVector<i32> m_vCodeIndex;

    // Bounds back to their empty values, glyphs and index freed.
    void Reset();
    // Largest yoffset + height and smallest yoffset over the glyphs.
    void ComputeBounds();
    // u, v of every glyph from the page size; a page without size leaves them 0.
    void ComputeTexCoords(u32 pageWidth, u32 pageHeight);
};

class qCFont : public qIResource
{
    Q_META_CLASS(qCFont, 5730u)

public:
    // The binary form's version word and the font record's version, as written.
    static constexpr u32 kBinaryVersion = 16;
    static constexpr u32 kRecordVersion = 3;
    // Lines of the text form are read at most this many characters at a time.
    static constexpr u32 kMaxLineLength = 1000;
    // Files asking for more glyphs, or for glyphs beyond Unicode, are refused.
    static constexpr u32 kMaxGlyphCount = 65536;
    static constexpr u32 kMaxCodePoint = 0x10FFFF;
    static constexpr u32 kInitialIndexSize = 255;

    qCFont() = default;
    ~qCFont() override;

    // Reads the file of the database entry.
    bool Load() override;
    // The system font in the font's place (when the resource set-up may load it).
    void MarkMissing() override;
    // Data record emptied, page texture released, load state and placeholder flag cleared.
    void Reset() override;
    void GetInfo(qCTString<>& out) const override;

    // Loads path (or its language variant); false, reported naming the file, when it cannot be read.
    bool LoadFromFile(const qCTStringRef<>& path);

    // The glyph of a code point, falling back on its closest plain ASCII character; null without one.
    const qSGlyph* FindGlyph(u32 codePoint) const;
    // Without fallback; a missing glyph gives the glyph of code 127 when there is one.
    const qSGlyph* FindGlyphOrDel(u32 codePoint) const;
    const qSGlyph* FindGlyphExact(u32 codePoint) const;
    // The glyph layout draws a character with: its own when it has an advance, else that of its
    // closest ASCII character, repeatedly; null when the chain ends.
    const qSGlyph* FindLayoutGlyph(u32 codePoint) const;

    u32 GetLineHeight() const { return m_oData.m_uLineHeight; }
    u32 GetBase() const { return m_oData.m_uBase; }
    // The sum of the advances of every character of a UTF-8 text x scale (MeasureTextWidth).
    f32 GetTextWidth(const char* utf8, f32 scale) const;
    // Line height x (number of '\n' + 1).
    f32 GetTextHeight(const qCTStringRef<qChar>& utf8) const;
    f32 GetTextHeight(const qCTStringRef<qCharW>& wide) const;
    // Position and code point of every character other than '\n' without a glyph or with an advance
    // of 0 (UTF-8 text: code points below 32 skipped).
    void CollectMissingGlyphs(const qCTStringRef<qChar>& utf8, qCTVector<u32>& positions,
                              qCTVector<u32>& codePoints) const;
    void CollectMissingGlyphs(const qCTStringRef<qCharW>& wide, qCTVector<u32>& positions,
                              qCTVector<u32>& codePoints) const;

    const qCTexturePtr& GetPageTexture() const { return m_pPageTexture; }
    const qSFontData& GetData() const { return m_oData; }
    bool IsPlaceholder() const { return m_bPlaceholder; }

    // ---- text layout (TextLayout.cpp)

    // Lays text out from (x, y) into quads (room for capacity quads; one per character is always
    // enough) and answers the number written, also stored in quadCount.
    static u32 LayoutText(const qCFont& font, qS2dQuad* quads, u32 capacity, u32& quadCount,
                          const qCTStringRef<qChar>& utf8, f32 x, f32 y, const qSTextDrawStyle& style);
    static u32 LayoutText(const qCFont& font, qS2dQuad* quads, u32 capacity, u32& quadCount,
                          const qCTStringRef<qCharW>& wide, f32 x, f32 y, const qSTextDrawStyle& style);
    // The layout of a text whose bytes are all below 0x80, one byte per character (LayoutText takes
    // it for such texts); only 0x20 separates words when justifying.
    static u32 LayoutAsciiText(const qCFont& font, qS2dQuad* quads, u32 capacity, u32& quadCount,
                               const qCTStringRef<qChar>& ascii, f32 x, f32 y, const qSTextDrawStyle& style);
    // The same into a vector grown to one quad per code unit of the text.
    static u32 LayoutText(const qCFont& font, qCTVector<qS2dQuad>& quads, u32& quadCount,
                          const qCTStringRef<qChar>& utf8, f32 x, f32 y, const qSTextDrawStyle& style);

    // Replaces mesh with one quad per glyph of the text laid out at (0, 0): z = 0, normal (0, 0, 1),
    // the style's colour, y negated so the text reads upright in a y-up world (first line's top at 0).
    static void BuildTextMesh(const qCFont& font, qSTriangleMesh& mesh, const qCTStringRef<qChar>& utf8,
                              const qSTextDrawStyle& style);

    // size = (widest line, line height x lines) x scale over the first maxChars accepted characters;
    // lastLineWidth (optional) the last line's width x scale.
    static void MeasureText(qCVec2& size, const qCFont& font, const char* utf8, f32 scale, u32 maxChars = 0xFFFFFFFFu,
                            f32* lastLineWidth = nullptr, qITextDrawRectModifier* filter = nullptr);
    // The terminating 0 ends a line like '\n' (lastLineWidth is then 0); a line cut by maxChars is
    // not counted in the height.
    static void MeasureText(qCVec2& size, const qCFont& font, const qCharW* wide, f32 scale,
                            u32 maxChars = 0xFFFFFFFFu, f32* lastLineWidth = nullptr, qITextDrawRectModifier* filter = nullptr);
    // {last line width, height}.
    static qCVec2 MeasureText(const qCFont& font, const char* utf8, f32 scale, u32 maxChars = 0xFFFFFFFFu);
    static qCVec2 MeasureText(const qCFont& font, const qCharW* wide, f32 scale, u32 maxChars = 0xFFFFFFFFu);

    // text itself when it fits maxWidth at scale, else out holding it word-wrapped (work is scratch).
    static const qCTString<>& WrapText(qCTString<>& out, const qCFont& font, const qCTString<>& utf8,
                                       qCTString<qCharW>& work, f32 maxWidth, f32 scale,
                                       qITextDrawRectModifier* filter = nullptr);
    // Appends text to out with line feeds between words so that no line passes maxWidth where a
    // break is possible.
    static void WrapLines(const qCFont& font, const qCTStringRef<qCharW>& text, qCTString<qCharW>& out, f32 maxWidth,
                          f32 size);
    // The top-left at which text sits in the box (left, top, right, bottom) with the style's
    // vertical alignment; x is always left (horizontal alignment is the layout's).
    static void ComputeTextPosition(const qCTString<>& text, f32 left, f32 top, f32 right, f32 bottom,
                                    const qCFont& font, const qSTextDrawStyle& style, qCVec2& position);
    // The top-left at which to lay text out so that it sits in the box with both of the style's
    // alignments (a wrapping style aligns vertically only). Never fails: a text wider than the box
    // starts left of it when centred or right-aligned.
    static qCVec2 ComputeAlignedTextPosition(const qCFont& font, f32 left, f32 top, f32 right, f32 bottom,
                                             const qCTString<>& utf8, const qSTextDrawStyle& style);
    // The same for UTF-16 text, vertical alignment only (x is left); a box whose top is at or below
    // its bottom is taken as y-up.
    static qCVec2 ComputeTextPositionWide(const qCFont& font, f32 left, f32 top, f32 right, f32 bottom,
                                          const qCTString<qCharW>& wide, const qSTextDrawStyle& style);
    // A character without glyph is replaced by its closest ASCII character at most this many times.
    static constexpr u32 kMaxGlyphReplacements = 4;

    qCTexturePtr m_pPageTexture;
    qSFontData m_oData;
    qCTString<> m_sLocalGroup;
    u32 m_uReserved = 0;

private:
    void OnLanguageChanged(const qCTStringRef<qChar>& slot, u32 oldLanguage, u32 newLanguage);
    void LeaveLocalGroup();
    void LoadPageTexture(const qCTStringRef<>& fontPath);

    bool m_bPlaceholder = false;
};

using qCFontRef = qCTResourceRef<qCFont>;
using qCFontPtr = qCTResourcePtr<qCFont>;

qCTLibrary<qCFont>& GetFontLibrary();
// "Ui" / "SystemFont.fnt".
qCTGlobalResourceRef<qCFont>& GetSystemFontRef();

// The text form from memory (name used in reports); false, reported, on anything it refuses.
bool ParseTextFont(qSFontData& data, const char* text, u64 size, const char* name);
bool ReadTextFont(qSFontData& data, const qCTStringRef<>& path);
// The binary form from a stream positioned at its version word.
bool ReadBinaryFont(qSFontData& data, qIReadBinaryStream& stream);
bool ReadBinaryFont(qSFontData& data, const qCTStringRef<>& path);
// Written whole or not at all (the old file stays when the write fails).
bool WriteBinaryFont(qSFontData& data, const qCTStringRef<>& path);
// The record itself; reading refuses counts, code points and index entries the font cannot hold.
bool SerializeFontData(qSFontData& data, qISerializer& s);
// The BMFont text form of data (page file, common line, glyphs), as the data tool writes it.
void WriteTextFontString(const qSFontData& data, qCTString<>& out);
