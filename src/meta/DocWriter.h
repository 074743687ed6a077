// A documentation writer: pages of headings, lines, lists and tables appended to a text that the
// caller owns, by code that does not know the output format. The class-layout dump of the meta
// classes writes through it; the HTML and wiki writers of the tools implement it.
#pragma once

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

private:
    qCTString<qChar>* m_pOutput;
};
