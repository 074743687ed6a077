/*
 * Compares the SVG and HTML text that the chart helpers append with literal expected strings. The
 * helpers write into a caller's string without clearing it, so the tests clear one string between
 * snippets or let two calls run together to see the joined result. The page head is a constant and
 * is checked by searching it from front to back instead of comparing it whole.
 */
#include "kernel/text/ChartText.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace
{
std::string Text(const qCTString<qChar>& s)
{
    return std::string(s.GetData(), s.GetLength());
}
} // namespace

TEST(ChartTextTest, SnippetsAppendTheirExactText)
{
    qCTString<qChar> s("<svg>");
    AppendChartStroke(s, "ff0000ff"_qs);
    EXPECT_EQ(Text(s), "<svg>stroke = \"#ff0000ff\" stroke-width = \"3\" ");

    s.Clear();
    // Floats come out without trailing zeros: 10.0f as 10, 33.3f as 33.3 and, further down, 1e-7f
    // as 1e-07.
    AppendChartLegend(s, 10.0f, 20.5f, 33.3f, "Idle"_qs);
    EXPECT_EQ(Text(s), "<text x = \"10\" y = \"20.5\" class = \"chart-legend\">33.3 Idle</text>");

    s.Clear();
    // The second coordinate is an unsigned integer: 4000000000 exceeds the signed 32-bit range and
    // must not turn negative.
    AppendChartDot(s, 1.5f, 4000000000u, "00ff00"_qs, "000000"_qs);
    EXPECT_EQ(Text(s), "<circle cx = \"1.5\" cy = \"4000000000\" r = \"1\" fill = \"#00ff00\" stroke = \"#000000\"></circle>");

    s.Clear();
    AppendFloats3(s, "{0},{1},{2}", 1.0f, -0.5f, 1e-7f);
    AppendFloats4(s, " M{} {} L{} {}", 0.0f, 1.0f, 2.0f, 3.0f);
    EXPECT_EQ(Text(s), "1,-0.5,1e-07 M0 1 L2 3");
}

TEST(ChartTextTest, LabelSitsAtTheCentreAndClosesWhenEmpty)
{
    // The centre is a global, so it is put back at the end for whatever runs next. The first label
    // expects it to be 0 at this point.
    const f32 saved = g_fChartCenter;
    qCTString<qChar> s;
    AppendChartLabel(s, ""_qs);
    EXPECT_EQ(Text(s), "<text x = \"0\" y = \"0\" class = \"chart-label\"></text>");
    g_fChartCenter = 21.0f;
    s.Clear();
    AppendChartLabel(s, "Frame"_qs);
    EXPECT_EQ(Text(s), "<text x = \"21\" y = \"21\" class = \"chart-label\">Frame</text>");
    g_fChartCenter = saved;
}

TEST(ChartTextTest, PageHeadHoldsTheStylesScriptAndBodyOpening)
{
    const std::string head(HtmlPageHead.GetData(), HtmlPageHead.GetLength());
    EXPECT_EQ(head.size(), 1610u);
    EXPECT_EQ(head.rfind("<meta charset=\"UTF-8\">", 0), 0u);
    // Each rule once, in this order.
    const std::pair<const char*, const char*> rules[] = {
        {"body", "font-family:Arial;"},
        {"a:link, a:visited, a:active", "color:#88C;"},
        {"a:hover", "color:#C88;"},
        {".indent", "padding-left:30px;"},
        {".subblock", "border-left:1px solid #888;"},
        {"h1", "font-size:180%; padding: 4px; border : 1px solid black; background-color : #EEE;margin-bottom:0px;"},
        {"h2", "font-size:150%; border-bottom : 1px solid black;margin-bottom:0px;"},
        {"h3", "font-size:125%; text-decoration : underline;margin-bottom:0px;"},
        {"h4", "font-size:100%; text-decoration : underline;margin-bottom:0px;"},
        {"table", "border-width: 1px; border-spacing: 0px; border-style: solid; border-color: gray; "
                  "border-collapse: separate;"},
        {"table th, table td", "border-width: 1px; padding: 2px; border-style: solid; border-color: gray;"},
        {".chart-text", "font: 16px / 1.4em Arial; fill: #000; transform: translateY(0.25em);"},
        {".chart-number", "font-size: 0.6em; text-anchor: middle; transform: translateY(-0.25em);"},
        {".chart-label", "font-size: 0.2em; text-transform: uppercase; text-anchor: middle; transform: translateY(0.7em);"},
        {".chart-legend", "font-size: 0.15em; transform: translateY(0.12em);"},
    };
    std::size_t at = head.find("<style type=\"text/css\">");
    ASSERT_NE(at, std::string::npos);
    for (const auto& [selector, declarations] : rules)
    {
        // The search starts at the previous match, which enforces the order of the rules. The
        // leading newline stops a selector from matching the tail of a longer one.
        const std::size_t s = head.find(std::string("\n") + selector + "\r\n{", at);
        ASSERT_NE(s, std::string::npos) << selector;
        const std::size_t d = head.find(declarations, s);
        ASSERT_NE(d, std::string::npos) << selector;
        // The declarations must come before the next closing brace, so a match inside a later rule
        // fails.
        EXPECT_LT(d, head.find('}', s)) << selector;
        at = d;
    }
    EXPECT_LT(at, head.find("</style>"));
    EXPECT_LT(head.find("</style>"), head.find("</head>"));
    EXPECT_LT(head.find("</head>"), head.find("function oc("));
    EXPECT_EQ(head.substr(head.size() - 6), "<body>");
}
