// qSUnicode: UTF-8 decoding, conversions between UTF-8, Latin-1 and wide (UTF-16 unit) text,
// case mapping, character classes and Unicode blocks, and the closest-ASCII fallbacks.
//
// UTF-8 input is zero-terminated; forms taking a qCTStringRef also stop at its length. A null
// text reads as empty. Wide text holds one code point per 16-bit unit: no surrogate pairs.
#pragma once

#include "kernel/text/String.h"
#include "platform/Types.h"

struct qSUnicode
{
    // Decoder states: complete code point, invalid input (final).
    static constexpr u32 kAccept = 0;
    static constexpr u32 kReject = 1;

    // What a conversion does with a code point its output cannot hold. Any other value is itself
    // the replacement unit that is appended.
    static constexpr u32 kPolicyStop = 0;     // stop converting; what was appended stays
    static constexpr u32 kPolicyTruncate = 1; // append the code point cut to the output unit
    static constexpr u32 kPolicySkip = 2;     // append nothing (3 does the same)
    static constexpr u32 kPolicySkipAlso = 3;

    // Unicode blocks 0-18; kNoBlock when a code point lies in none of them.
    static constexpr u32 kBlockCount = 19;
    static constexpr u32 kNoBlock = 19;

    // The byte classes (256) followed by the transitions (9 states x 16 classes).
    static const u8 s_aDecoderTables[256 + 144];

    using CodePointCallback = void (*)(u32 codePoint, void* user);

    // Decoding and counting

    static constexpr u32 kStateCount = 9;

    // One automaton step; the new state. codePoint is complete when the result is kAccept. A state
    // that the automaton cannot be in counts as kReject.
    static u32 DecodeStep(u32 state, u32& codePoint, u8 byte)
    {
        const u32 type = s_aDecoderTables[byte];
        codePoint = state != kAccept ? (codePoint << 6) | (byte & 0x3Fu) : (0xFFu >> type) & byte;
        return state < kStateCount ? s_aDecoderTables[256 + state * 16 + type] : kReject;
    }
    // Calls callback for every complete code point; nothing after invalid input.
    static void ForEachCodePoint(const char* utf8, CodePointCallback callback, void* user);
    // As ForEachCodePoint; incompletePos becomes -1, or the text's byte length when the text ends
    // inside a sequence or after invalid input.
    static void ForEachCodePointChecked(const char* utf8, CodePointCallback callback, void* user, i32* incompletePos);
    // The number of bytes holding the first count complete code points; the byte length of the
    // text when it holds fewer.
    static u32 GetCharsByteLength(const char* utf8, u32 count);
    static bool HasNonAscii(const char* s);
    // A byte outside 32..126.
    static bool HasNonPrintableAscii(const char* s);

    // Latin-1 and wide forms

    // The number of Latin-1 characters a code point becomes (0 for zero-width ones), -1 when it
    // has no Latin-1 form.
    static i32 GetLatin1CharCount(u32 codePoint);
    // Appends the Latin-1 form; false (nothing appended) when there is none.
    static bool AppendLatin1(u32 codePoint, qCTString<qChar>& out);
    // Appends the code point as one unit; false above U+FFFF.
    static bool AppendCodePointUtf16(u32 codePoint, qCTString<qCharW>& out);
    // The sum of the Latin-1 counts, code points without a form counting 1.
    static u32 GetLatin1Length(const char* utf8);

    // The length the matching conversion would produce with this policy. firstBadPos (-1 when
    // none) gets the byte offset of the first code point without a form (of its last byte), or
    // of the invalid byte; badCount counts both. Either pointer may be null.
    static u32 GetLatin1LengthChecked(const char* utf8, u32 policy, i32* firstBadPos, u32* badCount);
    static u32 GetWideLengthChecked(const char* utf8, u32 policy, i32* firstBadPos, u32* badCount);
    // Append the converted text to out. Invalid UTF-8 is counted and ends the conversion (its
    // offset overrides an earlier one); an unfinished sequence at the end is dropped silently.
    static void Utf8ToLatin1(const char* utf8, u32 policy, i32* firstBadPos, u32* badCount, qCTString<qChar>& out);
    static void Utf8ToWide(const char* utf8, u32 policy, i32* firstBadPos, u32* badCount, qCTString<qCharW>& out);
    static void Utf8ToLatin1(const qCTStringRef<qChar>& utf8, u32 policy, i32* firstBadPos, u32* badCount,
                             qCTString<qChar>& out);
    static void Utf8ToWide(const qCTStringRef<qChar>& utf8, u32 policy, i32* firstBadPos, u32* badCount,
                           qCTString<qCharW>& out);

    // UTF-8 encoding

    // Appends 1-4 bytes; an invalid code point (a surrogate, or above U+10FFFF) appends nothing
    // and gives false.
    static bool AppendCodePointUtf8(qCTString<qChar>& out, u32 codePoint);
    // Appends every unit as one code point; when any unit is a surrogate nothing is appended and
    // the result is false.
    static bool WideToUtf8(qCTString<qChar>& out, const qCTStringRef<qCharW>& wide);
    static bool IsValidCodePoint(u32 c) { return c < 0xD800u || (c >= 0xE000u && c <= 0x10FFFFu); }
    static bool IsSurrogate(u32 c) { return c >= 0xD800u && c <= 0xDFFFu; }

    // Case mapping (Latin, Latin-1, Latin Extended-A and Russian Cyrillic pairs) and classes

    static u32 ToLower(u32 c);
    static u32 ToUpper(u32 c);
    static bool IsDigit(u32 c) { return c >= '0' && c <= '9'; }
    static bool IsQuote(u32 c);
    static bool IsQuoteMark(u32 c);
    static bool IsSpacedPunctuation(u32 c);
    static bool IsSpace(u32 c);
    static bool IsBreakingSpace(u32 c);
    static u32 GetBlock(u32 c);
    // False for a block index out of range; kNoBlock holds the code points of no block.
    static bool IsInBlock(u32 c, u32 block);
    // "<unknown>" for kNoBlock and beyond.
    static qCTStringRef<qChar> GetBlockName(u32 block);

    // Closest printable ASCII (ClosestAscii.cpp)

    // Up to four code points into out; their count, 0 when the code point has no decomposition.
    static u32 Decompose(u32 codePoint, u32 out[4]);
    // Latin form of a Russian letter (U+0401, U+0410-U+044F, U+0451); 0 for anything else.
    static u32 TransliterateCyrillic(u32 codePoint);
    // The code point when printable ASCII, else the end of its closest-character chain, '-' when
    // the chain breaks off.
    static char ToPrintableAscii(u32 codePoint);
    // Printable ASCII is appended as it is (false); anything else is appended decomposed, or as
    // fallback (nothing when fallback is 0) when it has no decomposition (true).
    static bool AppendClosestAscii(qCTString<qChar>& out, u32 codePoint, char fallback);
    // Appends an ASCII version of a zero-terminated wide text: units below 127 as they are, the
    // others decomposed; a unit that gives nothing becomes "?" and counts as failed.
    static void WideToAscii(const qCharW* wide, i32* firstReplaced, i32* replacedCount, i32* firstFailed,
                            i32* failedCount, qCTString<qChar>& out);
    // Appends the printable ASCII form of a UTF-8 text ("?" for what has none); true when anything
    // was replaced. Invalid UTF-8 ends the text, is reported in a message box and gives true.
    static bool FallbackNonLatinPrintable(qCTString<qChar>& out, const qCTStringRef<qChar>& utf8);
};

// String operations over the conversions above.

// The byte length of the first count code points of a UTF-8 string.
u32 GetCharsByteLength(const qCTStringRef<qChar>& s, u32 count = 20);
// Cuts the string after its first count code points when it holds more.
void TruncateChars(qCTString<qChar>& s, u32 count);
bool HasMoreCharsThan(const qCTStringRef<qChar>& s, u32 count);
// Upper-cases a UTF-8 string code point by code point; invalid UTF-8 ends the text.
void MakeUpper(qCTString<qChar>& s);
void MakeUpper(qCTString<qCharW>& s);
// Append UTF-8 text converted with a policy; return the number of bad code points and bytes.
// firstBadPos, when given, is set only for a non-empty text.
u32 AppendUtf8AsLatin1(qCTString<qChar>& out, const qCTStringRef<qChar>& utf8, u32 policy, i32* firstBadPos = nullptr);
u32 AppendUtf8AsWide(qCTString<qCharW>& out, const qCTStringRef<qChar>& utf8, u32 policy, i32* firstBadPos = nullptr);

// Zero-terminated byte and wide string routines (null text reads as empty).

// The first occurrence of what in text, letters A-Z compared without case; null when absent.
const char* FindStringNoCase(const char* text, const char* what);
const qCharW* FindStringNoCase(const qCharW* text, const qCharW* what);
// As FindStringNoCase with only the first n characters of what.
const char* FindStringNoCaseN(const char* text, const char* what, u32 n);
const qCharW* FindStringNoCaseN(const qCharW* text, const qCharW* what, u32 n);
const char* FindCharNoCase(const char* s, char c);
const qCharW* FindCharNoCase(const qCharW* s, qCharW c);
// Where suffix starts in s when s ends with it (the terminator for an empty suffix); else null.
const char* EndsWith(const char* s, const char* suffix);
// Copies min(length, max) characters and a terminator: dst holds max + 1 characters.
void CopyBounded(char* dst, const char* src, u32 max);
void CopyBounded(qCharW* dst, const qCharW* src, u32 max);
