#include "kernel/text/ChartText.h"

#include <gtest/gtest.h>

#include <string>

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
    AppendChartLegend(s, 10.0f, 20.5f, 33.3f, "Idle"_qs);
    EXPECT_EQ(Text(s), "<text x = \"10\" y = \"20.5\" class = \"chart-legend\">33.3 Idle</text>");

    s.Clear();
    AppendChartDot(s, 1.5f, 4000000000u, "00ff00"_qs, "000000"_qs);
    EXPECT_EQ(Text(s), "<circle cx = \"1.5\" cy = \"4000000000\" r = \"1\" fill = \"#00ff00\" stroke = \"#000000\"></circle>");

    s.Clear();
    AppendFloats3(s, "{0},{1},{2}", 1.0f, -0.5f, 1e-7f);
    AppendFloats4(s, " M{} {} L{} {}", 0.0f, 1.0f, 2.0f, 3.0f);
    EXPECT_EQ(Text(s), "1,-0.5,1e-07 M0 1 L2 3");
}

TEST(ChartTextTest, LabelSitsAtTheCentreAndClosesWhenEmpty)
{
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
    EXPECT_EQ(head.rfind("<meta charset=\"UTF-8\">", 0), 0u);
    for (const char* piece : {"<style type=\"text/css\">", "font-family:Arial;", "color:#88C;", "color:#C88;",
                              "padding-left:30px;", "border-left:1px solid #888;",
                              "font-size:180%; padding: 4px; border : 1px solid black; background-color : #EEE;margin-bottom:0px;",
                              ".chart-legend { font-size: 0.15em; transform: translateY(0.12em);", "</head>", "function oc("})
        EXPECT_NE(head.find(piece), std::string::npos) << piece;
    EXPECT_LT(head.find("</style>"), head.find("</head>"));
    EXPECT_EQ(head.substr(head.size() - 7), "<body>\n");
}
