// A documentation writer: pages of headings, lines, lists and tables appended to a text that the
// caller owns, by code that does not know the output format. The class-layout dump of the meta
// classes writes through it; the HTML and wiki writers implement it.
//
// The HTML writer escapes every text it shows (& < > " '), leaving only the "<b>", "</b>", "<i>"
// and "</i>" tags that Bold and Italic return, so those compose with the other operations; anchors
// and image names are escaped as attribute values.
#pragma once

#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"

class qCColor;

class qIDocWriter
{
public:
    explicit qIDocWriter(qCTString<qChar>* output) : m_pOutput(output) {}
    virtual ~qIDocWriter() = default;
    qIDocWriter(const qIDocWriter&) = delete;
    qIDocWriter& operator=(const qIDocWriter&) = delete;

    virtual void BeginDocument(const qCTStringRef<qChar>& title) = 0;
    virtual void Heading1(const qCTStringRef<qChar>& text) = 0;
    virtual void Heading2(const qCTStringRef<qChar>& text) = 0;
    virtual void Heading3(const qCTStringRef<qChar>& text) = 0;
    virtual void Heading4(const qCTStringRef<qChar>& text) = 0;
    virtual void BeginBlock(bool) {}
    virtual void EndBlock() {}
    virtual qCTString<qChar> Bold(const qCTStringRef<qChar>& text) = 0;
    virtual qCTString<qChar> Italic(const qCTStringRef<qChar>& text) = 0;
    virtual void BeginList() = 0;
    virtual void ListItem(const qCTStringRef<qChar>& text) = 0;
    virtual void EndList() = 0;
    // color may be null.
    virtual void Line(const qCTStringRef<qChar>& text, const qCColor* color) = 0;
    virtual void Link(const qCTStringRef<qChar>& anchor, const qCTStringRef<qChar>& text) = 0;
    // Eight column titles; the third to the eighth are left out when empty.
    virtual void TableHeader(const qCTStringRef<qChar>& c1, const qCTStringRef<qChar>& c2,
                             const qCTStringRef<qChar>& c3, const qCTStringRef<qChar>& c4,
                             const qCTStringRef<qChar>& c5, const qCTStringRef<qChar>& c6,
                             const qCTStringRef<qChar>& c7, const qCTStringRef<qChar>& c8) = 0;
    virtual void BeginRow() = 0;
    virtual void Cell(const qCTStringRef<qChar>& text) = 0;
    virtual void EndRow() = 0;
    virtual void EndTable() = 0;
    virtual void Image(const qCTStringRef<qChar>& name, int height) = 0;
    virtual void EndDocument() = 0;

    qCTString<qChar>* GetOutput() const { return m_pOutput; }

    // Helpers that append HTML mark-up directly (meant for the HTML writer).
    // BeginRow, Cell(c1), Cell(c2), Cell of each non-empty c3..c8, EndRow.
    void WriteRow(const qCTStringRef<qChar>& c1, const qCTStringRef<qChar>& c2, const qCTStringRef<qChar>& c3,
                  const qCTStringRef<qChar>& c4, const qCTStringRef<qChar>& c5, const qCTStringRef<qChar>& c6,
                  const qCTStringRef<qChar>& c7, const qCTStringRef<qChar>& c8);
    void ImageCell(const qCTStringRef<qChar>& name, int height);
    void ColoredCell(const qCTStringRef<qChar>& text, const qCColor& color, bool bold);
    // An SVG ring of one segment per positive value with a legend line per value.
    void DonutChart(const qCTStringRef<qChar>& title, const qCTVector<qCTString<qChar>>& labels,
                    const qCTVector<float>& values, const qCTVector<qCColor>& colors);
    void DonutChart(const qCTStringRef<qChar>& title, const qCTVector<qCTString<qChar>>& labels,
                    const qCTVector<u32>& values, const qCTVector<qCColor>& colors);

    // Trailing line feeds dropped, then & < > " ' escaped (the Bold and Italic tags kept), then
    // every line feed made "<br/>".
    static void AppendHtmlText(qCTString<qChar>& out, const qCTStringRef<qChar>& text);
    // & < > " ' escaped.
    static void AppendHtmlAttribute(qCTString<qChar>& out, const qCTStringRef<qChar>& text);
    // "rrggbb" of the colour clamped to 0..1.
    static void AppendColorHex(qCTString<qChar>& out, const qCColor& color);

protected:
    qCTString<qChar>& Out() { return *m_pOutput; }

private:
    qCTString<qChar>* m_pOutput;
};

class qCHtmlDocWriter : public qIDocWriter
{
public:
    using qIDocWriter::qIDocWriter;

    // Put in front of every image name.
    void SetImagePath(const qCTStringRef<qChar>& prefix) { m_sImagePath.Assign(prefix); }
    const qCTString<qChar>& GetImagePath() const { return m_sImagePath; }

    void BeginDocument(const qCTStringRef<qChar>& title) override;
    void Heading1(const qCTStringRef<qChar>& text) override { Heading(1, text); }
    void Heading2(const qCTStringRef<qChar>& text) override { Heading(2, text); }
    void Heading3(const qCTStringRef<qChar>& text) override { Heading(3, text); }
    void Heading4(const qCTStringRef<qChar>& text) override { Heading(4, text); }
    void BeginBlock(bool indent) override;
    void EndBlock() override;
    qCTString<qChar> Bold(const qCTStringRef<qChar>& text) override;
    qCTString<qChar> Italic(const qCTStringRef<qChar>& text) override;
    void BeginList() override;
    void ListItem(const qCTStringRef<qChar>& text) override;
    void EndList() override;
    void Line(const qCTStringRef<qChar>& text, const qCColor* color) override;
    void Link(const qCTStringRef<qChar>& anchor, const qCTStringRef<qChar>& text) override;
    void TableHeader(const qCTStringRef<qChar>& c1, const qCTStringRef<qChar>& c2, const qCTStringRef<qChar>& c3,
                     const qCTStringRef<qChar>& c4, const qCTStringRef<qChar>& c5, const qCTStringRef<qChar>& c6,
                     const qCTStringRef<qChar>& c7, const qCTStringRef<qChar>& c8) override;
    void BeginRow() override;
    void Cell(const qCTStringRef<qChar>& text) override;
    void EndRow() override;
    void EndTable() override;
    void Image(const qCTStringRef<qChar>& name, int height) override;
    void EndDocument() override;

private:
    void Heading(int level, const qCTStringRef<qChar>& text);

    qCTString<qChar> m_sImagePath;
};

// The same content as wiki text; texts are written unchanged.
class qCWikiDocWriter : public qIDocWriter
{
public:
    using qIDocWriter::qIDocWriter;

    void BeginDocument(const qCTStringRef<qChar>&) override {}
    void Heading1(const qCTStringRef<qChar>& text) override { Heading(5, text); }
    void Heading2(const qCTStringRef<qChar>& text) override { Heading(4, text); }
    void Heading3(const qCTStringRef<qChar>& text) override { Heading(3, text); }
    void Heading4(const qCTStringRef<qChar>& text) override { Heading(2, text); }
    qCTString<qChar> Bold(const qCTStringRef<qChar>& text) override;
    qCTString<qChar> Italic(const qCTStringRef<qChar>& text) override;
    void BeginList() override {}
    void ListItem(const qCTStringRef<qChar>& text) override;
    void EndList() override {}
    void Line(const qCTStringRef<qChar>& text, const qCColor* color) override;
    void Link(const qCTStringRef<qChar>& anchor, const qCTStringRef<qChar>& text) override;
    void TableHeader(const qCTStringRef<qChar>& c1, const qCTStringRef<qChar>& c2, const qCTStringRef<qChar>& c3,
                     const qCTStringRef<qChar>& c4, const qCTStringRef<qChar>& c5, const qCTStringRef<qChar>& c6,
                     const qCTStringRef<qChar>& c7, const qCTStringRef<qChar>& c8) override;
    void BeginRow() override;
    void Cell(const qCTStringRef<qChar>& text) override;
    void EndRow() override;
    void EndTable() override {}
    void Image(const qCTStringRef<qChar>& name, int height) override;
    void EndDocument() override {}

private:
    // marks "=" on each side.
    void Heading(int marks, const qCTStringRef<qChar>& text);
};
