// A small line-oriented preprocessor for shader sources: include lines are expanded, #if,
// #ifdef, #ifndef, #elif, #else and #endif keep or drop lines, #define and #undef are recorded,
// // comments and empty lines go. No macro substitution in ordinary lines; conditions take
// numbers, names of defines and sums of them, without parentheses or defined().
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
    // Buffer of one read line, terminator included.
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
    ELine ProcessLine(const qChar* text, u32 length, qCTString<qChar>& output);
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
};
