/*
 * Expands a text file much as a small C preprocessor would: includes are replaced by the lines of
 * their files, line comments are cut and, with directives on, conditions choose which lines reach
 * the output. Control runs from ProcessFile through ProcessText and ProcessLine to
 * ProcessDirective, where an include leads back to ProcessFile. Defines, conditions, errors and
 * limits are therefore shared by the whole tree of files, and Preprocess resets them before a run.
 * Recorded errors let reading go on but make the run fail at the end. Defines serve conditions
 * only; their names are not replaced in ordinary lines.
 */
#include "kernel/files/Preprocessor.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdlib>
#include <string>
#include <string_view>

#include "kernel/system/Log.h"
#include "kernel/text/Format.h"
#include "kernel/text/ValueWriters.h"
#include "kernel/files/File.h"
#include "kernel/files/Path.h"

namespace
{
using View = std::string_view;

// The view shares the characters and promises no terminator, so it must not be passed to functions
// that expect a C string.
View ToView(const qCTStringRef<qChar>& text)
{
    return View(text.GetData(), text.GetLength());
}

qCTStringRef<qChar> ToRef(View text)
{
    return qCTStringRef<qChar>(text.data(), u32(text.size()));
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

View SkipBlanks(View text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    return text;
}

// Trailing spaces first, then trailing tabs: "1 \t " keeps "1 ".
View TrimSpacesThenTabs(View text)
{
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    while (!text.empty() && text.back() == '\t')
        text.remove_suffix(1);
    return text;
}

View TrimTrailingBlanks(View text)
{
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool StartsWith(View text, View prefix)
{
    // substr clamps to the length of the text, so a text shorter than the prefix simply compares
    // unequal.
    return text.substr(0, prefix.size()) == prefix;
}

// The keyword followed by a space or a tab.
bool StartsWithKeyword(View text, View keyword)
{
    // The size must be strictly greater, which makes the index after the keyword valid. A bare
    // "if" with nothing behind it does not match.
    return text.size() > keyword.size() && StartsWith(text, keyword) && IsBlank(text[keyword.size()]);
}

// The leading decimal number as a 32-bit long converts it (saturating), 0 without one.
i32 ToInt32(View text)
{
    // strtol needs a terminator, which a view does not have, hence the copy. The clamps below
    // matter where long is wider than 32 bits: "3000000000" gives 2147483647.
    const std::string copy(text);
    const long value = std::strtol(copy.c_str(), nullptr, 10);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return i32(value);
}

// True when a name with backslash separators climbs out of the folder it is looked up in (..\x or
// a\..\..\x); a\..\b stays inside.
bool LeavesFolder(View name)
{
    i32 depth = 0;
    while (!name.empty())
    {
        const size_t at = name.find('\\');
        const View part = name.substr(0, at);
        if (part == "..")
        {
            // Fails at the first step above the start, so later folders cannot make up for it:
            // "..\a\b" is refused although it would end one level down.
            if (--depth < 0)
                return true;
        }
        else if (!part.empty() && part != ".")
            ++depth;
        if (at == View::npos)
            break;
        name.remove_prefix(at + 1);
    }
    return false;
}

// Calls visit on every non-empty piece between separators until it returns false; returns
// whether every call returned true.
template <class F>
bool ForEachPiece(View text, char separator, F&& visit)
{
    while (!text.empty())
    {
        const size_t at = text.find(separator);
        const View piece = text.substr(0, at);
        // Skipping empty pieces lets callers split at "||" or "&&" with a single character: "a||b"
        // gives "a", an empty piece that is not visited, and "b".
        if (!piece.empty() && !visit(piece))
            return false;
        if (at == View::npos)
            break;
        text.remove_prefix(at + 1);
    }
    return true;
}
} // namespace

bool qCTextPreprocessor::Preprocess(const char* const* options, const qCTVector<qCTString<qChar>>& includeFolders,
                                    bool directives, const qCTStringRef<qChar>& fileName, qCTString<qChar>& output)
{
    m_pOptions = options;
    m_IncludeFolders = includeFolders;
    m_bDirectives = directives;
    m_Errors.Clear();
    m_Conditions.Clear();
    m_Defines.RemoveAll();
    // Depth 0 is how ProcessFile recognises the file named by the caller.
    m_uDepth = 0;
    // The option array ends with a null pointer. Its defines are added before any text is read, so
    // conditions in the first lines see them.
    if (options)
    {
        for (const char* const* option = options; *option; ++option)
            AddOption(*option);
    }
    return ProcessFile(fileName, output);
}

bool qCTextPreprocessor::PreprocessInFolder(const qCTStringRef<qChar>& fileName, qCTString<qChar>& output,
                                            const char* const* options, bool directives)
{
    qCTVector<qCTString<qChar>> folders;
    // The file's own folder becomes the only include folder and the name is cut to match:
    // "data\main.txt" is looked up as "main.txt" in "data\".
    folders.Append(GetFolder(fileName));
    const i32 slash = fileName.LastIndexOf('\\');
    const qCTString<qChar> name(slash < 0 ? fileName : fileName.Mid(u32(slash) + 1));
    return Preprocess(options, folders, directives, name, output);
}

void qCTextPreprocessor::AddOption(const char* option)
{
    const View text(option);
    if (!StartsWith(text, "-D"))
        return;
    const View definition = text.substr(2);
    // Only the first equals sign splits: "-DN=a=b" gives N the value "a=b", and "-DN" gives it an
    // empty value. Options that do not begin with "-D" are ignored.
    const size_t equals = definition.find('=');
    const View name = definition.substr(0, equals);
    const View value = equals == View::npos ? View() : definition.substr(equals + 1);
    if (qCTString<qChar>* slot = m_Defines.InsertKey(qCTString<qChar>(ToRef(name))))
        *slot = ToRef(value);
}

bool qCTextPreprocessor::ProcessFile(const qCTStringRef<qChar>& fileName, qCTString<qChar>& output)
{
    const bool included = m_uDepth > 0;
    // Both values are set for the first file only, so the limits cover the whole tree of includes.
    // Text that the output held before the run does not count towards its length.
    if (!included)
    {
        m_uIncludeCount = 0;
        m_uOutputStart = output.GetLength();
    }

    qCTString<qChar> name(fileName);
    name.ReplaceChar('/', '\\');

    // The first file, named by the caller, may be rooted (a leading separator, or a drive) and is
    // then opened as it is. Included names come from the text and are looked up only inside the
    // include folders (which carry their own trailing separator): never rooted, never above them.
    qCTString<qChar> path;
    if (!included && IsAbsolutePath(name))
        path = name;
    else
    {
        if (included && IsAbsolutePath(name))
            return FailInclude("Include name is rooted", name);
        if (included && LeavesFolder(ToView(name)))
            return FailInclude("Include name leaves the include folders", name);
        bool found = false;
        // The folders are tried in order and the first that has the file wins, so their order
        // decides between files of the same name.
        for (const qCTString<qChar>& folder : m_IncludeFolders)
        {
            path.AssignConcat2(folder, name);
            if (FileExists(path))
            {
                found = true;
                break;
            }
        }
        if (!found)
        {
            // A missing include is only logged, not added to the errors, yet it still ends the
            // run.
            if (included)
                return FailInclude("Cannot find include file", name, false);
            qLogError("Text preprocessor: cannot find \"%s\" in the include folders", name.CStr());
            return false;
        }
    }

    if (included)
    {
        // The depth here is the number of files open around this one, so a file that keeps
        // including itself ends here. The count below bounds what depth cannot: many includes side
        // by side.
        if (m_uDepth > kMaxIncludeDepth)
            return FailInclude("Includes nested too deeply", name);
        if (++m_uIncludeCount > kMaxIncludeCount)
            return FailInclude("Too many includes", name);
    }

    // Only regular files: opening a pipe blocks, and a device never ends.
    if (!IsRegularFile(path))
    {
        if (included)
            return FailInclude("Include file is not a regular file", path);
        qLogError("Text preprocessor: \"%s\" is not a regular file", path.CStr());
        return false;
    }

    // The whole file at once, bounded: a huge file must not be read without end.
    u64 size = 0;
    qCTVector<u8> bytes;
    // The size is tested before reading, to avoid loading a huge file, and again on the bytes
    // read, since the file may have grown in between.
    if (!GetFileSize(path, size) || size > kMaxFileSize || !ReadBinaryFile(path, bytes) ||
        bytes.GetCount() > kMaxFileSize)
    {
        const bool tooLarge = size > kMaxFileSize || bytes.GetCount() > kMaxFileSize;
        if (included)
            return FailInclude(tooLarge ? "Include file is too large" : "Cannot read include file", path, tooLarge);
        qLogError("Text preprocessor: %s \"%s\"", tooLarge ? "file is too large:" : "cannot read", path.CStr());
        return false;
    }

    const qCTString<qChar>* includer = m_pCurrentPath;
    // Points at a local string, so the old pointer must be put back before returning. Until the
    // text has been processed, bytes must stay alive too, because lines and include names are
    // views into it.
    m_pCurrentPath = &path;
    ++m_uDepth;
    const bool result = ProcessText(reinterpret_cast<const qChar*>(bytes.GetData()), bytes.GetCount(), output);
    --m_uDepth;
    m_pCurrentPath = includer;
    return result;
}

bool qCTextPreprocessor::ProcessText(const qChar* text, u32 size, qCTString<qChar>& output)
{
    // Lines end at a line feed, a carriage return right before it belonging to the ending. A line
    // must fit the line buffer with its line feed and terminator; its text stops at its first
    // zero byte or lone carriage return.
    u32 at = 0;
    while (at < size)
    {
        u32 end = at;
        u32 stored = 0;
        while (end < size && text[end] != '\n')
        {
            // A carriage return followed by a line feed is read as one byte.
            if (!(text[end] == '\r' && end + 1 < size && text[end + 1] == '\n'))
                ++stored;
            ++end;
        }
        // The two extra places are for the line feed and the terminator: with a buffer of N, a
        // line of N - 2 stored bytes still fits. A longer one fails the run.
        if (stored + 2 > kLineBufferSize)
            return false;
        const View line(text + at, end - at);
        // The length 2 is given because the zero would otherwise end the literal. Without a match
        // find_first_of gives npos and the minimum is the whole line. "ab\r" gives 2, and "a\rb"
        // is processed as "a".
        const u32 length = u32(std::min(line.find_first_of(View("\r\0", 2)), line.size()));
        if (length > 0 && ProcessLine(text + at, length, output) == ELine::Fail)
            return false;
        // Tested after each line, so an include's text is counted as it is added. The output only
        // grows from m_uOutputStart, so the subtraction does not wrap.
        if (output.GetLength() - m_uOutputStart > kMaxOutputLength)
        {
            AddError("Preprocessed text is too long", *m_pCurrentPath);
            qLogError("Text preprocessor: the text made passes %" PRIu32 " bytes while reading \"%s\"",
                      kMaxOutputLength, m_pCurrentPath->CStr());
            return false;
        }
        at = end + 1;
    }
    // Errors belong to the whole run, so one recorded while an include was read fails the include,
    // and through it the files around it.
    return m_Errors.IsEmpty();
}

// Returns false in every case so that callers can return its result directly. m_pCurrentPath
// changes only once a file has been read, so here it still names the file that holds the include.
bool qCTextPreprocessor::FailInclude(const char* message, const qCTStringRef<qChar>& name, bool recorded)
{
    if (recorded)
        AddError(message, name);
    const qCTString<qChar> text(name);
    if (m_pCurrentPath)
        qLogError("Text preprocessor: %s: \"%s\" (in \"%s\")", message, text.CStr(), m_pCurrentPath->CStr());
    else
        qLogError("Text preprocessor: %s: \"%s\"", message, text.CStr());
    return false;
}

qCTextPreprocessor::ELine qCTextPreprocessor::ProcessLine(const qChar* text, u32 length, qCTString<qChar>& output)
{
    // An include or directive right after a byte-order mark is refused; other lines keep the mark.
    if (length >= 4 && u8(text[0]) == 0xEF && u8(text[1]) == 0xBB && u8(text[2]) == 0xBF && text[3] == '#')
        return ELine::Fail;

    qCTStringRef<qChar> lineRef = ToRef(SkipBlanks(View(text, length)));
    // Comments go before the test for "#", so a line holding nothing but a comment is empty here
    // and adds no line to the output.
    StripComment(lineRef);
    const View line = ToView(lineRef);
    if (line.empty())
        return ELine::Next;
    if (line.front() != '#')
    {
        if (IsActive())
        {
            output.Append(lineRef);
            output.AppendChar('\n');
        }
        return ELine::Next;
    }
    // Blanks after the "#" are skipped, so "#  if" is the same directive as "#if".
    return ProcessDirective(lineRef, ToRef(SkipBlanks(line.substr(1))), output);
}

qCTextPreprocessor::ELine qCTextPreprocessor::ProcessDirective(const qCTStringRef<qChar>& lineRef,
                                                               const qCTStringRef<qChar>& directiveRef,
                                                               qCTString<qChar>& output)
{
    const View directive = ToView(directiveRef);
    // Taken before the directive changes the conditions, so it tells whether the region around
    // this line is active.
    const bool active = IsActive();

    // Includes are handled even with directives off. The keyword needs a space behind it; with a
    // tab the line is not taken as an include.
    if (StartsWith(directive, "include "))
    {
        if (!active)
            return ELine::Next;
        if (!m_bExpandIncludes)
        {
            output.Append(lineRef);
            output.AppendChar('\n');
            return ELine::Next;
        }
        // Drops the opening quote or bracket whatever it is; only closing double quotes go.
        View name = directive.substr(8);
        // For include "a.h" the text after the keyword loses its first character here and its
        // closing quote below, which leaves a.h.
        if (!name.empty())
            name.remove_prefix(1);
        name = TrimSpacesThenTabs(name);
        while (!name.empty() && name.back() == '"')
            name.remove_suffix(1);
        // The name is a view into the bytes of the including file, which its own ProcessFile call
        // still holds. A failure climbs through all open files and ends the run.
        return ProcessFile(ToRef(name), output) ? ELine::Next : ELine::Fail;
    }

    if (m_bDirectives)
    {
        if (StartsWith(directive, "undef "))
        {
            // Forgets the name for later conditions. Unlike a define, an undef is not written to
            // the output.
            if (active)
            {
                const qCTString<qChar> name(ToRef(SkipBlanks(directive.substr(6))));
                m_Defines.Remove(name);
            }
            return ELine::Next;
        }
        if (StartsWithKeyword(directive, "define"))
        {
            if (!active)
                return ELine::Next;
            // A function-like define goes to the output as it is and is not recorded.
            const size_t space = directive.find(' ');
            const size_t paren = directive.find('(');
            if (space != View::npos && paren != View::npos && paren < space)
            {
                output.AppendChar('#');
                output.Append(directiveRef);
                output.AppendChar('\n');
                return ELine::Next;
            }
            const qCTStringRef<qChar> definition = ToRef(directive.substr(7));
            AddDefine(definition);
            // The define is kept in the output for whoever reads the text next, with one space
            // after the keyword even if a tab stood there.
            output.Append("#define "_qs);
            output.Append(definition);
            output.AppendChar('\n');
            return ELine::Next;
        }
        // Conditions are pushed inside inactive regions too, so that nesting stays balanced.
        if (StartsWithKeyword(directive, "if"))
        {
            const qCTStringRef<qChar> rest = ToRef(directive.substr(3));
            // Evaluated even when an outer condition is false, so errors in the expression count
            // there as well.
            const bool value = EvaluateCondition(rest);
            m_Conditions.Append(qSConditionEntry{false, value, qCTString<qChar>(rest)});
            return ELine::Next;
        }
        // Negates the branch before it and pushes a chained entry, and IsActive wants all entries
        // true. After "if 0", "elif 1" leaves true, true: active. After "if 1", "elif 0", "elif 1"
        // the entries are false, true, true: inactive, since the first branch was taken.
        if (StartsWithKeyword(directive, "elif"))
        {
            if (m_Conditions.IsEmpty())
                return ELine::Fail;
            qSConditionEntry& top = m_Conditions[m_Conditions.GetCount() - 1];
            top.m_bValue = !top.m_bValue;
            // top must not be used after the Append below, which may move the entries.
            const qCTStringRef<qChar> rest = ToRef(directive.substr(5));
            const bool value = EvaluateCondition(rest);
            m_Conditions.Append(qSConditionEntry{true, value, qCTString<qChar>(rest)});
            return ELine::Next;
        }
        if (StartsWithKeyword(directive, "ifdef"))
        {
            const qCTStringRef<qChar> rest = ToRef(directive.substr(6));
            m_Conditions.Append(qSConditionEntry{false, IsDefined(rest), qCTString<qChar>(rest)});
            return ELine::Next;
        }
        if (StartsWithKeyword(directive, "ifndef"))
        {
            const qCTStringRef<qChar> rest = ToRef(directive.substr(7));
            m_Conditions.Append(qSConditionEntry{false, !IsDefined(rest), qCTString<qChar>(rest)});
            return ELine::Next;
        }
        if (StartsWith(directive, "else"))
        {
            if (m_Conditions.IsEmpty())
                return ELine::Fail;
            // Flipping the last entry is enough, since each elif has already negated the branch
            // before it: "if 0", "elif 0", "else" gives true, true.
            qSConditionEntry& top = m_Conditions[m_Conditions.GetCount() - 1];
            top.m_bValue = !top.m_bValue;
            return ELine::Next;
        }
        if (StartsWith(directive, "endif"))
        {
            if (m_Conditions.IsEmpty())
                return ELine::Fail;
            // Read before the entry is removed. An if with two elif branches holds three entries:
            // the top goes first, the loop removes the other chained one, and the last Shrink
            // takes the if itself. Without an elif only the one entry goes, so an enclosing
            // condition is untouched.
            const bool chained = m_Conditions[m_Conditions.GetCount() - 1].m_bChained;
            m_Conditions.Shrink(m_Conditions.GetCount() - 1);
            if (chained)
            {
                // The rest of the #elif chain, then the entry that opened it.
                while (!m_Conditions.IsEmpty() && m_Conditions[m_Conditions.GetCount() - 1].m_bChained)
                    m_Conditions.Shrink(m_Conditions.GetCount() - 1);
                if (!m_Conditions.IsEmpty())
                    m_Conditions.Shrink(m_Conditions.GetCount() - 1);
            }
            return ELine::Next;
        }
    }

    if (active)
    {
        output.AppendChar('#');
        output.Append(directiveRef);
        output.AppendChar('\n');
    }
    return ELine::Next;
}

bool qCTextPreprocessor::IsDefined(const qCTStringRef<qChar>& name) const
{
    return m_Defines.Contains(qCTString<qChar>(name));
}

void qCTextPreprocessor::AddDefine(const qCTStringRef<qChar>& text)
{
    // The name ends at the first space only; a tab belongs to it.
    const View definition = SkipBlanks(ToView(text));
    const size_t space = definition.find(' ');
    const View name = definition.substr(0, space);
    // For "A  3 " the name is "A" and the value, trimmed on both sides, "3". A name without a
    // space after it gets an empty value.
    const View value =
        space == View::npos ? View() : TrimSpacesThenTabs(SkipBlanks(definition.substr(space + 1)));

    const qCTString<qChar> key(ToRef(name));
    // A name defined again takes the new value; InsertKey is used only for names not yet present.
    if (qCTString<qChar>* existing = m_Defines.Find(key))
        *existing = ToRef(value);
    else if (qCTString<qChar>* slot = m_Defines.InsertKey(key))
        *slot = ToRef(value);
}

// Turns one side of a comparison into text: a sum is worked out, a defined name gives its value
// and other text stands for itself.
qCTString<qChar> qCTextPreprocessor::ResolveValue(const qCTStringRef<qChar>& text)
{
    View value = ToView(text);
    // The minus is refused as well, so "-1" is an error. The empty result counts as 0 in a number
    // comparison, but the recorded error fails the run anyway.
    if (value.find_first_of("()*/-") != View::npos)
    {
        AddError("Value cannot contain * / - ( )", text);
        return qCTString<qChar>();
    }
    value = TrimSpacesThenTabs(SkipBlanks(value));

    if (value.find('+') != View::npos)
    {
        // Windows' 32-bit long wraps; unsigned addition keeps that without overflow.
        u32 sum = 0;
        ForEachPiece(value, '+', [&](View piece) {
            // A piece holds no "+", so the recursion goes one level deep. With A defined as 2,
            // "A+3" gives "5"; 2147483647+1 wraps to -2147483648.
            sum += u32(ToInt32(ToView(ResolveValue(ToRef(piece)))));
            return true;
        });
        qCTString<qChar> result;
        result.AppendFormat("%" PRId32, i32(sum));
        return result;
    }

    const qCTString<qChar> name(ToRef(value));
    // Looked up once only: if A is defined as B, the result is the text "B", not the value of B.
    if (const qCTString<qChar>* defined = m_Defines.Find(name))
        return *defined;
    return name;
}

// Splits at the loosest operator first: "||", then "&&", then a single comparison. So "a || b &&
// c" is read as a, or both b and c. Parentheses are refused up front because splitting would tear
// them apart.
bool qCTextPreprocessor::EvaluateCondition(const qCTStringRef<qChar>& expressionRef)
{
    View expression = ToView(expressionRef);
    if (expression.find('(') != View::npos)
    {
        AddError("#if does not handle defined() function", expressionRef);
        return false;
    }
    if (expression.find(')') != View::npos)
    {
        AddError("#if does not handle parenthesis", expressionRef);
        return false;
    }
    expression = SkipBlanks(expression);

    // ForEachPiece gives true when no piece was true, hence the outer negation. Pieces behind the
    // first true one are not evaluated and so record no errors.
    if (expression.find("||") != View::npos)
    {
        // Any piece true; stops at the first one.
        return !ForEachPiece(expression, '|', [&](View piece) { return !EvaluateCondition(ToRef(piece)); });
    }
    if (expression.find("&&") != View::npos)
        return ForEachPiece(expression, '&', [&](View piece) { return EvaluateCondition(ToRef(piece)); });

    // The first operator in this list that occurs is used, so the longer ones must come before "<"
    // and ">": "a >= b" also contains ">".
    static constexpr View kOperators[] = {"==", "!=", ">=", "<=", "<", ">"};
    for (const View op : kOperators)
    {
        const size_t at = expression.find(op);
        if (at == View::npos)
            continue;
        const qCTString<qChar> left = ResolveValue(ToRef(TrimTrailingBlanks(expression.substr(0, at))));
        const qCTString<qChar> right =
            ResolveValue(ToRef(TrimTrailingBlanks(SkipBlanks(expression.substr(at + op.size())))));
        // Equality compares the resolved text, so "1" and "01" differ. The ordering operators
        // convert first, so "10" > "9" holds because 10 is greater than 9, and a word that is no
        // number counts as 0.
        if (op == "==")
            return left == right;
        if (op == "!=")
            return !(left == right);
        const i32 a = ToInt32(ToView(left));
        const i32 b = ToInt32(ToView(right));
        if (op == ">=")
            return a >= b;
        if (op == "<=")
            return a <= b;
        if (op == "<")
            return a < b;
        return a > b;
    }

    const qCTString<qChar> value = ResolveValue(ToRef(expression));
    // Reached without any operator. A name defined with an empty value ends here, before the test
    // for defines below.
    if (value.IsEmpty())
    {
        AddError("#if does not references a value", expressionRef);
        return false;
    }
    if (IsDefined(ToRef(expression)))
    {
        AddError("Use #ifdef instead of #if for defines", expressionRef);
        return false;
    }
    // A number is true unless it is 0. An undefined word converts to 0 and is false.
    return ToInt32(ToView(value)) != 0;
}

// Only collects the message, one line each. The failure takes effect when ProcessText reaches the
// end of its text.
void qCTextPreprocessor::AddError(const char* message, const qCTStringRef<qChar>& text)
{
    const qCTStringRef<qChar> messageRef(message);
    FormatText(m_Errors, "Error : {0} at {1}", messageRef, text);
    m_Errors.AppendChar('\n');
}

bool qCTextPreprocessor::IsActive() const
{
    if (!m_bDirectives)
        return true;
    // A single false entry anywhere in the stack switches the region off, so an inner condition
    // cannot revive text inside a false outer one.
    for (const qSConditionEntry& entry : m_Conditions)
    {
        if (!entry.m_bValue)
            return false;
    }
    return true;
}

// Shortens the view at the first "//", inside quotes too, and leaves the characters alone. Blanks
// before the comment stay: "a // b" gives "a ".
void qCTextPreprocessor::StripComment(qCTStringRef<qChar>& line)
{
    const i32 at = line.IndexOf("//"_qs);
    if (at >= 0)
        line = qCTStringRef<qChar>(line.GetData(), u32(at));
}
