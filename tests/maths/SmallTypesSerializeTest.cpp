// Text forms and serialisation of the integer vectors, rectangles, small types, coordinates and
// intervals.
#include "kernel/text/Format.h"
#include "kernel/text/String.h"
#include "maths/Coordinates.h"
#include "maths/Ease.h"
#include "maths/IntVectorText.h"
#include "maths/Interval.h"
#include "maths/Rect.h"
#include "maths/SmallTypes.h"
#include "kernel/serialize/Serializer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Records every value operation as one letter (i, u, f) with its value; reads them back in order.
// Operation number m_iFailAt fails.
class CTape : public qISerializer
{
public:
    // Values of every kind are held as double, which represents each 32-bit integer and each float
    // exactly, so one vector serves all three kinds and casting back on a read loses nothing.
    struct Entry
    {
        char kind;
        double value;
    };
    std::vector<Entry> m_aEntries;
    std::vector<std::string> m_aComments;
    // Index of the next entry to read. It moves only when a read succeeds.
    size_t m_uRead = 0;
    bool m_bSaving = true;
    // Zero-based. The default of -1 never matches, because m_iOps counts up from 0.
    int m_iFailAt = -1;
    // Counts writes and reads alike, failed ones included.
    int m_iOps = 0;

    // Joins the kind letters in stored order, so two integers written in a row give "ii". The
    // tests use it to pin down the stored form without looking at the values.
    std::string Kinds() const
    {
        std::string k;
        for (const Entry& e : m_aEntries)
            k += e.kind;
        return k;
    }
    // Switches to reading from the first entry. The operation count restarts too, so that
    // m_iFailAt then counts reads; entries, comments and m_iFailAt itself are kept. Called on a
    // fresh tape, it leaves an empty one on which the first read fails.
    void Rewind()
    {
        m_bSaving = false;
        m_uRead = 0;
        m_iOps = 0;
    }

    bool IsSaving() const override { return m_bSaving; }
    bool SerializeRoot(qISerializable*, const char*) override { return false; }
    // Kept apart from the entries: a comment is no operation, does not show in Kinds() and cannot
    // be made to fail. It is appended while reading as well as while saving.
    void Comment(const char* text) override { m_aComments.emplace_back(text); }
    bool SerializeFloat(float& v, const char* label) override { return Value('f', v, label); }
    bool SerializeUInt(u32& v, const char* label) override { return Value('u', v, label); }
    bool SerializeInt(i32& v, const char* label) override { return Value('i', v, label); }
    // The operations that just return false are not part of the stored forms tested here. A type
    // that used one of them and passed the result on would fail its round trip.
    bool SerializeData(void*, u32, const char*) override { return false; }
    bool SerializeWideChars(qCharW*, u32, const char*) override { return false; }
    bool SerializeChars(qChar*, u32, const char*) override { return false; }
    bool SerializeWideString(qCTString<qCharW>&, const char*) override { return false; }
    bool SerializeString(qCTString<qChar>&, const char*) override { return false; }
    bool SerializeUChar(u8&, const char*) override { return false; }
    bool SerializeBool(bool&, const char*) override { return false; }
    bool SerializeUInt64(u64&, const char*) override { return false; }
    bool SerializeInt64(i64&, const char*) override { return false; }
    bool SerializeObject(qISerializable&, const char*) override { return false; }
    bool SerializeReference(qISerializable**, const char*) override { return false; }
    qSClassVersion GetVersion() const override { return {1, 15}; }

private:
    // Shared path of the three value operations. Every failing return comes before v is assigned,
    // so a failed read leaves the caller's variable as it was; the partial-read tests depend on
    // that.
    template <class T>
    bool Value(char kind, T& v, const char* label)
    {
        EXPECT_EQ(label, nullptr); // these values travel unlabelled
        // The count advances even when the operation fails, so exactly one operation is refused.
        // With m_iFailAt = 1 the first succeeds, the second fails and a third would succeed again.
        if (m_iOps++ == m_iFailAt)
            return false;
        if (m_bSaving)
        {
            m_aEntries.push_back({kind, static_cast<double>(v)});
            return true;
        }
        // Reading past the end or asking for another kind fails without using up the entry, so a
        // type that writes an int but reads a float is caught.
        if (m_uRead >= m_aEntries.size() || m_aEntries[m_uRead].kind != kind)
            return false;
        v = static_cast<T>(m_aEntries[m_uRead++].value);
        return true;
    }
};

// Writes the value, checks the stored kinds, then reads into a fresh T through the same Serialize
// method. T needs a default constructor and operator==. A failed ASSERT leaves only this helper,
// so the calling test goes on to its next value.
template <class T>
void ExpectRoundTrip(T value, const char* kinds, const char* comment = nullptr)
{
    CTape tape;
    ASSERT_TRUE(value.Serialize(tape));
    EXPECT_EQ(tape.Kinds(), kinds);
    // Without an expected comment nothing is checked, so a type that does write comments still
    // passes.
    if (comment)
    {
        // This has to come before the read below, which may add its own comments to the same
        // vector.
        EXPECT_EQ(tape.m_aComments, std::vector<std::string>{comment});
    }
    tape.Rewind();
    T read{};
    ASSERT_TRUE(read.Serialize(tape));
    EXPECT_TRUE(read == value) << kinds;
}

// Builds the result from pointer and length, so a wrong length or an embedded zero shows up in the
// comparison.
template <class T>
std::string Text(const T& value)
{
    qCTString<qChar> s;
    value.ToText(s);
    return std::string(s.CStr(), s.GetLength());
}

// ToText is overloaded on the character type of the string; this one selects the wide form.
template <class T>
std::u16string TextW(const T& value)
{
    qCTString<qCharW> s;
    value.ToText(s);
    return std::u16string(s.GetData(), s.GetLength());
}

// For strings that a test has filled itself, as with the intervals, which write through ToString
// and ToStringW instead of ToText.
std::string Str(const qCTString<qChar>& s)
{
    return std::string(s.CStr(), s.GetLength());
}

std::u16string StrW(const qCTString<qCharW>& s)
{
    return std::u16string(s.GetData(), s.GetLength());
}
} // namespace

// Intervals and rectangles compare through their fields here.
static bool operator==(const qCIntInterval& a, const qCIntInterval& b) { return a.m_iMin == b.m_iMin && a.m_iMax == b.m_iMax; }
// ExpectRoundTrip is defined above these operators and finds them by argument-dependent lookup
// when it is instantiated. They must therefore stay at global scope beside their types; in the
// unnamed namespace that lookup would miss them.
static bool operator==(const qCUIntInterval& a, const qCUIntInterval& b) { return a.m_uMin == b.m_uMin && a.m_uMax == b.m_uMax; }
static bool operator==(const qCFloatInterval& a, const qCFloatInterval& b) { return a.m_fMin == b.m_fMin && a.m_fMax == b.m_fMax; }
static bool operator==(const qCColorInterval& a, const qCColorInterval& b) { return a.m_cMin == b.m_cMin && a.m_cMax == b.m_cMax; }
static bool operator==(const qCVec3Interval& a, const qCVec3Interval& b) { return a.m_v3Min == b.m_v3Min && a.m_v3Max == b.m_v3Max; }

TEST(SmallTypesSerialize, RoundTripsInTheirStoredForms)
{
    ExpectRoundTrip(qCInt2(-3, 12), "ii");
    // 4000000000 does not fit an i32, so this value shows that the unsigned vector really travels
    // as unsigned.
    ExpectRoundTrip(qCUInt2(4000000000u, 7), "uu");
    ExpectRoundTrip(qCInt3(1, -2, 3), "iii");
    ExpectRoundTrip(qCFloatRect(0.5f, 1, 2, 3), "ffff", "typeof(qCFloatRect)");
    ExpectRoundTrip(qCIntRect(-1, 2, 3, 4), "iiii", "typeof(qCIntRect)");
    ExpectRoundTrip(qCUIntRect(4000000000u, 2, 3, 0xFFFFFFFFu), "iiii", "typeof(qCUIntRect)");
    ExpectRoundTrip(qCTriBool(qCTriBool::True), "u");
    ExpectRoundTrip(qCTriBool(7), "u"); // kept without a range check
    ExpectRoundTrip(qCSpherical(1, 0.5f, 3), "fff");
    qSVertex v;
    v.m_v3Position = qCVec3(1, 2, 3);
    v.m_cColor.m_fG = 0.25f;
    // Twelve floats: position 3, normal 3, colour 4 and texture coordinate 2.
    ExpectRoundTrip(v, "ffffffffffff");
    ExpectRoundTrip(qCIntInterval(-3, 7), "ii");
    ExpectRoundTrip(qCUIntInterval(1, 0xFFFFFFFFu), "uu");
    ExpectRoundTrip(qCFloatInterval(0.5f, 2), "ff");
    ExpectRoundTrip(qCColorInterval(qCColor(0.1f, 0.2f, 0.3f, 0.4f), qCColor(0.5f, 0.6f, 0.7f, 0.8f)), "ffffffff");
    ExpectRoundTrip(qCVec3Interval(qCVec3(1, 2, 3), qCVec3(4, 5, 6)), "ffffff");
    ExpectRoundTrip(qCBox2(qCVec2(-1, 2), qCVec2(3, 4.5f)), "ffff");
}

TEST(SmallTypesSerialize, StoredOrderAndSigns)
{
    // The unsigned rectangle travels as signed values; the colour interval channel by channel.
    CTape tape;
    // As an i32 the bits 0xFFFFFFFF are -1, which is what the tape must hold first. Reading casts
    // back to the same u32.
    qCUIntRect r(0xFFFFFFFFu, 1, 2, 3);
    ASSERT_TRUE(r.Serialize(tape));
    EXPECT_EQ(tape.m_aEntries[0].value, -1.0);
    CTape colours;
    // The eight channels are numbered 1 to 8 in the expected order, so entry i must hold i + 1 and
    // any swap shows.
    qCColorInterval c(qCColor(1, 2, 3, 4), qCColor(5, 6, 7, 8));
    ASSERT_TRUE(c.Serialize(colours));
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(colours.m_aEntries[i].value, double(i + 1));
    // The 2D box: min x, min y, max x, max y.
    CTape corners;
    qCBox2 box(qCVec2(1, 2), qCVec2(3, 4));
    ASSERT_TRUE(box.Serialize(corners));
    ASSERT_EQ(corners.Kinds(), "ffff");
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(corners.m_aEntries[i].value, double(i + 1));
}

TEST(SmallTypesSerialize, StopsAtTheFirstFailure)
{
    CTape tape;
    qCInt3 written(4, 5, 6);
    ASSERT_TRUE(written.Serialize(tape));
    tape.Rewind();
    // Set after the save, because the write would otherwise fail at its second value too. Rewind
    // has put the count back to 0, so index 1 is the read of y.
    tape.m_iFailAt = 1;
    qCInt3 read(-1, -1, -1);
    EXPECT_FALSE(read.Serialize(tape));
    EXPECT_EQ(read, qCInt3(4, -1, -1)); // x read, y failed, z untouched

    // Rewound without having saved anything, so the very first read fails and the interval must
    // keep its old values.
    CTape empty;
    empty.Rewind();
    qCVec3Interval keep(qCVec3(9, 9, 9), qCVec3(9, 9, 9));
    EXPECT_FALSE(keep.Serialize(empty));
    EXPECT_EQ(keep.m_v3Min, qCVec3(9, 9, 9));

    CTape box;
    qCBox2 corners(qCVec2(1, 2), qCVec2(3, 4));
    ASSERT_TRUE(corners.Serialize(box));
    box.Rewind();
    // The box is stored as min x, min y, max x, max y, so index 2 is max x.
    box.m_iFailAt = 2;
    qCBox2 partly(qCVec2(9, 9), qCVec2(9, 9));
    EXPECT_FALSE(partly.Serialize(box));
    EXPECT_EQ(partly, qCBox2(qCVec2(1, 2), qCVec2(9, 9))); // min read, max x failed, max y untouched
}

TEST(SmallTypesSerialize, GfxExpandRejectsUnknownValues)
{
    struct Case
    {
        i32 stored;
        bool ok;
        u32 expected;
    };
    for (const Case& c : {Case{3, true, 3}, Case{0, true, 0}, Case{5, false, 2}, Case{-1, false, 2}})
    {
        CTape tape;
        i32 v = c.stored;
        // Puts the raw number on the tape as an int, the kind SerializeGfxExpand reads. Another
        // kind would make the read fail before the value itself is judged.
        tape.SerializeInt(v, nullptr);
        tape.Rewind();
        // Differs from every stored value in the table, so a refused read can be recognised by the
        // 2 that remains.
        u32 value = 2;
        EXPECT_EQ(SerializeGfxExpand(tape, value), c.ok) << c.stored;
        EXPECT_EQ(value, c.expected) << c.stored;
    }
    CTape out;
    // The value is a u32 in memory but is stored as a signed int.
    u32 value = 4;
    EXPECT_TRUE(SerializeGfxExpand(out, value));
    EXPECT_EQ(out.Kinds(), "i");
}

TEST(SmallTypesText, IntegerVectorsAndRectangles)
{
    EXPECT_EQ(Text(qCInt2(-3, 12)), "[-3,12]");
    EXPECT_EQ(TextW(qCInt2(-3, 12)), u"[-3,12]");
    EXPECT_EQ(Text(qCUInt2(4000000000u, 1)), "[4000000000,1]");
    EXPECT_EQ(Text(qCInt3(1, -2, 3)), "[1,-2,3]");
    EXPECT_EQ(TextW(qCInt3(1, -2, 3)), u"[1,-2,3]");
    EXPECT_EQ(Text(qCIntRect(1, 2, 3, 4)), "[[1,2]|[3,4]]");
    EXPECT_EQ(Text(qCIntRect(0, 0, 640, 480)), "[[0,0]|[640,480]]");
    EXPECT_EQ(TextW(qCIntRect(1, 2, 3, 4)), u"[[1,2]|[3,4]]");
    EXPECT_EQ(Text(qCUIntRect(0xFFFFFFFFu, 2, 3, 4)), "[[-1,2]|[3,4]]"); // signed, like qCIntRect

    // Text forms append; the vectors also format as brace arguments.
    qCTString<qChar> s;
    FormatText(s, "cell {0} of {1}", qCInt2(1, 2), qCUInt2(3, 4));
    qCInt3(7, 8, 9).ToText(s);
    EXPECT_EQ(Str(s), "cell [1,2] of [3,4][7,8,9]");
}

// States 0 to 2 print as names; any other state prints as its number.
TEST(SmallTypesText, TriBool)
{
    struct Case
    {
        u32 state;
        const char* text;
    };
    for (const Case& c : {Case{0, "[False]"}, Case{1, "[True]"}, Case{2, "[Default]"}, Case{7, "[7]"}})
        EXPECT_EQ(Text(qCTriBool(c.state)), c.text);
    EXPECT_EQ(TextW(qCTriBool(7)), u"[7]");
    EXPECT_EQ(TextW(qCTriBool()), u"[Default]");
}

// The narrow form separates the bounds with a colon, the wide form with a bar. Bounds print as
// they are: a minimum above the maximum, as in [4000000000:1], is not swapped.
TEST(SmallTypesText, Intervals)
{
    qCTString<qChar> s;
    qCIntInterval().ToString(s);
    EXPECT_EQ(Str(s), "[0:0]");
    s.Clear();
    qCIntInterval(-3, 7).ToString(s);
    EXPECT_EQ(Str(s), "[-3:7]");
    s.Clear();
    qCUIntInterval(4000000000u, 1).ToString(s);
    EXPECT_EQ(Str(s), "[4000000000:1]");
    s.Clear();
    qCFloatInterval(0.5f, 2.0f).ToString(s);
    EXPECT_EQ(Str(s), "[0.5:2]");

    qCTString<qCharW> w;
    qCIntInterval(-3, 7).ToStringW(w);
    EXPECT_EQ(StrW(w), u"[-3|7]");
    w.Clear();
    qCUIntInterval(5, 6).ToStringW(w);
    EXPECT_EQ(StrW(w), u"[5|6]");
    w.Clear();
    qCFloatInterval(0.5f, 2.0f).ToStringW(w);
    EXPECT_EQ(StrW(w), u"[0.5|2]");
    w.Clear();
    const f32 lo = -1.25f, hi = 1e-7f;
    qCFloatInterval::ToStringW(w, lo, hi);
    EXPECT_EQ(StrW(w), u"[-1.25|1e-07]");
}

TEST(SmallTypesText, EaseNamesAreLiterals)
{
    const qCTStringRef<qChar> name = qSEase::GetName(qSEase::InOutBounce);
    EXPECT_EQ(std::string(name.GetData(), name.GetLength()), "InOutBounce");
    // The length word carries flag bits beside the length. Comparing against the whole mask
    // requires all of them to be set, not just one.
    EXPECT_EQ(name.GetLengthWord() & qCTStringRef<qChar>::kFlags, qCTStringRef<qChar>::kFlags);
    // A number without a name gives an empty string.
    EXPECT_EQ(qSEase::GetName(31).GetLength(), 0u);
}
