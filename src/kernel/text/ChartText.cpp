#include "kernel/text/ChartText.h"

#include "kernel/text/Format.h"
#include "kernel/text/ValueWriters.h"

namespace
{
constexpr char kHtmlPageHead[] =
    "<meta charset=\"UTF-8\">\r\n"
    "<style type=\"text/css\">\r\n"
    "body\r\n"
    "{\r\n"
    "\tfont-family:Arial;\r\n"
    "}\r\n"
    "a:link, a:visited, a:active\r\n"
    "{\r\n"
    "\tcolor:#88C;\r\n"
    "}\r\n"
    "a:hover\r\n"
    "{\r\n"
    "\tcolor:#C88;\r\n"
    "}\r\n"
    ".indent\r\n"
    "{\r\n"
    "\tpadding-left:30px;\r\n"
    "}\r\n"
    ".subblock\r\n"
    "{\r\n"
    "\tborder-left:1px solid #888;\r\n"
    "}\r\n"
    "h1\r\n"
    "{\r\n"
    "\tfont-size:180%; padding: 4px; border : 1px solid black; background-color : #EEE;margin-bottom:0px;\r\n"
    "}\r\n"
    "h2\r\n"
    "{\r\n"
    "\tfont-size:150%; border-bottom : 1px solid black;margin-bottom:0px;\r\n"
    "}\r\n"
    "h3\r\n"
    "{\r\n"
    "\tfont-size:125%; text-decoration : underline;margin-bottom:0px;\r\n"
    "}\r\n"
    "h4\r\n"
    "{\r\n"
    "\tfont-size:100%; text-decoration : underline;margin-bottom:0px;\r\n"
    "}\r\n"
    "table\r\n"
    "{\r\n"
    "\tborder-width: 1px; border-spacing: 0px; border-style: solid; border-color: gray; border-collapse: separate;\r\n"
    "}\r\n"
    "table th, table td\r\n"
    "{\r\n"
    "\tborder-width: 1px; padding: 2px; border-style: solid; border-color: gray;\r\n"
    "}\r\n"
    ".chart-text\r\n"
    "{\r\n"
    "\tfont: 16px / 1.4em Arial; fill: #000; transform: translateY(0.25em);\r\n"
    "}\r\n"
    ".chart-number\r\n"
    "{\r\n"
    "\tfont-size: 0.6em; text-anchor: middle; transform: translateY(-0.25em);\r\n"
    "}\r\n"
    ".chart-label\r\n"
    "{\r\n"
    "\tfont-size: 0.2em; text-transform: uppercase; text-anchor: middle; transform: translateY(0.7em);\r\n"
    "}\r\n"
    ".chart-legend\r\n"
    "{\r\n"
    "\tfont-size: 0.15em; transform: translateY(0.12em);\r\n"
    "}\r\n"
    "</style>\r\n"
    "</head>\r\n"
    "<script type=\"text/javascript\">\r\n"
    "function oc(element)\r\n"
    "{\r\n"
    "\tvar siblings = element.parentNode.children;\r\n"
    "\tfor (var i = 0; i < siblings.length; ++i)\r\n"
    "\t{\r\n"
    "\t\tif (siblings[i] == element && i + 1 < siblings.length)\r\n"
    "\t\t{\r\n"
    "\t\t\tvar block = siblings[i + 1];\r\n"
    "\t\t\tif (block.style.display == \"none\")\r\n"
    "\t\t\t\tblock.style.display = \"block\";\r\n"
    "\t\t\telse\r\n"
    "\t\t\t\tblock.style.display = \"none\";\r\n"
    "\t\t\treturn;\r\n"
    "\t\t}\r\n"
    "\t}\r\n"
    "}\r\n"
    "</script>\r\n"
    "<body>";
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
