#include "meta/DocWriter.h"

#include "kernel/color/Color.h"
#include "kernel/text/Format.h"
#include "kernel/text/ValueWriters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
// The page head after the title: character set, style sheet, the fold script, the body.
constexpr const char* kPageHead = "    <meta charset=\"UTF-8\">\n"
                                  "    <style>\n"
                                  "      body { font-family: Arial; }\n"
                                  "      a:link, a:visited, a:active { color: #88C; }\n"
                                  "      a:hover { color: #C88; }\n"
                                  "      .indent { padding-left: 30px; }\n"
                                  "      .subblock { border-left: 1px solid #888; }\n"
                                  "      h1 { font-size: 180%; padding: 4px; border: 1px solid black; "
                                  "background: #EEE; }\n"
                                  "      h2 { font-size: 150%; border-bottom: 1px solid black; }\n"
                                  "      h3 { font-size: 125%; text-decoration: underline; }\n"
                                  "      h4 { font-size: 100%; text-decoration: underline; }\n"
                                  "      h1, h2, h3, h4 { margin-bottom: 0; }\n"
                                  "      table, th, td { border: 1px solid gray; padding: 2px; border-spacing: 0; "
                                  "border-collapse: separate; }\n"
                                  "      .chart-text { font: 16px Arial; fill: #000; transform: translateY(0.25em); }\n"
                                  "      .chart-number { font-size: 0.6em; text-anchor: middle; "
                                  "transform: translateY(-0.25em); }\n"
                                  "      .chart-label { font-size: 0.2em; text-transform: uppercase; text-anchor: middle; "
                                  "transform: translateY(0.7em); }\n"
                                  "      .chart-legend { font-size: 0.15em; transform: translateY(0.12em); }\n"
                                  "    </style>\n"
                                  "  </head>\n"
                                  "  <script>\n"
                                  "    function oc(e) {\n"
                                  "      var t = e.target || e.srcElement;\n"
                                  "      while (t && t.parentNode && !/^H[1-4]$/.test(t.tagName)) t = t.parentNode;\n"
                                  "      var p = t.parentNode.children;\n"
                                  "      for (var i = 0; i + 1 < p.length; ++i) {\n"
                                  "        if (p[i] === t) {\n"
                                  "          var n = p[i + 1];\n"
                                  "          n.style.display = n.style.display === 'none' ? 'block' : 'none';\n"
                                  "          return;\n"
                                  "        }\n"
                                  "      }\n"
                                  "    }\n"
                                  "  </script>\n"
                                  "  <body>\n";

constexpr const char* kInlineTags[] = {"<b>", "</b>", "<i>", "</i>"};

// The length of the inline tag at text, or 0.
u32 InlineTagAt(const qChar* text, u32 left)
{
    for (const char* tag : kInlineTags)
    {
        const u32 n = u32(std::strlen(tag));
        if (n <= left && std::memcmp(text, tag, n) == 0)
            return n;
    }
    return 0;
}

void AppendEscaped(qCTString<qChar>& out, qChar c)
{
    switch (c)
    {
    case '&': out.Append("&amp;"_qs); break;
    case '<': out.Append("&lt;"_qs); break;
    case '>': out.Append("&gt;"_qs); break;
    case '"': out.Append("&quot;"_qs); break;
    case '\'': out.Append("&#39;"_qs); break;
    default: out.AppendChar(c); break;
    }
}

template <class T>
void WriteDonut(qIDocWriter& writer, const qCTStringRef<qChar>& title, const qCTVector<qCTString<qChar>>& labels,
                const qCTVector<T>& values, const qCTVector<qCColor>& colors)
{
    constexpr float kStroke = 3.0f;
    constexpr float kRadius = 15.915494f;
    const float size = std::ceil((kStroke + kRadius) * 2.0f) + 6.0f;
    const float centre = size / 2.0f;
    qCTString<qChar>& out = *writer.GetOutput();
    FormatText(out, "<svg width=\"{0}\" height=\"{1}\" viewBox=\"0 0 {2} {3}\">\n", 450, 240, size * 1.875f, size);
    FormatText(out,
               "<circle cx = \"{0}\" cy = \"{1}\" r = \"{2}\" fill = \"transparent\" stroke = \"#d2d3d4\" "
               "stroke-width = \"{3}\"></circle>\n",
               centre, centre, kRadius, kStroke - 1.0f);
    float total = 0.0f;
    for (const T& value : values)
        total += float(value);
    float offset = 25.0f;
    i32 y = 0;
    const u32 count = values.GetCount();
    for (u32 i = 0; i < count; ++i)
    {
        const float v = float(values[i]);
        const float pct = v / total * 100.0f;
        qCTString<qChar> hex;
        qIDocWriter::AppendColorHex(hex, i < colors.GetCount() ? colors[i] : qCColor::Black);
        if (v > 0.0f)
        {
            out.Append("<circle "_qs);
            FormatText(out, "cx = \"{0}\" cy = \"{1}\" ", centre, centre);
            FormatText(out, "r = \"{0}\" ", kRadius);
            out.Append("fill = \"transparent\" "_qs);
            FormatText(out, "stroke = \"#{0}\" stroke-width = \"{1}\" ", hex, kStroke);
            FormatText(out, "stroke-dasharray = \"{0} {1}\" stroke-dashoffset = \"{2}\" ", pct, 100.0f - pct, offset);
            out.Append("></circle>\n"_qs);
            offset -= pct;
        }
        FormatText(out, "<circle cx = \"{0}\" cy = \"{1}\" r = \"1\" fill = \"#{2}\" stroke = \"#{3}\"></circle>",
                   size + 2.0f, y + 3, hex, hex);
        FormatText(out, "<text x = \"{0}\" y = \"{1}\" class = \"chart-legend\">{2} ", size + 4.0f, float(y) + 3.5f, v);
        if (i < labels.GetCount())
            qIDocWriter::AppendHtmlText(out, labels[i]);
        out.Append("</text>"_qs);
        y += 4;
    }
    out.Append("<g class = \"chart-text\">"_qs);
    FormatText(out, "<text x = \"{0}\" y = \"{1}\" class = \"chart-number\">{2}</text>", centre, centre, total);
    FormatText(out, "<text x = \"{0}\" y = \"{1}\" class = \"chart-label\">", centre, centre);
    qIDocWriter::AppendHtmlText(out, title);
    out.Append("</text>"_qs);
    out.Append("</g>"_qs);
    out.Append("</svg>\n"_qs);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Shared helpers

void qIDocWriter::AppendHtmlText(qCTString<qChar>& out, const qCTStringRef<qChar>& text)
{
    u32 length = text.GetLength();
    while (length > 0 && text[length - 1] == '\n')
        --length;
    const qChar* data = text.GetData();
    for (u32 i = 0; i < length;)
    {
        if (const u32 tag = InlineTagAt(data + i, length - i))
        {
            out.Append(qCTStringRef<qChar>(data + i, tag));
            i += tag;
            continue;
        }
        if (data[i] == '\n')
            out.Append("<br/>"_qs);
        else
            AppendEscaped(out, data[i]);
        ++i;
    }
}

void qIDocWriter::AppendHtmlAttribute(qCTString<qChar>& out, const qCTStringRef<qChar>& text)
{
    for (qChar c : text)
        AppendEscaped(out, c);
}

void qIDocWriter::AppendColorHex(qCTString<qChar>& out, const qCColor& color)
{
    qCTString<qChar> hex;
    color.AppendHex(hex);
    // The alpha digits are left out.
    out.Append(qCTStringRef<qChar>(hex.GetData(), 6));
}

void qIDocWriter::WriteRow(const qCTStringRef<qChar>& c1, const qCTStringRef<qChar>& c2,
                           const qCTStringRef<qChar>& c3, const qCTStringRef<qChar>& c4,
                           const qCTStringRef<qChar>& c5, const qCTStringRef<qChar>& c6,
                           const qCTStringRef<qChar>& c7, const qCTStringRef<qChar>& c8)
{
    BeginRow();
    Cell(c1);
    Cell(c2);
    for (const qCTStringRef<qChar>* c : {&c3, &c4, &c5, &c6, &c7, &c8})
        if (!c->IsEmpty())
            Cell(*c);
    EndRow();
}

void qIDocWriter::ImageCell(const qCTStringRef<qChar>& name, int height)
{
    Out().Append("<td>"_qs);
    Image(name, height);
    Out().Append("</td>"_qs);
}

void qIDocWriter::ColoredCell(const qCTStringRef<qChar>& text, const qCColor& color, bool bold)
{
    Out().Append("<td><font color = \"#"_qs);
    AppendColorHex(Out(), color);
    Out().Append("\">"_qs);
    if (bold)
        Out().Append("<b>"_qs);
    AppendHtmlText(Out(), text);
    if (bold)
        Out().Append("</b>"_qs);
    Out().Append("</font></td>"_qs);
}

void qIDocWriter::DonutChart(const qCTStringRef<qChar>& title, const qCTVector<qCTString<qChar>>& labels,
                             const qCTVector<float>& values, const qCTVector<qCColor>& colors)
{
    WriteDonut(*this, title, labels, values, colors);
}

void qIDocWriter::DonutChart(const qCTStringRef<qChar>& title, const qCTVector<qCTString<qChar>>& labels,
                             const qCTVector<u32>& values, const qCTVector<qCColor>& colors)
{
    WriteDonut(*this, title, labels, values, colors);
}

// ---------------------------------------------------------------------------------------------
// HTML

void qCHtmlDocWriter::BeginDocument(const qCTStringRef<qChar>& title)
{
    Out().Append("<html>\n  <head>\n"_qs);
    if (!title.IsEmpty())
    {
        Out().Append("    <title>"_qs);
        AppendHtmlText(Out(), title);
        Out().Append("</title>\n"_qs);
    }
    Out().Append(qCTStringRef<qChar>(kPageHead));
}

void qCHtmlDocWriter::Heading(int level, const qCTStringRef<qChar>& text)
{
    Out().Append("<a name=\""_qs);
    AppendHtmlAttribute(Out(), text);
    FormatText(Out(), "\"></a><h{0} style=\"cursor:pointer;\" onClick=\"oc(event)\" >", level);
    AppendHtmlText(Out(), text);
    FormatText(Out(), "</h{0}>", level);
}

void qCHtmlDocWriter::BeginBlock(bool indent)
{
    Out().Append(indent ? "<div class=\"subblock indent\">\n"_qs : "<div  class=\"subblock\">\n"_qs);
}

void qCHtmlDocWriter::EndBlock()
{
    Out().Append("</div>\n"_qs);
}

qCTString<qChar> qCHtmlDocWriter::Bold(const qCTStringRef<qChar>& text)
{
    if (text.IsEmpty())
        return qCTString<qChar>();
    return "<b>"_qs + text + "</b>"_qs;
}

qCTString<qChar> qCHtmlDocWriter::Italic(const qCTStringRef<qChar>& text)
{
    if (text.IsEmpty())
        return qCTString<qChar>();
    return "<i>"_qs + text + "</i>"_qs;
}

void qCHtmlDocWriter::BeginList()
{
    Out().Append("<ul>\n"_qs);
}

void qCHtmlDocWriter::ListItem(const qCTStringRef<qChar>& text)
{
    Out().Append("<li>"_qs);
    AppendHtmlText(Out(), text);
    Out().Append("</li>\n"_qs);
}

void qCHtmlDocWriter::EndList()
{
    Out().Append("</ul>\n"_qs);
}

void qCHtmlDocWriter::Line(const qCTStringRef<qChar>& text, const qCColor* color)
{
    if (color)
    {
        char tag[32];
        std::snprintf(tag, sizeof tag, "<font color=\"#%02x%02x%02x\">", u32(u8(i32(color->m_fR * 255.0f))),
                      u32(u8(i32(color->m_fG * 255.0f))), u32(u8(i32(color->m_fB * 255.0f))));
        Out().Append(qCTStringRef<qChar>(tag));
    }
    AppendHtmlText(Out(), text);
    if (color)
        Out().Append("</font>"_qs);
    Out().Append("<br/>\n"_qs);
}

void qCHtmlDocWriter::Link(const qCTStringRef<qChar>& anchor, const qCTStringRef<qChar>& text)
{
    Out().Append("<a href=\"#"_qs);
    AppendHtmlAttribute(Out(), anchor);
    Out().Append("\">"_qs);
    AppendHtmlText(Out(), text);
    Out().Append("</a><br/>\n"_qs);
}

void qCHtmlDocWriter::TableHeader(const qCTStringRef<qChar>& c1, const qCTStringRef<qChar>& c2,
                                  const qCTStringRef<qChar>& c3, const qCTStringRef<qChar>& c4,
                                  const qCTStringRef<qChar>& c5, const qCTStringRef<qChar>& c6,
                                  const qCTStringRef<qChar>& c7, const qCTStringRef<qChar>& c8)
{
    Out().Append("<table><tr bgcolor=\"#DDD\"><td>"_qs);
    AppendHtmlText(Out(), c1);
    Out().Append("</td><td>"_qs);
    AppendHtmlText(Out(), c2);
    for (const qCTStringRef<qChar>* c : {&c3, &c4, &c5, &c6, &c7, &c8})
        if (!c->IsEmpty())
        {
            Out().Append("</td><td>"_qs);
            AppendHtmlText(Out(), *c);
        }
    Out().Append("</td></tr>\n"_qs);
}

void qCHtmlDocWriter::BeginRow()
{
    Out().Append("<tr>"_qs);
}

void qCHtmlDocWriter::Cell(const qCTStringRef<qChar>& text)
{
    Out().Append("<td>"_qs);
    AppendHtmlText(Out(), text);
    Out().Append("</td>"_qs);
}

void qCHtmlDocWriter::EndRow()
{
    Out().Append("</tr>\n"_qs);
}

void qCHtmlDocWriter::EndTable()
{
    Out().Append("</table>\n"_qs);
}

void qCHtmlDocWriter::Image(const qCTStringRef<qChar>& name, int height)
{
    if (name.IsEmpty())
        return;
    Out().Append("<img src=\""_qs);
    AppendHtmlAttribute(Out(), m_sImagePath);
    AppendHtmlAttribute(Out(), name);
    Out().Append("\" "_qs);
    if (height >= 0)
        FormatText(Out(), "height = \"{0}\" ", height);
    Out().Append("/>"_qs);
}

void qCHtmlDocWriter::EndDocument()
{
    Out().Append("  </body>\n</html>\n"_qs);
}

// ---------------------------------------------------------------------------------------------
// Wiki

void qCWikiDocWriter::Heading(int marks, const qCTStringRef<qChar>& text)
{
    for (int i = 0; i < marks; ++i)
        Out().AppendChar('=');
    Out().AppendChar(' ');
    Out().Append(text);
    Out().AppendChar(' ');
    for (int i = 0; i < marks; ++i)
        Out().AppendChar('=');
    Out().AppendChar('\n');
}

qCTString<qChar> qCWikiDocWriter::Bold(const qCTStringRef<qChar>& text)
{
    if (text.IsEmpty())
        return qCTString<qChar>();
    return "**"_qs + text + "**"_qs;
}

qCTString<qChar> qCWikiDocWriter::Italic(const qCTStringRef<qChar>& text)
{
    if (text.IsEmpty())
        return qCTString<qChar>();
    return "//"_qs + text + "//"_qs;
}

void qCWikiDocWriter::ListItem(const qCTStringRef<qChar>& text)
{
    Out().Append("  * "_qs);
    Out().Append(text);
    Out().AppendChar('\n');
}

void qCWikiDocWriter::Line(const qCTStringRef<qChar>& text, const qCColor*)
{
    Out().Append(text);
    Out().AppendChar('\n');
}

void qCWikiDocWriter::Link(const qCTStringRef<qChar>& anchor, const qCTStringRef<qChar>& text)
{
    Out().Append("[[#"_qs);
    Out().Append(anchor);
    Out().AppendChar('|');
    Out().Append(text);
    Out().Append("]]\n"_qs);
}

void qCWikiDocWriter::TableHeader(const qCTStringRef<qChar>& c1, const qCTStringRef<qChar>& c2,
                                  const qCTStringRef<qChar>& c3, const qCTStringRef<qChar>& c4,
                                  const qCTStringRef<qChar>& c5, const qCTStringRef<qChar>& c6,
                                  const qCTStringRef<qChar>& c7, const qCTStringRef<qChar>& c8)
{
    Out().Append("^ "_qs);
    Out().Append(c1);
    Out().Append(" ^ "_qs);
    Out().Append(c2);
    for (const qCTStringRef<qChar>* c : {&c3, &c4, &c5, &c6, &c7, &c8})
        if (!c->IsEmpty())
        {
            Out().Append(" ^ "_qs);
            Out().Append(*c);
        }
    Out().Append(" ^\n"_qs);
}

void qCWikiDocWriter::BeginRow()
{
    Out().AppendChar('|');
}

void qCWikiDocWriter::Cell(const qCTStringRef<qChar>& text)
{
    Out().AppendChar(' ');
    Out().Append(text);
    Out().Append(" |"_qs);
}

void qCWikiDocWriter::EndRow()
{
    Out().AppendChar('\n');
}

void qCWikiDocWriter::Image(const qCTStringRef<qChar>& name, int)
{
    Out().Append("{{"_qs);
    Out().Append(name);
    Out().Append("}}"_qs);
}
