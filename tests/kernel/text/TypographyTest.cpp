/*
 * Checks the correction rules for spaces, dots and quotes, first per language and then as single
 * steps on hand-built texts. Apply looks up the rules of a language, runs them over a copy of the
 * text and returns the result. In the spacing rules a positive number is the unit to put in place,
 * 0 asks for no space, and -1 leaves the text as it is.
 */
#include "kernel/text/Typography.h"

#include "kernel/text/Language.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using Wide = qCTString<qCharW>;

std::u16string Apply(u32 language, const char16_t* text)
{
    Wide w(text);
    ApplyTypography(GetTypographyRules(language), w);
    return std::u16string(w.GetData(), w.GetLength());
}

std::u16string Str(const Wide& w)
{
    return std::u16string(w.GetData(), w.GetLength());
}

TEST(Typography, LanguageTable)
{
    const qSTypographyRules& fr = GetTypographyRules(qLanguageFR);
    EXPECT_EQ(fr.m_iOpeningQuote, 0xAB);
    EXPECT_EQ(fr.m_iClosingQuote, 0xBB);
    EXPECT_EQ(fr.m_iQuoteExtra1, 0x202F);
    EXPECT_EQ(fr.m_iQuoteExtra2, 0x202F);
    EXPECT_EQ(fr.m_iBeforeSemicolon, 0x202F);
    EXPECT_EQ(fr.m_iBeforeEllipsis, 0);
    EXPECT_TRUE(fr.m_bThreeDotsToEllipsis);

    const qSTypographyRules& de = GetTypographyRules(qLanguageDE);
    EXPECT_EQ(de.m_iOpeningQuote, 0xBB);
    EXPECT_EQ(de.m_iBeforeEllipsis, 0xA0);
    EXPECT_EQ(de.m_iBeforeColon, 0);
    EXPECT_EQ(GetTypographyRules(qLanguageES).m_iQuoteExtra2, 0);
    EXPECT_EQ(GetTypographyRules(qLanguageSV).m_iOpeningQuote, 0x201D);
    EXPECT_EQ(GetTypographyRules(qLanguagePT_BR).m_iClosingQuote, 0x201D);
    EXPECT_TRUE(GetTypographyRules(qLanguageZH_T).m_bTwoDotsToEllipsis);

    const qSTypographyRules& pl = GetTypographyRules(qLanguagePL);
    EXPECT_EQ(pl.m_iOpeningQuote, 0);
    EXPECT_EQ(pl.m_iBeforeExclamation, 0);
    EXPECT_FALSE(pl.m_bTwoDotsToEllipsis);
    EXPECT_TRUE(pl.m_bCollapseSpaces);

    const qSTypographyRules none;
    EXPECT_EQ(none.m_iBeforeQuestion, -1);
    EXPECT_FALSE(none.m_bTrimTrailingSpaces);
    EXPECT_EQ(GetTypographyRules(qLanguageNone).m_iBeforeExclamation, -1);
}

TEST(Typography, FrenchSpacesBeforePunctuation)
{
    EXPECT_EQ(Apply(qLanguageFR, u"Oui!"), u"Oui\u202F!");
    // A space already there is replaced, not doubled, so a second run changes nothing.
    EXPECT_EQ(Apply(qLanguageFR, u"Oui !"), u"Oui\u202F!");
    EXPECT_EQ(Apply(qLanguageFR, u"Oui\u202F!"), u"Oui\u202F!");
    // "!" after "?" gets nothing; the "?" gets its space.
    EXPECT_EQ(Apply(qLanguageFR, u"Oui?!"), u"Oui\u202F?!");
    EXPECT_EQ(Apply(qLanguageFR, u"a:b; c"), u"a\u202F:b\u202F; c");
    EXPECT_EQ(Apply(qLanguageFR, u"!abc"), u"!abc");
    // The ellipsis produced by the dot rules is not spaced under French rules.
    EXPECT_EQ(Apply(qLanguageFR, u"Eh bien.."), u"Eh bien\u2026");
}

TEST(Typography, EnglishGermanAndOthers)
{
    EXPECT_EQ(Apply(qLanguageEN, u"Hi !"), u"Hi!");
    EXPECT_EQ(Apply(qLanguageEN, u"Hi\u00A0?"), u"Hi?");
    EXPECT_EQ(Apply(qLanguageEN, u"Wait.."), u"Wait\u2026");
    EXPECT_EQ(Apply(qLanguageEN, u"Wait... now"), u"Wait\u2026 now");
    EXPECT_EQ(Apply(qLanguageEN, u"Wait...."), u"Wait....");
    EXPECT_EQ(Apply(qLanguageEN, u"a. b"), u"a. b");
    // The dots have to become an ellipsis before spaces are set, or the new character would get
    // none.
    EXPECT_EQ(Apply(qLanguageDE, u"Nun.."), u"Nun\u00A0\u2026");
    EXPECT_EQ(Apply(qLanguageDE, u"Nun \u2026"), u"Nun\u00A0\u2026");
    EXPECT_EQ(Apply(qLanguagePL, u"Tak.. !"), u"Tak..!");
    EXPECT_EQ(Apply(qLanguageEN, u""), u"");

    // In a run of spaces the first one survives, so the no-break space stays and the blank after
    // it goes. qLanguageNone lies outside this range, as the last check expects it to change
    // nothing.
    for (u32 language = 0; language < qLanguageCount; ++language)
        EXPECT_EQ(Apply(language, u"a  b\u00A0 c  "), u"a b\u00A0c") << language;
    EXPECT_EQ(Apply(qLanguageEN, u"   "), u"");
    EXPECT_EQ(Apply(qLanguageNone, u"a  b !  "), u"a  b !  ");
}

TEST(Typography, SingleCorrections)
{
    Wide w(u"x \u2002!");
    SetSpaceBefore(w, u'!', -1);
    EXPECT_EQ(Str(w), u"x \u2002!");
    // The one space directly before the mark is exchanged; the blank in front of it stays.
    SetSpaceBefore(w, u'!', 0x202F);
    EXPECT_EQ(Str(w), u"x \u202F!");

    // The whole run of dots counts: three match the first call, two the second, and four neither.
    Wide dots(u".. ... .... ..");
    ReplaceThreeDots(dots);
    EXPECT_EQ(Str(dots), u".. \u2026 .... ..");
    ReplaceTwoDots(dots);
    EXPECT_EQ(Str(dots), u"\u2026 \u2026 .... \u2026");

    // U+3000 is not taken for a space here, so it survives both calls and shields the blank before
    // it from trimming.
    Wide spaces(u" \u200B\u2003a \u3000");
    CollapseSpaces(spaces);
    EXPECT_EQ(Str(spaces), u" a \u3000");
    TrimTrailingSpaces(spaces);
    EXPECT_EQ(Str(spaces), u" a \u3000");

    // Fields not set keep -1, so the copy changes colons and the end of the text alone.
    qSTypographyRules rules;
    rules.SetBeforeColon(0x2009);
    rules.SetTrimTrailingSpaces(true);
    qSTypographyRules copy;
    copy.CopyFrom(rules);
    Wide t(u"a: b: ");
    ApplyTypography(copy, t);
    EXPECT_EQ(Str(t), u"a\u2009: b\u2009:");
}

TEST(Typography, Quotes)
{
    // Marks pair up by order, not by shape: the backtick opens and the curly mark closes. Single
    // quotes and the apostrophe stay.
    Wide w(u"say \"hi\" and `yo\u201D, it's \u2018x\u2019");
    ApplyQuotes(w, 0xAB, 0xBB, 0x202F);
    EXPECT_EQ(Str(w), u"say \u00AB\u202Fhi\u202F\u00BB and \u00AB\u202Fyo\u202F\u00BB, it's \u2018x\u2019");

    Wide tight(u"\u00AB hi \u00BB \u300Cx\u300D");
    ApplyQuotes(tight, 0x201C, 0x201D, 0);
    EXPECT_EQ(Str(tight), u"\u201Chi\u201D \u201Cx\u201D");

    Wide asIs(u"\"a\"");
    ApplyQuotes(asIs, 0x201C, 0x201D, -1);
    EXPECT_EQ(Str(asIs), u"\u201Ca\u201D");

    // No quote characters: the marks stay, no zero unit enters the text.
    Wide none(u"\"a\"");
    ApplyQuotes(none, 0, 0, -1);
    EXPECT_EQ(Str(none), u"\"a\"");

    // An unpaired mark counts as an opening one and gets no space at the end of the text.
    Wide lone(u"end \"");
    ApplyQuotes(lone, 0xAB, 0xBB, 0xA0);
    EXPECT_EQ(Str(lone), u"end \u00AB");
}
} // namespace
