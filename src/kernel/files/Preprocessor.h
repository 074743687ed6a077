// A small line-oriented preprocessor for shader sources: include lines are expanded, #if,
// #ifdef, #ifndef, #elif, #else and #endif keep or drop lines, #define and #undef are recorded,
// // comments and empty lines go. No macro substitution in ordinary lines; conditions take
// numbers, names of defines and sums of them, without parentheses or defined().
//
// Included names are looked up only inside the include folders: a rooted name or one climbing
// above the folders with ".." is refused. Files, includes, nesting and the text made are bounded,
// so that a hostile source cannot make a run read a device, hang or exhaust memory. A failed
// include is an error (error text and log) naming the file.
#pragma once

#include "kernel/containers/Map.h"
#include "kernel/containers/Relocatable.h"
#include "kernel/text/String.h"
#include "platform/Types.h"
#include "kernel/containers/Vector.h"

struct qSConditionEntry
{
    // Pushed by an #elif: #endif pops the whole chain.
    bool m_bChained = false;
    bool m_bValue = false;
    qCTString<qChar> m_Text;
};
template <>
struct qSIsRelocatable<qSConditionEntry> : std::true_type
{
};

class qCTextPreprocessor
{
public:
    // Include lines nested deeper than this fail the run (a file including itself would
    // otherwise never end).
    static constexpr u32 kMaxIncludeDepth = 32;
    // Include lines expanded by one run, at any depth (a file including the next one twice, ten
    // files deep, would otherwise expand a thousand times).
    static constexpr u32 kMaxIncludeCount = 1024;
    // Largest file read, and the most text one run may append to its output.
    static constexpr u32 kMaxFileSize = 4u << 20;
    static constexpr u32 kMaxOutputLength = 16u << 20;
    // Buffer of one read line, terminator included: a line holds at most kLineBufferSize - 2
    // bytes before its line feed.
    static constexpr u32 kLineBufferSize = 8196;

    qCTextPreprocessor() = default;
    qCTextPreprocessor(const qCTextPreprocessor&) = delete;
    qCTextPreprocessor& operator=(const qCTextPreprocessor&) = delete;

    // Resets errors, conditions and defines, defines every "-DNAME[=VALUE]" of the null-terminated
    // options (null: none), then expands fileName into output (appended to, not cleared). True
    // when the whole text was read and no error was recorded.
    bool Preprocess(const char* const* options, const qCTVector<qCTString<qChar>>& includeFolders, bool directives,
                    const qCTStringRef<qChar>& fileName, qCTString<qChar>& output);
    // The folder of fileName is the only include folder.
    bool PreprocessInFolder(const qCTStringRef<qChar>& fileName, qCTString<qChar>& output, const char* const* options,
                            bool directives);

    // One file into output: the first file of a run (it starts the run's bounds; its name may be
    // rooted) or the file of an include line.
    bool ProcessFile(const qCTStringRef<qChar>& fileName, qCTString<qChar>& output);

    bool IsDefined(const qCTStringRef<qChar>& name) const;
    void AddDefine(const qCTStringRef<qChar>& text);
    qCTString<qChar> ResolveValue(const qCTStringRef<qChar>& text);
    bool EvaluateCondition(const qCTStringRef<qChar>& expression);
    void AddError(const char* message, const qCTStringRef<qChar>& text);
    bool IsActive() const;
    // Cuts the line at its first "//".
    static void StripComment(qCTStringRef<qChar>& line);

    const qCTString<qChar>& GetErrors() const { return m_Errors; }
    const qCTMap<qCTString<qChar>, qCTString<qChar>>& GetDefines() const { return m_Defines; }
    void SetExpandIncludes(bool expand) { m_bExpandIncludes = expand; }

private:
    enum class ELine
    {
        Next,
        Fail,
    };
    // The lines of one file's text; true at its end when no error was recorded.
    bool ProcessText(const qChar* text, u32 size, qCTString<qChar>& output);
    ELine ProcessLine(const qChar* text, u32 length, qCTString<qChar>& output);
    // Reports the failure with the file being read and answers false. A refusal (recorded) also goes
    // to the error text; a file that cannot be found or read leaves the error text untouched.
    bool FailInclude(const char* message, const qCTStringRef<qChar>& name, bool recorded = true);
    ELine ProcessDirective(const qCTStringRef<qChar>& line, const qCTStringRef<qChar>& directive,
                           qCTString<qChar>& output);
    void AddOption(const char* option);

    const char* const* m_pOptions = nullptr;
    qCTVector<qCTString<qChar>> m_IncludeFolders;
    qCTVector<qSConditionEntry> m_Conditions;
    qCTMap<qCTString<qChar>, qCTString<qChar>> m_Defines;
    qCTString<qChar> m_Errors;
    bool m_bDirectives = false;
    bool m_bExpandIncludes = true;
    // Files open at once: the first plus its nested includes.
    u32 m_uDepth = 0;
    // Bounds of the current run.
    u32 m_uIncludeCount = 0;
    u32 m_uOutputStart = 0;
    // The file being read (null between runs).
    const qCTString<qChar>* m_pCurrentPath = nullptr;
};
