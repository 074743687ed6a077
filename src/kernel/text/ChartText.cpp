#include "kernel/text/ChartText.h"

#include "kernel/text/Format.h"
#include "kernel/text/ValueWriters.h"

namespace
{
constexpr char kHtmlPageHead[] =
    "<meta charset=\"UTF-8\">\n"
    "<style type=\"text/css\">\n"
    "body { font-family:Arial; }\n"
    "a:link, a:visited, a:active { color:#88C; }\n"
    "a:hover { color:#C88; }\n"
    ".indent { padding-left:30px; }\n"
    ".subblock { border-left:1px solid #888; }\n"
    "h1 { font-size:180%; padding: 4px; border : 1px solid black; background-color : #EEE;margin-bottom:0px; }\n"
    "h2 { font-size:150%; border-bottom : 1px solid black;margin-bottom:0px; }\n"
    "h3 { font-size:125%; text-decoration : underline;margin-bottom:0px; }\n"
    "h4 { font-size:100%; text-decoration : underline;margin-bottom:0px; }\n"
    "table { border-width: 1px; border-spacing: 0px; border-style: solid; border-color: gray; "
    "border-collapse: separate; }\n"
    "table th, table td { border-width: 1px; padding: 2px; border-style: solid; border-color: gray; }\n"
    ".chart-text { font: 16px / 1.4em Arial; fill: #000; transform: translateY(0.25em); }\n"
    ".chart-number { font-size: 0.6em; text-anchor: middle; transform: translateY(-0.25em); }\n"
    ".chart-label { font-size: 0.2em; text-transform: uppercase; text-anchor: middle; transform: translateY(0.7em); }\n"
    ".chart-legend { font-size: 0.15em; transform: translateY(0.12em); }\n"
    "</style>\n"
    "</head>\n"
    "<script type=\"text/javascript\">\n"
    "function oc(e)\n"
    "{\n"
    "  var p = e.parentNode;\n"
    "  for (var i = 0; i < p.children.length; i++)\n"
    "  {\n"
    "    if (p.children[i] == e && i + 1 < p.children.length)\n"
    "    {\n"
    "      var n = p.children[i + 1];\n"
    "      n.style.display = (n.style.display == \"none\") ? \"block\" : \"none\";\n"
    "      return;\n"
    "    }\n"
    "  }\n"
    "}\n"
    "</script>\n"
    "<body>\n";
} // namespace

const qCTStringRef<qChar> HtmlPageHead = qCTStringRef<qChar>::Literal(kHtmlPageHead, u32(sizeof(kHtmlPageHead) - 1));

f32 g_fChartCenter = 0.0f;

void AppendChartStroke(qCTString<qChar>& out, const qCTStringRef<qChar>& color)
{
    FormatText(out, "stroke = \"#{}\" stroke-width = \"{}\" ", color, kChartStrokeWidth);
}

void AppendChartDot(qCTString<qChar>& out, f32 x, u32 y, const qCTStringRef<qChar>& fill,
                    const qCTStringRef<qChar>& stroke)
{
    FormatText(out, "<circle cx = \"{}\" cy = \"{}\" r = \"1\" fill = \"#{}\" stroke = \"#{}\"></circle>", x, y, fill,
               stroke);
}

void AppendChartLegend(qCTString<qChar>& out, f32 x, f32 y, f32 value, const qCTStringRef<qChar>& caption)
{
    FormatText(out, "<text x = \"{}\" y = \"{}\" class = \"chart-legend\">{} {}</text>", x, y, value, caption);
}

void AppendChartLabel(qCTString<qChar>& out, const qCTStringRef<qChar>& caption)
{
    FormatText(out, "<text x = \"{}\" y = \"{}\" class = \"chart-label\">{}</text>", g_fChartCenter, g_fChartCenter,
               caption);
}

void AppendFloats3(qCTString<qChar>& out, const qChar* format, f32 a, f32 b, f32 c)
{
    FormatText(out, format, a, b, c);
}

void AppendFloats4(qCTString<qChar>& out, const qChar* format, f32 a, f32 b, f32 c, f32 d)
{
    FormatText(out, format, a, b, c, d);
}
