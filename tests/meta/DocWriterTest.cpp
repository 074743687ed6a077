/*
 * Runs small sequences of calls on an HTML writer and a wiki writer and compares the text they
 * append to their strings. The table test drives both through the shared qIDocWriter interface, so
 * one sequence has two expected outputs; the later tests look mainly at HTML: escaping, the
 * document head, coloured cells and the SVG donut chart. The writers only add to their strings, so
 * a test that checks several outputs clears the string in between. Expected texts are exact, down
 * to spaces and newlines.
 */
#include "meta/DocWriter.h"

#include "kernel/color/Color.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
// The strings are declared before the writers because the writers are built with their addresses:
// members are constructed in this order and destroyed in reverse, so each string outlives its
// writer.
struct SWriters
{
    qCTString<> m_sHtml;
    qCTString<> m_sWiki;
    qCHtmlDocWriter m_oHtml{&m_sHtml};
    qCWikiDocWriter m_oWiki{&m_sWiki};
};

// Stands for a column that is not given. Header and row leave such a column out entirely, even
// between filled ones: a, b, none, d gives three cells. The row case's second argument, by
// contrast, still produces an empty cell.
const qCTStringRef<> kNone;
} // namespace

TEST(DocWriter, EachOperationWritesItsMarkUpInBothWriters)
{
    // The green part shows how channels become hex: 0.5 * 255 = 127.5, which is cut to 127 and
    // written as 7f, not rounded up to 80.
    const qCColor orange(1.0f, 0.5f, 0.0f, 1.0f);
    const struct
    {
        const char* m_pName;
        // A std::function rather than a plain function pointer, because the line case captures the
        // colour above by reference.
        std::function<void(qIDocWriter&)> m_fWrite;
        const char* m_pHtml;
        // The wiki text differs by more than syntax: blocks, colours, image heights and the
        // document end leave no trace in it. Trailing newlines differ too: "warm" with two
        // newlines loses both in HTML, but keeps them in the wiki, where the line's own newline
        // makes three.
        const char* m_pWiki;
    } cases[] = {
        {"h1", [](qIDocWriter& w) { w.Heading1("Top"_qs); },
         "<a name=\"Top\"></a><h1 style=\"cursor:pointer;\" onClick=\"oc(event)\" >Top</h1>", "===== Top =====\n"},
        {"h2", [](qIDocWriter& w) { w.Heading2("T"_qs); },
         "<a name=\"T\"></a><h2 style=\"cursor:pointer;\" onClick=\"oc(event)\" >T</h2>", "==== T ====\n"},
        {"h3", [](qIDocWriter& w) { w.Heading3("T"_qs); },
         "<a name=\"T\"></a><h3 style=\"cursor:pointer;\" onClick=\"oc(event)\" >T</h3>", "=== T ===\n"},
        {"h4", [](qIDocWriter& w) { w.Heading4("T"_qs); },
         "<a name=\"T\"></a><h4 style=\"cursor:pointer;\" onClick=\"oc(event)\" >T</h4>", "== T ==\n"},
        {"blocks", [](qIDocWriter& w) { w.BeginBlock(true); w.BeginBlock(false); w.EndBlock(); },
         "<div class=\"subblock indent\">\n<div  class=\"subblock\">\n</div>\n", ""},
        {"list", [](qIDocWriter& w) { w.BeginList(); w.ListItem("one"_qs); w.EndList(); },
         "<ul>\n<li>one</li>\n</ul>\n", "  * one\n"},
        {"line", [&](qIDocWriter& w) { w.Line("plain"_qs, nullptr); w.Line("warm\n\n"_qs, &orange); },
         "plain<br/>\n<font color=\"#ff7f00\">warm</font><br/>\n", "plain\nwarm\n\n\n"},
        {"link", [](qIDocWriter& w) { w.Link("Top"_qs, "go"_qs); },
         "<a href=\"#Top\">go</a><br/>\n", "[[#Top|go]]\n"},
        {"header skips empty", [](qIDocWriter& w) { w.TableHeader("a"_qs, "b"_qs, kNone, "d"_qs, kNone, kNone, kNone, kNone); },
         "<table><tr bgcolor=\"#DDD\"><td>a</td><td>b</td><td>d</td></tr>\n", "^ a ^ b ^ d ^\n"},
        {"row", [](qIDocWriter& w) { w.WriteRow("1"_qs, ""_qs, "3"_qs, kNone, kNone, kNone, kNone, "8"_qs); w.EndTable(); },
         "<tr><td>1</td><td></td><td>3</td><td>8</td></tr>\n</table>\n", "| 1 |  | 3 | 8 |\n"},
        {"image", [](qIDocWriter& w) { w.Image("a.png"_qs, 20); w.Image("b.png"_qs, -1); w.Image(""_qs, 3); },
         "<img src=\"a.png\" height = \"20\" /><img src=\"b.png\" />", "{{a.png}}{{b.png}}{{}}"},
        {"bold and italic", [](qIDocWriter& w) { w.Line(w.Bold("b"_qs) + w.Italic("i"_qs) + w.Bold(""_qs) + w.Italic(""_qs), nullptr); },
         "<b>b</b><i>i</i><br/>\n", "**b**//i//\n"},
        {"end", [](qIDocWriter& w) { w.EndDocument(); }, "  </body>\n</html>\n", ""},
    };
    for (const auto& c : cases)
    {
        // New writers for each case, so no output of an earlier case is left in the strings.
        SWriters writers;
        c.m_fWrite(writers.m_oHtml);
        c.m_fWrite(writers.m_oWiki);
        // EXPECT_STREQ compares characters, not pointers, and as a non-fatal check it lets the
        // remaining cases run; the streamed name tells which one failed.
        EXPECT_STREQ(writers.m_sHtml.CStr(), c.m_pHtml) << c.m_pName;
        EXPECT_STREQ(writers.m_sWiki.CStr(), c.m_pWiki) << c.m_pName;
    }
}

TEST(DocWriter, HtmlEscapesShownTextButKeepsItsOwnInlineTags)
{
    SWriters w;
    // One text, two treatments. In the anchor name everything is escaped, the b tag included, and
    // newlines stay. In the visible heading the b tag survives, the inner newline becomes a br tag
    // and the last newline is dropped.
    w.m_oHtml.Heading1("a<b>&\"x'\nnext\n"_qs);
    EXPECT_STREQ(w.m_sHtml.CStr(),
                 "<a name=\"a&lt;b&gt;&amp;&quot;x&#39;\nnext\n\"></a><h1 style=\"cursor:pointer;\" "
                 "onClick=\"oc(event)\" >a<b>&amp;&quot;x&#39;<br/>next</h1>");
    w.m_sHtml.Clear();
    // Text passes through two calls here but must be escaped once: the ampersand comes out as
    // &amp;, and the b tags added by Bold still work as tags inside the cell.
    w.m_oHtml.Cell(w.m_oHtml.Bold("1 < 2 & <script>"_qs));
    EXPECT_STREQ(w.m_sHtml.CStr(), "<td><b>1 &lt; 2 &amp; &lt;script&gt;</b></td>");
    w.m_sHtml.Clear();
    // The path is kept by the writer and put in front of the file name of later images, so it has
    // to be set before Image is called.
    w.m_oHtml.SetImagePath("file:///data/Root/"_qs);
    w.m_oHtml.Image("x\" onerror=\"y.png"_qs, -1);
    // The target is an attribute value and is escaped in full, while the label is shown text and
    // keeps its i tag.
    w.m_oHtml.Link("\"><script>"_qs, "<i>ok</i>"_qs);
    EXPECT_STREQ(w.m_sHtml.CStr(), "<img src=\"file:///data/Root/x&quot; onerror=&quot;y.png\" />"
                                   "<a href=\"#&quot;&gt;&lt;script&gt;\"><i>ok</i></a><br/>\n");
    // The wiki writer writes texts unchanged.
    w.m_oWiki.ListItem("<b>&"_qs);
    EXPECT_STREQ(w.m_sWiki.CStr(), "  * <b>&\n");
}

TEST(DocWriter, DocumentHeadAndCells)
{
    SWriters w;
    w.m_oHtml.BeginDocument("Report <1>"_qs);
    const std::string head = w.m_sHtml.CStr();
    // rfind with position 0 can match only at the very start, so this is a prefix test.
    EXPECT_EQ(head.rfind("<html>\n  <head>\n    <title>Report &lt;1&gt;</title>\n", 0), 0u) << head;
    EXPECT_NE(head.find("charset=\"UTF-8\""), std::string::npos);
    EXPECT_NE(head.find("function oc(e)"), std::string::npos);
    // The nine characters are two spaces, six for the body tag and the newline; the head must end
    // there so that content can follow directly.
    EXPECT_EQ(head.substr(head.size() - 9), "  <body>\n");
    w.m_sHtml.Clear();
    // With an empty title the whole title element is left out, not written empty.
    w.m_oHtml.BeginDocument(""_qs);
    EXPECT_EQ(std::string(w.m_sHtml.CStr()).find("<title>"), std::string::npos);

    w.m_sHtml.Clear();
    // Channels outside 0 to 1 are clamped before conversion: 2.0 gives ff and -1.0 gives 00. Alpha
    // does not appear in the output. The last argument adds the b tags.
    w.m_oHtml.ColoredCell("hot"_qs, qCColor(2.0f, 0.5f, -1.0f, 0.25f), true);
    w.m_oHtml.ImageCell("i.png"_qs, 4);
    EXPECT_STREQ(w.m_sHtml.CStr(), "<td><font color = \"#ff7f00\"><b>hot</b></font></td>"
                                   "<td><img src=\"i.png\" height = \"4\" /></td>");
}

TEST(DocWriter, DonutChartSegmentsAndLegend)
{
    SWriters w;
    // Labels, values and colours are parallel vectors: entry i of each describes the same segment.
    qCTVector<qCTString<>> labels;
    labels.Append("one"_qs);
    labels.Append("three"_qs);
    qCTVector<qCColor> colors;
    colors.Append(qCColor(1.0f, 0.0f, 0.0f, 1.0f));
    colors.Append(qCColor(0.0f, 0.0f, 1.0f, 1.0f));
    qCTVector<u32> values;
    values.Append(1);
    values.Append(3);
    w.m_oHtml.DonutChart("Mix"_qs, labels, values, colors);
    const std::string svg = w.m_sHtml.CStr();
    // Width and height have the same ratio to the view box (450 / 82.5 = 240 / 44), so the ring is
    // scaled evenly. Radius 15.9155 gives a circumference of about 100, which lets dash lengths be
    // read as percentages.
    EXPECT_EQ(svg.rfind("<svg width=\"450\" height=\"240\" viewBox=\"0 0 82.5 44\">\n"
                        "<circle cx = \"22\" cy = \"22\" r = \"15.9155\" fill = \"transparent\" stroke = \"#d2d3d4\" "
                        "stroke-width = \"2\"></circle>\n",
                        0),
              0u)
        << svg;
    // Value 1 of a total of 4 is a dash of 25 and a gap of 75. SVG circles start at three o'clock;
    // the offset of 25 moves the start back a quarter turn, to the top.
    EXPECT_NE(svg.find("stroke = \"#ff0000\" stroke-width = \"3\" stroke-dasharray = \"25 75\" "
                       "stroke-dashoffset = \"25\" ></circle>\n"),
              std::string::npos)
        << svg;
    // The second segment begins where the first ends: the starting offset 25 less the 25 already
    // used gives 0.
    EXPECT_NE(svg.find("stroke = \"#0000ff\" stroke-width = \"3\" stroke-dasharray = \"75 25\" "
                       "stroke-dashoffset = \"0\" ></circle>\n"),
              std::string::npos)
        << svg;
    EXPECT_NE(svg.find("<circle cx = \"46\" cy = \"7\" r = \"1\" fill = \"#0000ff\" stroke = \"#0000ff\"></circle>"
                       "<text x = \"48\" y = \"7.5\" class = \"chart-legend\">3 three</text>"),
              std::string::npos)
        << svg;
    // The number in the middle is the sum of the values, 1 + 3 = 4.
    EXPECT_NE(svg.find("<g class = \"chart-text\"><text x = \"22\" y = \"22\" class = \"chart-number\">4</text>"
                       "<text x = \"22\" y = \"22\" class = \"chart-label\">Mix</text></g></svg>\n"),
              std::string::npos)
        << svg;

    // All zero: no segment, every legend entry.
    w.m_sHtml.Clear();
    // Float values this time, where the chart above took u32. The total is zero, so there are no
    // shares to compute, and the legend still prints a plain 0 without decimals.
    qCTVector<float> zeros;
    zeros.Append(0.0f);
    zeros.Append(0.0f);
    w.m_oHtml.DonutChart("None"_qs, labels, zeros, colors);
    const std::string empty = w.m_sHtml.CStr();
    // Only segments carry a dash array; the grey base ring has none, so its absence proves that no
    // segment was drawn.
    EXPECT_EQ(empty.find("stroke-dasharray"), std::string::npos) << empty;
    EXPECT_NE(empty.find(">0 one</text>"), std::string::npos) << empty;
    EXPECT_NE(empty.find(">0 three</text>"), std::string::npos) << empty;
}
