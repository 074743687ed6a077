/*
 * Exercises the owning string and the pointer-and-length reference beneath it, in narrow and
 * 16-bit wide form. Its checks rest on three observable values: the data address, the capacity,
 * and a length word that carries two flag bits beside the length. A shared text is borrowed
 * without a buffer and has capacity 0; the first write moves it into an owned buffer of at least
 * 15 characters. Helpers at the top build owned and borrowed strings and turn results into library
 * strings for comparison. The tests then go from ownership and growth through appending,
 * formatting, editing and conversion to searches and views.
 */
#include "kernel/text/String.h"
#include "kernel/containers/Vector.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace
{
using Str = qCTString<>;
using WStr = qCTString<qCharW>;
using Ref = qCTStringRef<>;

// Both flags live in the same word as the length, so one comparison such as GetLengthWord() ==
// (kShared | 3u) checks the length and both flags at once.
constexpr u32 kShared = Ref::kShared;
constexpr u32 kView = Ref::kView;

// Masks the length away, so that two references of different lengths can be compared by their
// flags alone.
u32 Flags(const Ref& r)
{
    return r.GetLengthWord() & (kShared | kView);
}

// Builds from pointer and length instead of relying on a terminator: a view may end in the middle
// of a longer text, and a text may contain a zero.
std::string Text(const Ref& r)
{
    return std::string(r.GetData(), r.GetLength());
}

// An owned string of the given text (never sharing a literal).
Str Owned(const char* text)
{
    // The plain pointer constructor copies the characters, whereas a _qs literal would be shared
    // and leave the capacity at 0.
    Str s(text);
    return s;
}

// A string borrowing text owned elsewhere: its reference set straight, no flag, no buffer.
Str BorrowOf(const char* text, u32 length)
{
    // The string must start without a buffer: the assignment below goes through the base class and
    // replaces the reference alone, so a buffer held here would lose its pointer. With length 0
    // the default empty string is returned as it is.
    Str s;
    if (length)
        static_cast<Ref&>(s) = Ref(text, length, 0);
    return s;
}

// Neither flagged as shared nor owning a buffer. Capacity 0 alone would not tell, since a shared
// literal and the empty string have it too.
bool IsBorrowed(const Str& s)
{
    return !s.IsEmpty() && !s.IsShared() && s.GetCapacity() == 0;
}

// The comparison handed to RemoveAll. Setting bit 0x20 folds letter case, so 'X' (0x58) and 'x'
// (0x78) compare equal. It reads n characters from both sides, so the caller must have n
// characters left in the text.
bool CompareNoCaseAscii(const char* text, const char* pattern, u32 n)
{
    for (u32 i = 0; i < n; ++i)
        if ((text[i] | 0x20) != (pattern[i] | 0x20))
            return false;
    return true;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Sharing, ownership and growth

TEST(String, LiteralIsSharedUntilWritten)
{
    // One named constant gives the test a single address to compare the string's data with, before
    // and after the write.
    static constexpr Ref abc = "abc"_qs;
    Str s;
    s.Assign(abc);
    EXPECT_EQ(s.GetData(), abc.GetData());
    EXPECT_EQ(s.GetCapacity(), 0u);
    EXPECT_EQ(s.GetLengthWord(), kShared | 3u);

    // The first write has to leave the literal: four characters go into a new buffer of the
    // smallest capacity, 15, and the shared flag is dropped.
    s.AppendChar('d');
    EXPECT_NE(s.GetData(), abc.GetData());
    EXPECT_EQ(s.GetCapacity(), 15u);
    EXPECT_FALSE(s.IsShared());
    EXPECT_EQ(Text(s), "abcd");
    EXPECT_EQ(Text(abc), "abc");
    EXPECT_EQ(s.GetData()[4], '\0');
}

TEST(String, PlainPointersAreCopiedNeverShared)
{
    // A plain pointer says nothing about how long its text lives, so the three characters are
    // copied into a buffer of the minimum capacity.
    const char buffer[] = "abc";
    const Str s(buffer);
    EXPECT_NE(s.GetData(), buffer);
    EXPECT_EQ(s.GetCapacity(), 15u);

    // An empty text needs no buffer: the string points at the static empty text and carries the
    // shared flag without the view flag.
    const Str empty("");
    EXPECT_EQ(empty.GetData(), Ref::s_aEmpty);
    EXPECT_EQ(empty.GetLengthWord(), kShared);
}

TEST(String, CopySharesLiteralsAndCopiesOwnedText)
{
    Str literal;
    literal.Assign("twenty characters!!!"_qs);
    const Str sharedCopy(literal);
    EXPECT_EQ(sharedCopy.GetData(), literal.GetData());
    EXPECT_EQ(sharedCopy.GetCapacity(), 0u);

    // An owned source gives an independent copy whose capacity is the length, 20, and not a
    // doubled value.
    const Str owned = Owned("twenty characters!!!");
    const Str ownedCopy(owned);
    EXPECT_NE(ownedCopy.GetData(), owned.GetData());
    EXPECT_EQ(ownedCopy.GetCapacity(), 20u);
    EXPECT_EQ(ownedCopy, owned);

    Str emptyOwned = Owned("x");
    // Formatting no text leaves length 0 but keeps the 15-character buffer. Copying such a string
    // must go by the length and allocate nothing.
    emptyOwned.Printf("%s", "");
    const Str fromEmpty(emptyOwned);
    EXPECT_EQ(fromEmpty.GetData(), Ref::s_aEmpty);
    EXPECT_EQ(fromEmpty.GetCapacity(), 0u);
}

TEST(String, ABorrowedTextIsCopiedOnTheWayOutAndBeforeAnyChange)
{
    // A string over text it does not own (as a localised text's table lends its texts): neither
    // shared nor owning. The lender's buffer is on the heap: a string that freed or wrote it would
    // show under ASan or in the bytes compared at the end.
    std::vector<char> lender = {'s', 'e', 'n', 't', 'e', 'n', 'c', 'e', 0, 'x', 0};
    // Eight characters are lent; the terminator at index 8 and the 'x' at index 9 lie beyond the
    // borrowed length and show a write that runs past it.
    Str borrowed = BorrowOf(lender.data(), 8);
    EXPECT_EQ(borrowed.GetData(), lender.data());
    EXPECT_TRUE(IsBorrowed(borrowed));
    EXPECT_EQ(Text(borrowed), "sentence");

    const Str copy(borrowed);
    // Two targets for the same assignment: one already owns a buffer larger than the text, the
    // other has none. Both must end with their own copy.
    Str assigned = Owned("a longer text than sixteen");
    assigned = borrowed;
    Str assignedEmpty;
    assignedEmpty = borrowed;
    Str fromRef(static_cast<const Ref&>(borrowed));
    for (const Str* s : std::initializer_list<const Str*>{&copy, &assigned, &assignedEmpty, &fromRef})
    {
        EXPECT_NE(s->GetData(), lender.data());
        EXPECT_FALSE(IsBorrowed(*s));
        EXPECT_EQ(Text(*s), "sentence");
    }

    // Every change copies first: the lender's bytes stay as they were.
    const auto change = [&lender](void (*edit)(Str&), const char* expected) {
        // Each edit gets a fresh borrowing, since a string that an earlier edit had already copied
        // would no longer test the copy.
        Str s = BorrowOf(lender.data(), 8);
        edit(s);
        EXPECT_NE(s.GetData(), lender.data()) << expected;
        EXPECT_EQ(Text(s), expected);
    };
    change([](Str& s) { s.AppendChar('!'); }, "sentence!");
    change([](Str& s) { s.Append("s"_qs); }, "sentences");
    change([](Str& s) { s.SetCharAt(0, 'S'); }, "Sentence");
    change([](Str& s) { s.ReplaceChar('e', 'a'); }, "santanca");
    // Even shortening needs the copy: the terminator for "sent" would otherwise be written over
    // index 4 of the lender's bytes.
    change([](Str& s) { s.TruncateTo(4); }, "sent");
    change([](Str& s) { s.RemoveRange(0, 1); }, "entence");
    change([](Str& s) { s.Printf("%d", 7); }, "7");
    EXPECT_EQ(std::string(lender.data()), "sentence");
    EXPECT_EQ(lender[9], 'x');

    // A move hands the borrowing on; neither string frees the lender's text.
    Str moved(std::move(borrowed));
    EXPECT_EQ(moved.GetData(), lender.data());
    EXPECT_TRUE(IsBorrowed(moved));
    EXPECT_TRUE(borrowed.IsEmpty());
}

TEST(String, GrowthDoublesOrTakesTheNeed)
{
    struct Case
    {
        // Growth takes the larger of twice the old capacity and the length needed, and a first
        // buffer holds at least 15. So 1 then 16 goes from 15 to 30, 1 then 40 takes 40 because 30
        // is too small, and 16 then 33 takes 33 because 32 is.
        u32 first, then, capacity;
    } cases[] = {{1, 15, 15}, {1, 16, 30}, {1, 40, 40}, {16, 31, 32}, {16, 33, 33}, {20, 21, 40}};
    for (const Case& c : cases)
    {
        Str s;
        s.Resize(c.first);
        s.Resize(c.then);
        EXPECT_EQ(s.GetCapacity(), c.capacity) << c.first << " then " << c.then;
        EXPECT_EQ(s.GetLength(), c.then);
        // The buffer has room for a terminator beyond its capacity: in the case 1 then 15 the zero
        // sits at index 15, the capacity itself.
        EXPECT_EQ(s.GetData()[c.then], '\0');
    }
}

TEST(String, CuttingToZeroReleasesTheBuffer)
{
    // All three parts matter: the static address, the shared flag with length 0, and capacity 0. A
    // string of length 0 can still own a buffer, as Printf leaves it, and would fail here.
    const auto isEmptyString = [](const Str& s) {
        return s.GetData() == Ref::s_aEmpty && s.GetLengthWord() == kShared && s.GetCapacity() == 0;
    };
    Str a = Owned("abc");
    a.Resize(0);
    EXPECT_TRUE(isEmptyString(a));

    Str b = Owned("abc");
    // Nothing can be written into zero characters, so the result is null and not a pointer to the
    // shared empty text, which must not be written.
    EXPECT_EQ(b.PrepareBuffer(0), nullptr);
    EXPECT_TRUE(isEmptyString(b));

    Str c = Owned("abc");
    c.TruncateBy(3);
    EXPECT_TRUE(isEmptyString(c));

    Str d = Owned("abc");
    d.RemoveRange(0, 3);
    EXPECT_TRUE(isEmptyString(d));

    Str e = Owned("x");
    e.RemoveFirst();
    EXPECT_TRUE(isEmptyString(e));

    Str f = Owned("abc");
    f.Clear();
    EXPECT_TRUE(isEmptyString(f));
}

TEST(String, PrepareBufferThenSetLength)
{
    Str s;
    // Three steps in order: ask for room, write up to that many characters, then set the length.
    // The memcpy brings no zero, yet the text is terminated after SetLength.
    char* buffer = s.PrepareBuffer(5);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(s.GetCapacity(), 15u);
    std::memcpy(buffer, "hello", 5);
    s.SetLength(5);
    EXPECT_EQ(Text(s), "hello");
    EXPECT_EQ(s.GetData()[5], '\0');
    // A length beyond the capacity is cut to it rather than written past the buffer.
    s.SetLength(100);
    EXPECT_EQ(s.GetLength(), 15u);
}

TEST(String, UnshareGivesALiteralItsOwnBuffer)
{
    Str s("abc"_qs);
    // Returns a writable pointer into the string's new buffer, so the write to data[0] below
    // changes this string and leaves the literal's characters alone.
    char* data = s.Unshare();
    EXPECT_NE(data, "abc"_qs.GetData());
    EXPECT_EQ(s.GetCapacity(), 15u);
    EXPECT_FALSE(s.IsShared());
    data[0] = 'x';
    EXPECT_EQ(Text(s), "xbc");
    EXPECT_EQ(Text("abc"_qs), "abc");
}

TEST(String, MoveAndSwapTransferBuffers)
{
    Str a = Owned("first");
    const char* data = a.GetData();
    // The move takes over the pointer and leaves the source empty with capacity 0, so that one
    // string alone frees the buffer.
    Str b(static_cast<Str&&>(a));
    EXPECT_EQ(b.GetData(), data);
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(a.GetCapacity(), 0u);

    Str c("lit"_qs);
    // Address, length word and capacity have to travel together: c receives the 15-character
    // buffer and b the literal with capacity 0. A capacity left behind would make b treat the
    // literal as its own buffer.
    c.Swap(b);
    EXPECT_EQ(c.GetData(), data);
    EXPECT_EQ(c.GetCapacity(), 15u);
    EXPECT_EQ(Text(b), "lit");
    EXPECT_EQ(b.GetCapacity(), 0u);
}

TEST(String, VectorOfStringsMovesBuffersAsBytes)
{
    qCTVector<Str> strings;
    // The texts fall on both sides of the smallest capacity: numbers 0 to 9 give 15 characters,
    // the others 16.
    for (int i = 0; i < 40; ++i)
        strings.Append(Str::FromFormat("string number %d", i));
    // Removing the first element shifts the remaining 39 down by one, so index 0 holds number 1
    // and index 38 number 39. Both ends are read to show that each string kept its own text.
    strings.RemoveAt(0);
    ASSERT_EQ(strings.GetCount(), 39u);
    EXPECT_EQ(Text(strings[0]), "string number 1");
    EXPECT_EQ(Text(strings[38]), "string number 39");
}

// Released buffers of the two commonest sizes are kept per thread for the next strings: a buffer
// must only ever come back at its own size (the sanitizer reports a write past a smaller block),
// and the text of every live string stays its own.
TEST(String, ReleasedSmallBuffersComeBackAtTheirOwnSize)
{
    std::vector<Str> narrow;
    std::vector<WStr> wide;
    std::vector<std::string> expected;
    // The fixed start value makes the sequence of releases the same on each run, so a failure can
    // be repeated.
    u32 seed = 3;
    for (int round = 0; round < 6; ++round)
    {
        for (u32 length = 1; length <= 40; ++length)
        {
            std::string text;
            // The first letter moves with length and round, so strings of neighbouring lengths
            // differ. In round 0, length 1 gives "h" and length 2 gives "op"; a buffer given to
            // two strings would show up as wrong letters.
            for (u32 i = 0; i < length; ++i)
                text += char('a' + (length * 7 + i + u32(round)) % 26);
            Str s(text.c_str(), length);
            // Grown one character at a time too: 15 -> 30 -> 60.
            Str grown;
            for (char c : text)
                grown.AppendChar(c);
            EXPECT_EQ(Text(grown), text);
            // The exact-length string moves into the list and stays alive, while the grown one is
            // destroyed at the end of this pass and releases its buffer for later strings.
            narrow.push_back(std::move(s));
            const std::u16string wideText(text.begin(), text.end());
            wide.push_back(WStr(wideText.c_str(), length));
            expected.push_back(text);
        }
        // Release a pseudo-random third, then check the rest.
        for (size_t i = narrow.size(); i-- > 0;)
        {
            // The multiplication wraps modulo 2^32 by the rules of unsigned arithmetic, which the
            // sequence relies on.
            seed = seed * 1664525u + 1013904223u;
            // True when the top two of the 32 bits are zero, which is one value in four.
            if (seed >> 30 == 0)
            {
                // The index runs downwards, so erasing here shifts entries that were already
                // visited. The three lists are cut at the same place because the checks below pair
                // them by index.
                narrow.erase(narrow.begin() + long(i));
                wide.erase(wide.begin() + long(i));
                expected.erase(expected.begin() + long(i));
            }
        }
        for (size_t i = 0; i < narrow.size(); ++i)
        {
            ASSERT_EQ(Text(narrow[i]), expected[i]);
            ASSERT_EQ(wide[i].GetLength(), expected[i].size());
            for (u32 k = 0; k < wide[i].GetLength(); ++k)
                ASSERT_EQ(wide[i][k], qCharW(expected[i][k]));
        }
    }
}

// Copies of texts of 16 to 30 characters keep their length as capacity, but their buffers are
// kept with the 30-character ones: a buffer handed on must hold 30 characters (the sanitizer
// reports a write past a smaller block), and one taken from the kept ones must still grow far,
// through a reallocation, with its text.
TEST(String, CopiesOfShortTextsShareTheKeptBuffersOfTheirClass)
{
    for (u32 length = 16; length <= 30; ++length)
    {
        // One repeated letter per length, for example 'q' for 16 and 'a' for 26, so a copy holding
        // text from another length is recognised.
        const std::string text(length, char('a' + length % 26));
        const Str source(text.c_str(), length);
        {
            // The inner scope ends the copy's life before the growing string below asks for a
            // buffer, which makes the released one available to it.
            const Str copy(source);
            EXPECT_EQ(copy.GetCapacity(), length);
            EXPECT_EQ(Text(copy), text);
        }
        // 15 characters, then grown to 30: the copy's released buffer.
        Str grown;
        std::string expected;
        for (u32 i = 0; i < 30; ++i)
        {
            expected += char('A' + i % 26);
            grown.AppendChar(expected.back());
        }
        ASSERT_EQ(Text(grown), expected);
        EXPECT_EQ(grown.GetCapacity(), 30u);
        // 5030 characters are far beyond twice the capacity of 30, so the append has to take a new
        // size and carry the first 30 characters along.
        const std::string tail(5000, 'z');
        grown.Append(Ref(tail.c_str(), u32(tail.size())));
        ASSERT_EQ(Text(grown), expected + tail);
        // And the other way: a released 30-character buffer serves a copy of a shorter text.
        grown.Clear();
        Str fill;
        for (u32 i = 0; i < 30; ++i)
            fill.AppendChar('f');
        // Releases the 30-character buffer just before the copy below asks for one of its own
        // class.
        fill.Clear();
        const Str again(source);
        EXPECT_EQ(Text(again), text);
    }
}

// Strings made on one thread and released on another, and a thread-local string released while
// its thread ends, after that thread's kept buffers are gone: no leak, no reuse of freed memory.
TEST(String, BuffersCrossThreadsAndOutliveTheirThreadsKeptBlocks)
{
    std::vector<Str> made;
    std::thread worker([&made] {
        thread_local Str early; // constructed before the thread keeps any buffer: destroyed after
        // 27 characters, within the 16 to 30 range whose buffers are kept, so the release at the
        // end of the thread concerns a buffer of a kept size.
        early = Owned("released as the thread ends");
        for (int i = 0; i < 50; ++i)
        {
            Str s = Str::FromFormat("made on the worker %d", i);
            // Every fifth string leaves the thread with its buffer, ten in all; the other forty
            // are released on the worker. Index 3 of the list is therefore number 15.
            if (i % 5 == 0)
                made.push_back(std::move(s));
        }
    });
    // The list has no lock. Joining first ends the worker's writes before this thread reads and
    // clears it.
    worker.join();
    ASSERT_EQ(made.size(), 10u);
    EXPECT_EQ(Text(made[3]), "made on the worker 15");
    made.clear(); // released here, kept by this thread
    Str again = Str::FromFormat("made on the worker %d", 99);
    EXPECT_EQ(Text(again), "made on the worker 99");
}

TEST(String, EmptyGlobalString)
{
    // The global empty strings point at the static empty text of their character type, so index 0
    // can be read and is the terminator.
    EXPECT_TRUE(qEmptyString<>.IsEmpty());
    EXPECT_EQ(qEmptyString<>.GetData(), Ref::s_aEmpty);
    EXPECT_EQ(qEmptyString<qCharW>.GetData()[0], u'\0');
}

// ---------------------------------------------------------------------------------------------
// Appending and concatenation

TEST(String, AppendToEmptyKeepsALiteralShared)
{
    Str s;
    // An append to a string without text behaves as an assignment, so the literal is shared and
    // not copied. The second append has to join two texts and therefore allocates.
    s.Append("lit"_qs);
    EXPECT_EQ(s.GetData(), "lit"_qs.GetData());
    s.Append("eral"_qs);
    EXPECT_EQ(Text(s), "literal");
    EXPECT_EQ(s.GetCapacity(), 15u);

    Str v;
    // Each call returns the string itself, which allows the chain. A plain C string is copied even
    // into an empty target, so the shared flag stays clear.
    v.AppendCStr("abc").AppendCStr("def");
    EXPECT_EQ(Text(v), "abcdef");
    EXPECT_FALSE(v.IsShared());
}

TEST(String, AppendingItselfSurvivesReallocation)
{
    // Sixteen characters fill the capacity of 16 completely, so appending the string to itself
    // must reallocate. The source is the old buffer and has to be read before that buffer is given
    // up.
    Str s = Owned("0123456789abcdef");
    const u32 capacity = s.GetCapacity();
    s.Append(s);
    EXPECT_EQ(Text(s), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(s.GetCapacity(), 2 * capacity);
    // The same hazard with a view: the last four of 32 characters are appended while the capacity
    // of 32 is full, so the buffer under the view is replaced during the append.
    s.Append(s.Mid(28));
    EXPECT_EQ(Text(s), "0123456789abcdef0123456789abcdefcdef");
}

TEST(String, AppendToAnOwnedEmptyBufferIsAnAssign)
{
    // The buffer is owned and has room, yet a literal appended to no text is shared.
    Str s = Owned("abc");
    s.Printf("%s", "");
    ASSERT_EQ(s.GetCapacity(), 15u);
    s.Append("lit"_qs);
    EXPECT_EQ(s.GetData(), "lit"_qs.GetData());
    EXPECT_EQ(s.GetCapacity(), 0u);

    Str t = Owned("abc");
    t.Printf("%s", "");
    const char* buffer = t.GetData();
    t.Append(Ref("xyz"));
    EXPECT_EQ(t.GetData(), buffer); // a view is copied into the buffer it has
    EXPECT_EQ(Text(t), "xyz");
}

TEST(String, AssignFromAPartOfItself)
{
    Str s = Owned("abcdefgh");
    const char* buffer = s.GetData();
    // Source and target overlap within one buffer: six characters move two places to the front.
    // The capacity suffices, so the address stays the same.
    s.Assign(s.Mid(2));
    EXPECT_EQ(Text(s), "cdefgh");
    EXPECT_EQ(s.GetData(), buffer);
    EXPECT_EQ(s.GetCapacity(), 15u);
    // Takes "de" out of "cdefgh". The terminator belongs at index 2, where 'e' stood, so it may be
    // written only after the characters have moved.
    s.Assign(Ref(s.GetData() + 1, 2));
    EXPECT_EQ(Text(s), "de");
    EXPECT_EQ(s.GetData()[2], '\0');
}

TEST(String, LongGrowthKeepsTextAndDoubling)
{
    // Small buffers and large ones grow by different heap calls; the rule and the text must
    // not notice. Each step appends itself (the source lies in the buffer being replaced).
    Str s = Owned("0123456789");
    WStr w;
    w.AssignNarrow(s);
    std::string expected = "0123456789";
    u32 capacity = 15;
    for (int step = 0; step < 12; ++step)
    {
        s.Append(s);
        w.Append(w);
        expected += expected;
        const u32 length = u32(expected.size());
        // The growth rule, recomputed independently of the string. Length 20 exceeds 15 and gives
        // 30, length 40 gives 60, and so on; after twelve steps the length is 40960 and the
        // capacity 61440.
        capacity = length > capacity ? (2 * capacity > length ? 2 * capacity : length) : capacity;
        ASSERT_EQ(s.GetCapacity(), capacity) << "step " << step;
        ASSERT_EQ(w.GetCapacity(), capacity) << "step " << step;
        ASSERT_EQ(Text(s), expected);
        ASSERT_EQ(s.GetData()[length], '\0');
        ASSERT_EQ(w.GetLength(), length);
        ASSERT_EQ(w.GetData()[length - 1], u'9');
        ASSERT_EQ(w.GetData()[length], u'\0');
    }
    for (int i = 0; i < 25000; ++i)
        s.AppendChar(char('a' + i % 26));
    EXPECT_EQ(s.GetLength(), 40960u + 25000u);
    // 65960 characters exceed 61440 and cause exactly one more doubling, to 122880. The reads
    // below check both sides of the seam between the old text and the appended letters.
    EXPECT_EQ(s.GetCapacity(), 2 * capacity);
    EXPECT_EQ(s.GetData()[40959], '9');
    EXPECT_EQ(s.GetData()[40960], 'a');
    EXPECT_EQ(s.GetData()[40960 + 24999], char('a' + 24999 % 26));
    EXPECT_EQ(s.GetData()[40960 + 25000], '\0');
}

TEST(String, AppendSubClampsToTheSource)
{
    Str s;
    // A count of 0 adds nothing and allocates nothing, so the string still points at the static
    // empty text.
    s.AppendSub("abcdef"_qs, 2, 0);
    EXPECT_EQ(s.GetData(), Ref::s_aEmpty);
    s.AppendSub("abcdef"_qs, 2, 3);
    EXPECT_EQ(Text(s), "cde");
    EXPECT_FALSE(s.IsShared()); // a part of a literal is not zero-terminated: copied
    // The count is cut to what the source has left, giving "ef". A start beyond the source, as in
    // the next call, adds nothing.
    s.AppendSub("abcdef"_qs, 4, 100);
    s.AppendSub("abcdef"_qs, 100, 2);
    EXPECT_EQ(Text(s), "cdeef");
}

TEST(String, Concatenation)
{
    const Ref empty;
    const Ref* none[] = {&empty, &empty, &empty};
    Str s = Owned("old");
    // With no text in any part the old buffer is released, as by a cut to zero.
    s.AssignConcat(none, 3);
    EXPECT_EQ(s.GetData(), Ref::s_aEmpty);

    const Ref ab = "ab"_qs, cd = "cd"_qs, ef = "ef"_qs;
    const Ref* parts[] = {&ab, &cd, &ef};
    s.AssignConcat(parts, 3);
    EXPECT_EQ(Text(s), "abcdef");
    EXPECT_EQ(s.GetCapacity(), 15u);

    // The middle reference still points into the target's own buffer. The eight characters of the
    // result would fit there, so writing 'x' at index 0 straight away would destroy the 'a' that
    // is yet to be copied.
    const Ref refs[] = {"x"_qs, s, "y"_qs};
    s.AssignConcatRefs(refs, 3);
    EXPECT_EQ(Text(s), "xabcdefy");

    // Both parts are views of the target, and the result of 8 + 7 characters fills its capacity of
    // 15 exactly.
    s.AssignConcat2(s, s.Mid(1));
    EXPECT_EQ(Text(s), "xabcdefyabcdefy");
    // When only one part has text the result is a plain assignment, so the literal is shared.
    s.AssignConcat2(Ref(), "z"_qs);
    EXPECT_EQ(s.GetData(), "z"_qs.GetData());

    const Str sum = "left-"_qs + Owned("right");
    EXPECT_EQ(Text(sum), "left-right");
}

TEST(String, Join)
{
    qCTVector<Str> strings;
    Str s = Owned("x");
    s.Join(',', strings);
    EXPECT_EQ(s.GetData(), Ref::s_aEmpty);

    strings.Append(Str("a"_qs));
    // A single element needs no separator and is simply assigned, which keeps its literal shared.
    s.Join(',', strings);
    EXPECT_EQ(s.GetData(), "a"_qs.GetData());

    strings.Append(Owned("b"));
    strings.Append(Owned("c"));
    s.Join(',', strings);
    EXPECT_EQ(Text(s), "a,b,c");

    // The target is one of the elements being joined: its "b" must be read before the result
    // replaces it.
    strings[1].Join('-', strings);
    EXPECT_EQ(Text(strings[1]), "a-b-c");
}

TEST(String, Split)
{
    struct Case
    {
        // Each separator ends a part, so n separators give n + 1 parts, and empty ones are dropped
        // unless asked for. The empty text is one empty part when they are kept and no part at all
        // otherwise.
        const char* text;
        bool keepEmpty;
        std::vector<std::string> parts;
    } cases[] = {
        {"a,,b", false, {"a", "b"}},   {"a,,b", true, {"a", "", "b"}}, {"a,", true, {"a", ""}},
        {"a,", false, {"a"}},          {",", true, {"", ""}},          {"", true, {""}},
        {"", false, {}},               {"abc", false, {"abc"}},
    };
    for (const Case& c : cases)
    {
        qCTVector<Str> parts;
        // An entry left from before: the result must replace the contents of the list and not be
        // added to them.
        parts.Append(Owned("stale"));
        // The string being split is a temporary, gone at the end of this statement, so the parts
        // compared below have to hold their own characters.
        Owned(c.text).Split(',', parts, c.keepEmpty);
        std::vector<std::string> got;
        for (const Str& p : parts)
            got.push_back(Text(p));
        EXPECT_EQ(got, c.parts) << '"' << c.text << "\" keep " << c.keepEmpty;
    }

    qCTVector<Str> parts;
    parts.Append(Owned("x;y"));
    // The text to split is itself an element of the output list, so it has to survive the list
    // being emptied and refilled.
    parts[0].Split(';', parts, false);
    ASSERT_EQ(parts.GetCount(), 2u);
    EXPECT_EQ(Text(parts[1]), "y");
}

TEST(String, HexDigits)
{
    Str s;
    // The digits are lower case and padded with zeros to the full width of the type, here eight.
    // The calls below add 2, 4 and 16 more, for 30 in all.
    AppendHex32(255, s);
    EXPECT_EQ(Text(s), "000000ff");
    EXPECT_FALSE(s.IsShared());
    EXPECT_EQ(s.GetCapacity(), 15u);
    AppendHex8(0xAB, s);
    AppendHex16(0x0F0E, s);
    AppendHex64(0x0123456789ABCDEFull, s);
    EXPECT_EQ(Text(s), "000000ffab0f0e0123456789abcdef");

    WStr w;
    AppendHex16(0xBEEF, w);
    EXPECT_EQ(w, u"beef");
}

TEST(String, LetterHex)
{
    Str s;
    // Each byte becomes two letters counted from 'a', the low half first: 'A' is 0x41, so 1 gives
    // 'b' and 4 gives 'e'.
    s.AppendLetterHex("A"_qs);
    EXPECT_EQ(Text(s), "be");

    // Bytes with the top bit set check that the halves are taken from an unsigned value: 0xFF
    // gives "pp" and 0x80 gives "ai". The closing zero ends the reference and is not encoded.
    const char bytes[] = {char(0xFF), char(0x01), char(0x80), 0};
    Str letters;
    letters.AppendLetterHex(Ref(bytes));
    EXPECT_EQ(Text(letters), "ppbaai");
    Str back;
    back.AppendFromLetterHex(letters);
    EXPECT_EQ(Text(back), std::string(bytes, 3));

    // Stops at the first zero.
    Str cut;
    // The explicit length of 3 carries the zero into the reference, so it is the encoder that
    // stops there and not the constructor.
    cut.AppendLetterHex(Ref("A\0B", 3));
    EXPECT_EQ(Text(cut), "be");
}

// ---------------------------------------------------------------------------------------------
// printf-style formatting

TEST(String, PrintfCapacities)
{
    Str s;
    EXPECT_EQ(s.Printf("%d", 12345), 5u);
    EXPECT_EQ(Text(s), "12345");
    EXPECT_EQ(s.GetCapacity(), 15u);

    // Owned, capacity 15, length 5: room for 10 characters and the terminator. A text that fills
    // the room exactly does not fit and doubles the buffer once.
    struct Case
    {
        int width;
        // Formatting doubles until the text fits and does not take the exact need, as a plain
        // append would. Width 100 makes 105 characters, so 15 becomes 30, 60 and then 120; width
        // 10 makes 15 characters and stays.
        u32 capacity;
    } cases[] = {{10, 15}, {11, 30}, {25, 30}, {26, 60}, {100, 120}};
    for (const Case& c : cases)
    {
        Str t;
        t.Printf("%s", "abcde");
        ASSERT_EQ(t.GetCapacity(), 15u);
        const u32 length = t.AppendFormat("%*d", c.width, 7);
        EXPECT_EQ(length, 5u + c.width);
        EXPECT_EQ(t.GetCapacity(), c.capacity) << "width " << c.width;
        EXPECT_EQ(t.GetLength(), 5u + c.width);
        EXPECT_EQ(t.GetData()[t.GetLength() - 1], '7');
        EXPECT_EQ(t.GetData()[t.GetLength()], '\0');
        EXPECT_EQ(Text(t).substr(0, 5), "abcde");

        WStr w;
        // The format is wide, but %s still takes a narrow argument.
        w.Printf(u"%s", "abcde");
        w.AppendFormat(u"%*d", c.width, 7);
        EXPECT_EQ(w.GetCapacity(), c.capacity) << "wide width " << c.width;
        EXPECT_EQ(w.GetLength(), 5u + c.width);
    }
}

TEST(String, TypedAppendsPrintFloatsAsGAndIntegersUnsigned)
{
    Str s("v=");
    s.AppendFloat(0.5f);
    s.AppendChar(' ');
    // Prints like %g, with six significant digits, so the float nearest to 1e20 appears as 1e+20
    // and not with all its digits.
    s.AppendFloat(1e20f);
    s.AppendChar(' ');
    s.AppendU32(0xFFFFFFFFu);
    s.AppendChar(' ');
    // With the top bit set the value would print as negative if it were taken as signed.
    s.AppendU32(0x80000000u);
    s.AppendChar(' ');
    s.AppendU32(42u);
    EXPECT_EQ(Text(s), "v=0.5 1e+20 4294967295 2147483648 42");
}

TEST(String, PrintfFromSharedText)
{
    // A shared string is unshared at max(2 x length, 15), then doubled until the text fits.
    Str s("0123456789"_qs);
    s.AppendFormat("%s", "0123456789abcdefghij");
    EXPECT_EQ(s.GetCapacity(), 40u);
    EXPECT_EQ(Text(s), "01234567890123456789abcdefghij");

    Str big;
    // An empty string starts at 15 and doubles five times, 30, 60, 120, 240 and 480, until 300
    // characters fit.
    big.Printf("%300d", 1);
    EXPECT_EQ(big.GetLength(), 300u);
    EXPECT_EQ(big.GetCapacity(), 480u);
    EXPECT_EQ(big.GetData()[299], '1');

    const Str made = Str::FromFormat("%s=%u", "x", 42u);
    EXPECT_EQ(Text(made), "x=42");
}

TEST(String, PrintfWithoutTextKeepsAnOwnedBuffer)
{
    Str s = Owned("abc");
    // Unlike a cut to zero, formatting an empty text keeps the buffer: the string has length 0 and
    // is not shared, but its capacity stays 15.
    EXPECT_EQ(s.Printf("%s", ""), 0u);
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(s.GetCapacity(), 15u);
    EXPECT_FALSE(s.IsShared());
    EXPECT_EQ(s.GetData()[0], '\0');
}

TEST(String, WidePrintfWidensNarrowFormatting)
{
    WStr w;
    w.Printf(u"%d:%s:%.1f", -3, "ab", 2.5);
    EXPECT_EQ(w, u"-3:ab:2.5");
    const WStr made = WStr::FromFormat(u"[%02x]", 10);
    EXPECT_EQ(made, u"[0a]");
}

// ---------------------------------------------------------------------------------------------
// Removing, replacing, case

TEST(String, ReplaceAll)
{
    struct Case
    {
        // Matches are taken from left to right without overlap, so "aaa" with "aa" replaced gives
        // "b" and a remaining 'a'. Inserted text is not searched again: replacing "a" by "aa" in
        // "ab" ends after one match.
        const char *text, *what, *with, *result;
        u32 count;
    } cases[] = {
        {"a.b.c", ".", "::", "a::b::c", 2}, {"", ".", "x", "", 0},       {"aaa", "aa", "b", "ba", 1},
        {"ab", "a", "aa", "aab", 1},        {"xyz", "q", "w", "xyz", 0}, {"..", ".", "", "", 2},
        {"abcabc", "abc", "x", "xx", 2},    {"tail.", ".", "!", "tail!", 1},
    };
    for (const Case& c : cases)
    {
        Str s = Owned(c.text);
        EXPECT_EQ(s.ReplaceAll(Ref(c.what), Ref(c.with)), c.count) << c.text;
        EXPECT_EQ(Text(s), c.result) << c.text;
    }

    // Nothing matched: an owned copy of the same text.
    Str literal("a-b"_qs);
    EXPECT_EQ(literal.ReplaceAll("+"_qs, "x"_qs), 0u);
    EXPECT_FALSE(literal.IsShared());
    EXPECT_EQ(Text(literal), "a-b");

    // Replacing the whole text by a literal shares it.
    Str whole = Owned(".");
    EXPECT_EQ(whole.ReplaceAll("."_qs, "::"_qs), 1u);
    EXPECT_EQ(whole.GetData(), "::"_qs.GetData());

    // Patterns may point into the string itself.
    Str self = Owned("abXab");
    // The pattern is the "ab" at the front and the replacement the 'X' in the middle of the same
    // buffer, so both must stay readable until the last match has been handled.
    EXPECT_EQ(self.ReplaceAll(Ref(self.GetData(), 2), Ref(self.GetData() + 2, 1)), 2u);
    EXPECT_EQ(Text(self), "XXX");
}

TEST(String, RemoveChar)
{
    Str literal("abc"_qs);
    // Without a match nothing is written, so no copy is made and the literal stays shared;
    // ReplaceAll, by contrast, leaves an owned copy.
    EXPECT_EQ(literal.RemoveChar('x'), 0u);
    EXPECT_EQ(literal.GetData(), "abc"_qs.GetData());

    Str s = Owned("-a-b--c-");
    EXPECT_EQ(s.RemoveChar('-'), 5u);
    EXPECT_EQ(Text(s), "abc");

    Str all("---"_qs);
    EXPECT_EQ(all.RemoveChar('-'), 3u);
    EXPECT_EQ(all.GetData(), Ref::s_aEmpty);
}

TEST(String, RemoveAllWithCallerComparison)
{
    Str s = Owned("aXbxcXX");
    EXPECT_EQ(s.RemoveAll("x"_qs, CompareNoCaseAscii), 4u);
    EXPECT_EQ(Text(s), "abc");

    Str literal("abc"_qs);
    EXPECT_EQ(literal.RemoveAll("zz"_qs, CompareNoCaseAscii), 0u);
    EXPECT_TRUE(literal.IsShared());

    Str overlapping = Owned("aaaa");
    // After the match at index 0 the search goes on behind it, where one character is left. That
    // is shorter than the pattern, so the comparison must not be asked to read three.
    EXPECT_EQ(overlapping.RemoveAll("aaa"_qs, CompareNoCaseAscii), 1u);
    EXPECT_EQ(Text(overlapping), "a");

    Str self = Owned("abab");
    // The pattern lies in the text that is being closed up; it must still read "ab" when the
    // second match is compared.
    EXPECT_EQ(self.RemoveAll(Ref(self.GetData(), 2), CompareNoCaseAscii), 2u);
    EXPECT_TRUE(self.IsEmpty());
}

TEST(String, RemoveFirstAndRange)
{
    static constexpr Ref twenty = "abcdefghijklmnopqrst"_qs;
    Str s(twenty);
    s.RemoveFirst();
    EXPECT_EQ(Text(s), "bcdefghijklmnopqrst");
    EXPECT_FALSE(s.IsShared());
    // The capacity is that of the twenty characters before the removal, although nineteen remain.
    EXPECT_EQ(s.GetCapacity(), 20u);
    EXPECT_EQ(Text(twenty), "abcdefghijklmnopqrst");

    struct Case
    {
        // The count is cut to what follows the start, so 4 and 10 remove two characters. A start
        // at or beyond the length removes nothing.
        u32 start, count;
        const char* result;
    } cases[] = {{0, 1, "bcdef"}, {2, 2, "abef"}, {4, 10, "abcd"}, {6, 1, "abcdef"}, {9, 9, "abcdef"}, {1, 0, "abcdef"}};
    for (const Case& c : cases)
    {
        Str t("abcdef"_qs);
        t.RemoveRange(c.start, c.count);
        EXPECT_EQ(Text(t), c.result) << c.start << "," << c.count;
        EXPECT_EQ(t.GetData()[t.GetLength()], '\0');
    }
}

TEST(String, ReplaceChar)
{
    Str literal("abc"_qs);
    EXPECT_EQ(literal.ReplaceChar('x', 'y'), 0u);
    EXPECT_TRUE(literal.IsShared());

    Str s("a/b/c"_qs);
    EXPECT_EQ(s.ReplaceChar('/', '\\'), 2u);
    EXPECT_EQ(Text(s), "a\\b\\c");
    EXPECT_EQ(Text("a/b/c"_qs), "a/b/c");
}

TEST(String, Suffixes)
{
    Str s("file.txt"_qs);
    EXPECT_FALSE(s.RemoveSuffix(".TXT"_qs));
    EXPECT_TRUE(s.RemoveSuffix(".txt"_qs));
    EXPECT_EQ(Text(s), "file");
    // The suffix has 20 characters and the text 4. Lengths are unsigned, so they have to be
    // compared before one is subtracted from the other.
    EXPECT_FALSE(s.RemoveSuffix("longer than the text"_qs));

    EXPECT_TRUE(s.ReplaceSuffix("le"_qs, "ne"_qs));
    EXPECT_EQ(Text(s), "fine");
    EXPECT_FALSE(s.ReplaceSuffix("x"_qs, "y"_qs));
    EXPECT_EQ(Text(s), "fine");

    Str whole = Owned("abc");
    // Suffix and replacement are both the string being changed, so neither may be lost when the
    // old ending is cut off.
    EXPECT_TRUE(whole.ReplaceSuffix(whole, whole));
    EXPECT_EQ(Text(whole), "abc");

    EXPECT_TRUE(s.EndsWith('e'));
    // An empty string has no last character; its terminator must not count as one.
    EXPECT_FALSE(Str().EndsWith('\0'));
    EXPECT_TRUE(s.EndsWithNoCase("INE"_qs));
    EXPECT_FALSE(s.EndsWithNoCase("XFINE"_qs));
}

TEST(String, BackupName)
{
    struct Case
    {
        // The last three characters are dropped whatever they are, then ".BACKUP.ob" is added:
        // "Settings" becomes "Setti.BACKUP.ob". A name shorter than three characters, such as
        // "ob", is kept whole.
        const char *name, *backup;
    } cases[] = {
        {"slot1.ob", "slot1.BACKUP.ob"},
        {"c:\\saves\\slot.ob", "c:\\saves\\slot.BACKUP.ob"},
        {"SLOT1.OB", "SLOT1.BACKUP.ob"},
        {"Settings", "Setti.BACKUP.ob"},
        {"a.obx", "a..BACKUP.ob"},
        {"ob", "ob.BACKUP.ob"},
    };
    for (const Case& c : cases)
    {
        Str s = Owned(c.name);
        s.ToBackupName();
        EXPECT_EQ(Text(s), c.backup);
    }
}

TEST(String, ToLowerChangesOnlyAsciiLetters)
{
    // The two leading bytes lie above the ASCII range and must pass unchanged, as must the digit
    // and the punctuation.
    Str s("\xC3\x80Hello-WORLD_9"_qs);
    s.ToLower();
    EXPECT_EQ(Text(s), "\xC3\x80hello-world_9");

    Str lower("already lower"_qs);
    // With no letter to change the string is not written, so it stays shared.
    lower.ToLower();
    EXPECT_TRUE(lower.IsShared());

    WStr w(u"\u00C0BC\u0410"_qs);
    w.ToLower();
    EXPECT_EQ(w, u"\u00C0bc\u0410");
}

TEST(String, AssignSub)
{
    static constexpr Ref text = "hello world"_qs;
    Str s;
    // "wor" has no terminator behind it in the literal, so it must be copied; a part that reaches
    // the literal's end has one.
    s.AssignSub(text, 6, 3);
    EXPECT_EQ(Text(s), "wor");
    s.AssignSub(text, 6, 50);
    EXPECT_EQ(s.GetData(), text.GetData() + 6); // the literal's tail is shared
    s.AssignSub(text, 11, 2);
    EXPECT_TRUE(s.IsEmpty());
    s.AssignSub(text, 40, 2);
    EXPECT_TRUE(s.IsEmpty());

    Str self = Owned("abcdef");
    // The two characters move to the front of the buffer they are read from.
    self.AssignSub(self, 2, 2);
    EXPECT_EQ(Text(self), "cd");
}

TEST(String, SubStringIsANewStringCutToItsCount)
{
    const Str text = Owned("hello world");
    EXPECT_EQ(Text(text.SubString(6, 3)), "wor");
    // A count beyond the end is cut to the five characters left; a start at the end gives an empty
    // string.
    EXPECT_EQ(Text(text.SubString(6, 50)), "world");
    EXPECT_EQ(Text(text.SubString(0, 0)), "");
    EXPECT_TRUE(text.SubString(11, 2).IsEmpty());
    const Str part = text.SubString(0, 5);
    EXPECT_NE(part.GetData(), text.GetData());
    EXPECT_EQ(part.CStr()[5], '\0');
    EXPECT_EQ(Text(text), "hello world");
}

TEST(String, SetCharAtAndTruncation)
{
    Str s("abc"_qs);
    s.SetCharAt(1, 'X');
    EXPECT_EQ(Text(s), "aXc");
    EXPECT_EQ(Text("abc"_qs), "abc");
    // Index 3 is the terminator's place. Writing there would leave the text without an end, so an
    // index at or past the length is ignored.
    s.SetCharAt(3, 'Y');
    s.SetCharAt(99, 'Y');
    EXPECT_EQ(Text(s), "aXc");

    // Asking for more characters than there are leaves the text alone; it is not cut to empty.
    s.TruncateBy(4);
    EXPECT_EQ(Text(s), "aXc");
    s.TruncateBy(1);
    EXPECT_EQ(Text(s), "aX");
    s.TruncateBy(0);
    EXPECT_EQ(Text(s), "aX");

    WStr w(u"abcdef"_qs);
    // A limit above the length changes nothing, so the literal is not even copied. The cut to 2
    // below does need a buffer for its terminator.
    w.TruncateTo(10);
    EXPECT_TRUE(w.IsShared());
    w.TruncateTo(2);
    EXPECT_EQ(w, u"ab");
    w.TruncateTo(0);
    EXPECT_EQ(w.GetData(), qCTStringRef<qCharW>::s_aEmpty);
}

TEST(String, RemoveTrailingCharAndWideSetCharAt)
{
    Str path("a/b///"_qs);
    // Removes the whole run at the end but not the '/' inside the text, so a second call finds
    // nothing to do.
    path.RemoveTrailingChar('/');
    EXPECT_EQ(Text(path), "a/b");
    path.RemoveTrailingChar('/');
    EXPECT_EQ(Text(path), "a/b");
    Str only("xxx"_qs);
    only.RemoveTrailingChar('x');
    EXPECT_TRUE(only.IsEmpty());

    // A shared literal is copied into an own buffer of at least 15 characters first.
    WStr w(u"abc"_qs);
    w.SetCharAt(0, u'Z');
    EXPECT_EQ(w, u"Zbc");
    EXPECT_FALSE(w.IsShared());
    EXPECT_EQ(w.GetCapacity(), 15u);
    WStr longer(u"0123456789abcdefgh"_qs);
    // Copying a shared text before a single write takes the larger of its length and 15, here 18,
    // without doubling.
    longer.SetCharAt(17, u'H');
    EXPECT_EQ(longer, u"0123456789abcdefgH");
    EXPECT_EQ(longer.GetCapacity(), 18u);
}

TEST(String, EqualityIgnoresFlags)
{
    const Str shared("same"_qs);
    const Str owned = Owned("same");
    EXPECT_TRUE(shared == owned);
    EXPECT_FALSE(shared != owned);
    EXPECT_TRUE(Owned("same") == Ref("same"));
    EXPECT_FALSE(owned == Owned("sam"));
    EXPECT_FALSE(owned == Owned("samE"));
    EXPECT_TRUE(Str() == Owned(""));
    // The comparison runs over the length and does not stop at a zero, so the characters behind it
    // still decide.
    EXPECT_TRUE(Ref("a\0b", 3) == Ref("a\0b", 3));
    EXPECT_FALSE(Ref("a\0b", 3) == Ref("a\0c", 3));
}

// Equal texts of every length up to past the word-wise range, and a difference at each position
// (first, middle words, the overlapping last word) found; wide texts too.
TEST(String, EqualityFindsADifferenceAtAnyPosition)
{
    for (u32 length = 0; length <= 70; ++length)
    {
        std::string text(length, 'x');
        for (u32 i = 0; i < length; ++i)
            text[i] = char('a' + i % 26);
        const Str a = Owned(text.c_str());
        EXPECT_TRUE(a == Owned(text.c_str())) << length;
        // The wide library string is a temporary that dies with this statement, so the constructor
        // has to copy its characters.
        const WStr wide(std::u16string(text.begin(), text.end()).c_str());
        EXPECT_TRUE(wide == WStr(std::u16string(text.begin(), text.end()).c_str())) << length;
        for (u32 at = 0; at < length; ++at)
        {
            std::string other = text;
            // '#' does not occur among the letters 'a' to 'z', so this one position is certain to
            // differ.
            other[at] = '#';
            EXPECT_FALSE(a == Owned(other.c_str())) << length << " at " << at;
            const std::u16string otherWide(other.begin(), other.end());
            EXPECT_FALSE(wide == WStr(otherWide.c_str())) << length << " at " << at;
        }
    }
}

// An owned buffer assigned from a view of itself keeps the right text at every short length, the
// view starting before, at or after its target position.
TEST(String, AssignFromAnOverlappingViewAtShortLengths)
{
    for (u32 length = 1; length <= 40; ++length)
        for (u32 from = 0; from + length <= 48; from += 3)
        {
            std::string text(48, ' ');
            // 48 characters from 'A' to 'p', no two alike, so a character moved to the wrong place
            // cannot go unnoticed.
            for (u32 i = 0; i < 48; ++i)
                text[i] = char('A' + i % 50);
            Str s = Owned(text.c_str());
            s.Assign(Ref(s.GetData() + from, length));
            EXPECT_EQ(Text(s), text.substr(from, length)) << length << " from " << from;
            EXPECT_EQ(s.GetData()[length], '\0');
        }
}

TEST(String, WidthConversions)
{
    WStr w;
    // Each byte becomes the character of the same value: 0xE9 gives U+00E9. Widening it as a
    // signed char would give 0xFFE9.
    w.AssignNarrow(Ref("ab\xE9"));
    EXPECT_EQ(w, u"ab\u00E9");
    w.AppendNarrow("cd"_qs);
    w.AppendChar('!');
    w.AppendChar(u'\u0141');
    EXPECT_EQ(w, u"ab\u00E9cd!\u0141");

    Str n;
    // Narrowing keeps the low byte alone, so U+0141 becomes 0x41, the letter 'A'.
    n.AssignWide(w);
    // The literal is written in two pieces because a hex escape takes all hex digits that follow,
    // and 'c' and 'd' would be read as part of it.
    EXPECT_EQ(Text(n), "ab\xE9" "cd!\x41");
    n.AppendWide(u"xy"_qs);
    EXPECT_EQ(Text(n), "ab\xE9" "cd!\x41xy");
    n.AssignWide(qCTStringRef<qCharW>());
    EXPECT_TRUE(n.IsEmpty());

    qCharW wide[3];
    CopyNarrowToWide(wide, "a\xFF", 2);
    EXPECT_EQ(wide[1], u'\u00FF');
    char narrow[3];
    CopyWideToNarrow(narrow, u"\u0162b", 2);
    EXPECT_EQ(narrow[0], '\x62');
    EXPECT_EQ(narrow[1], 'b');
}

TEST(String, ScanFormat)
{
    const Str s = Owned("12 abc 3.5");
    int number = 0;
    char word[8] = {};
    float value = 0;
    // The width 7 leaves room for the terminator in the 8-character array. The result is the
    // number of fields converted.
    EXPECT_EQ(s.ScanFormat("%d %7s %f", &number, word, &value), 3);
    EXPECT_EQ(number, 12);
    EXPECT_STREQ(word, "abc");
    EXPECT_EQ(value, 3.5f);
}

// ---------------------------------------------------------------------------------------------
// qCTStringRef: construction, searches and views

TEST(StringRef, ConstructionFlags)
{
    // Three kinds of reference differ in their flags: the default one is shared, a literal is
    // shared and a view, and one made from a pointer is a view only.
    EXPECT_EQ(Ref().GetLengthWord(), kShared);
    EXPECT_EQ(Ref().GetData(), Ref::s_aEmpty);
    EXPECT_EQ("abc"_qs.GetLengthWord(), kShared | kView | 3u);

    const char buffer[] = "abcd";
    const Ref view(buffer);
    EXPECT_EQ(view.GetData(), buffer);
    EXPECT_EQ(view.GetLengthWord(), kView | 4u);
    EXPECT_EQ(Ref(buffer, 2).GetLengthWord(), kView | 2u);
    EXPECT_EQ(Ref("").GetData(), Ref::s_aEmpty);
    EXPECT_EQ(Ref("").GetLengthWord(), kView);
    // The cast makes the argument a character pointer, so that the pointer constructor is chosen;
    // a null pointer gives the empty text.
    EXPECT_EQ(Ref(static_cast<const char*>(nullptr)).GetData(), Ref::s_aEmpty);

    const std::string library = "library";
    // Refers to the library string's own characters, so that string must outlive the reference.
    const Ref fromLibrary(library);
    EXPECT_EQ(fromLibrary.GetData(), library.data());
    EXPECT_EQ(fromLibrary.GetLength(), 7u);

    // With the flags given explicitly they are stored as they are, and no view flag is added.
    const qCTStringRef<qCharW> flagged(u"ab", 2, kShared);
    EXPECT_EQ(flagged.GetLengthWord(), kShared | 2u);
    EXPECT_TRUE(flagged.IsShared());
    EXPECT_FALSE(flagged.IsView());
}

TEST(StringRef, FindGivesViewsIntoTheText)
{
    static constexpr Ref path = "dir/sub/file.txt"_qs;
    // The result is the rest of the text from the match on: index 3 of 16 characters leaves 13. It
    // ends where the literal ends, so the shared flag stays.
    const Ref slash = path.Find('/');
    EXPECT_EQ(slash.GetData(), path.GetData() + 3);
    EXPECT_EQ(slash.GetLengthWord(), kShared | kView | 13u);
    EXPECT_EQ(Text(path.FindLast('/')), "/file.txt");
    EXPECT_EQ(Text(path.Find("sub"_qs)), "sub/file.txt");
    EXPECT_EQ(Text(Ref("abab").FindLast("ab"_qs)), "ab");
    EXPECT_EQ(Text(path.Mid(8)), "file.txt");
    const qCTStringRef<qCharW> wide(u"abcabc");
    EXPECT_EQ(wide.Find(u"ca"_qs), u"cabc");
    EXPECT_EQ(wide.Find(u'c'), u"cabc");
    EXPECT_EQ(wide.FindLast(u"bc"_qs), u"bc");
    // The first two characters match at index 1 and again at 4, but the first place continues with
    // 'a' and the second has no third character.
    EXPECT_EQ(wide.IndexOf(u"bcx"_qs), -1);

    // A view of an owned string carries the view bit only.
    const Str owned = Owned("a.b");
    EXPECT_EQ(Flags(owned.Find('.')), kView);

    // Nothing found, or an index at the end: the shared empty text with both flag bits.
    const Ref misses[] = {path.Find('#'), path.Find("zz"_qs), path.FindLast('#'), path.FindLast("zz"_qs),
                          path.Mid(16), path.Mid(99), owned.Find("longer than it"_qs)};
    for (const Ref& miss : misses)
    {
        EXPECT_EQ(miss.GetData(), Ref::s_aEmpty);
        EXPECT_EQ(miss.GetLengthWord(), kShared | kView);
    }
}

TEST(StringRef, Indices)
{
    const Ref text("Hello World");
    EXPECT_EQ(text.IndexOf('o'), 4);
    EXPECT_EQ(text.IndexOf('z'), -1);
    EXPECT_EQ(text.IndexOf("World"_qs), 6);
    EXPECT_EQ(text.IndexOf("world"_qs), -1);
    EXPECT_EQ(text.IndexOfNoCase("WORLD"_qs), 6);
    EXPECT_EQ(text.IndexOfNoCase('h'), 0);
    EXPECT_EQ(text.IndexOfNoCase("xyz"_qs), -1);
    EXPECT_EQ(text.LastIndexOf('o'), 7);
    // A backward search must still test index 0 before it stops, which an unsigned index makes
    // easy to miss.
    EXPECT_EQ(Ref("xabc").LastIndexOf('x'), 0);
    EXPECT_EQ(Ref("abc").LastIndexOf('x'), -1);
    // On an empty text the search must not begin at length minus one, which would wrap, nor match
    // the terminator.
    EXPECT_EQ(Ref().LastIndexOf('\0'), -1);

    const qCTStringRef<qCharW> wide(u"Path\\To\\File");
    EXPECT_EQ(wide.LastIndexOf(u'\\'), 7);
    EXPECT_EQ(wide.IndexOfNoCase(u"to"_qs), 5);
    EXPECT_TRUE(wide.EndsWithNoCase(u"FILE"_qs));
    EXPECT_FALSE(wide.EndsWith(u"FILE"_qs));
}

TEST(StringRef, ShorteningFromTheFront)
{
    Ref ref = "abc"_qs;
    ref.PopFront();
    EXPECT_EQ(Text(ref), "bc");
    EXPECT_EQ(Flags(ref), kShared | kView);
    ref.SkipFront(1);
    EXPECT_EQ(Text(ref), "c");
    // Taking the last character resets the reference to the static empty text instead of leaving
    // it at the end of "abc". Another call on the empty reference does nothing.
    ref.PopFront();
    EXPECT_EQ(ref.GetData(), Ref::s_aEmpty);
    EXPECT_EQ(ref.GetLengthWord(), kShared | kView);
    ref.PopFront();
    EXPECT_TRUE(ref.IsEmpty());

    Ref view("abcd");
    // Skipping more than the length empties the reference; the pointer is not moved past the text.
    view.SkipFront(9);
    EXPECT_EQ(view.GetData(), Ref::s_aEmpty);
    EXPECT_EQ(view.GetLengthWord(), kShared | kView);

    // Advance is the same operation: n = length gives the empty reference.
    Ref advanced("abcd");
    advanced.Advance(1);
    EXPECT_EQ(Text(advanced), "bcd");
    advanced.Advance(3);
    EXPECT_EQ(advanced.GetData(), Ref::s_aEmpty);
    EXPECT_EQ(advanced.GetLengthWord(), kShared | kView);
    qCTStringRef<qCharW> wide(u"xyz");
    wide.Advance(2);
    EXPECT_EQ(wide.GetLength(), 1u);
    EXPECT_EQ(wide.GetData()[0], u'z');

    Ref plain;
    plain.SetShared(false);
    // Restores the state of a default reference, shared without the view flag, whereas shortening
    // to nothing leaves both flags set.
    plain.SetEmpty();
    EXPECT_EQ(plain.GetLengthWord(), kShared);
}

TEST(StringRef, CopyToBoundedBuffers)
{
    const Ref abc("abc");
    char four[4] = {'x', 'x', 'x', 'x'};
    EXPECT_TRUE(abc.CopyTo(four, 4));
    EXPECT_STREQ(four, "abc");
    char three[3] = {'x', 'x', 'x'};
    // The size includes the terminator: three places take "ab" and a zero, and false reports the
    // cut. With size 0 not even the terminator is written.
    EXPECT_FALSE(abc.CopyTo(three, 3));
    EXPECT_STREQ(three, "ab");
    char none[1] = {'x'};
    EXPECT_FALSE(abc.CopyTo(none, 0));
    EXPECT_EQ(none[0], 'x');
}

TEST(StringRef, SwapAndSharedBit)
{
    Ref a("one"), b = "two"_qs;
    // The flags move with the pointers: a takes over the literal's shared flag and b becomes a
    // plain view.
    a.Swap(b);
    EXPECT_EQ(Text(a), "two");
    EXPECT_TRUE(a.IsShared());
    EXPECT_EQ(Text(b), "one");
    b.SetShared(true);
    EXPECT_EQ(b.GetLengthWord(), kShared | kView | 3u);
}

TEST(StringRef, ReplaceInto)
{
    Str out("x:"_qs);
    // The result is added to what the output already holds, so "x:" stays in front.
    Ref::ReplaceInto("a.b.c", "."_qs, "::"_qs, out);
    EXPECT_EQ(Text(out), "x:a::b::c");

    Str plain;
    Ref::ReplaceInto("no match", "zz"_qs, "y"_qs, plain);
    Ref::ReplaceInto("..", "."_qs, ""_qs, plain);
    // An empty pattern matches nowhere, so the text is added as it is. Together with the call
    // above, which adds nothing, this gives "no matchtail".
    Ref::ReplaceInto("tail", ""_qs, "?"_qs, plain);
    EXPECT_EQ(Text(plain), "no matchtail");

    // The text may be the output itself.
    Str self = Owned("a-b");
    // The result outgrows the 15-character buffer that the text is being read from, so the text
    // must stay readable while the output moves to a larger one.
    Ref::ReplaceInto(self.GetData(), "-"_qs, "--------------------"_qs, self);
    EXPECT_EQ(Text(self), "a-ba--------------------b");
}
