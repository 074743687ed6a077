// Info feeds: objects that describe themselves as key/value lines for diagnostics (the crash
// report writes every registered feed). A feed writes its lines through a qIInfoFeedParam, which
// formats them into a string (qCStringInfoFeedParam) or collects them (qCBasicInfoFeedParam).
// The registry is ordered by priority, higher first; it is used from the main thread only.
#pragma once

#include "kernel/text/String.h"
#include "platform/Types.h"
#include "kernel/containers/Vector.h"

// One entry of an error-code table for qIInfoFeedParam::AddErrorCode.
struct qSErrorCodeText
{
    u32 m_uCode;
    const char* m_pText;
};

class qIInfoFeedParam
{
public:
    // A quoted text line / a plain value line.
    virtual void AddText(const qCTStringRef<qChar>& key, const qCTStringRef<qChar>& text) = 0;
    virtual void AddValue(const qCTStringRef<qChar>& key, const qCTStringRef<qChar>& value) = 0;
    virtual ~qIInfoFeedParam() = default;

    // Value lines of other types.
    void AddBool(const qCTStringRef<qChar>& key, bool b);
    // As the brace formatter writes a float under the empty spec ("%g").
    void AddFloat(const qCTStringRef<qChar>& key, float f);
    // As the brace formatter writes 32-bit integers under the empty spec.
    void AddInt(const qCTStringRef<qChar>& key, i32 value);
    void AddUInt(const qCTStringRef<qChar>& key, u32 value);
    // "code : text" with the code as a signed decimal and the text of the first table entry with
    // that code, or "Unknown error code".
    void AddErrorCode(const qCTStringRef<qChar>& key, u32 code, const qSErrorCodeText* table, u32 count);
    template <u32 N>
    void AddErrorCode(const qCTStringRef<qChar>& key, u32 code, const qSErrorCodeText (&table)[N])
    {
        AddErrorCode(key, code, table, N);
    }
};

// Appends " * key : 'text'" and " * key : value" lines to a string it does not own.
class qCStringInfoFeedParam final : public qIInfoFeedParam
{
public:
    explicit qCStringInfoFeedParam(qCTString<qChar>& target) : m_pTarget(&target) {}
    void AddText(const qCTStringRef<qChar>& key, const qCTStringRef<qChar>& text) override;
    void AddValue(const qCTStringRef<qChar>& key, const qCTStringRef<qChar>& value) override;

private:
    qCTString<qChar>* m_pTarget;
};

// Collects the lines as (key, text) and (key, value) entries.
class qCBasicInfoFeedParam final : public qIInfoFeedParam
{
public:
    struct Entry
    {
        qCTString<qChar> m_sKey;
        qCTString<qChar> m_sText;
        u8 m_uFlag = 0;
    };

    void AddText(const qCTStringRef<qChar>& key, const qCTStringRef<qChar>& text) override;
    void AddValue(const qCTStringRef<qChar>& key, const qCTStringRef<qChar>& value) override;

    const qCTVector<Entry>& GetTexts() const { return m_aTexts; }
    const qCTVector<Entry>& GetValues() const { return m_aValues; }

private:
    qCTVector<Entry> m_aTexts;
    qCTVector<Entry> m_aValues;
};

template <>
struct qSIsRelocatable<qCBasicInfoFeedParam::Entry> : std::true_type
{
};

class qIInfoFeed
{
public:
    using Registry = qCTVector<qIInfoFeed*>;

    virtual const qCTString<qChar>& GetName() const = 0;
    virtual void Feed(qIInfoFeedParam& param) = 0;
    // A feed leaves the registry when it is destroyed.
    virtual ~qIInfoFeed();

    // Inserts the feed before the first registered feed of lower or equal priority (so among
    // equals the newest comes first). False, and nothing changes, for a feed already registered:
    // a second entry would outlive the feed's destruction.
    static bool Register(qIInfoFeed* feed);
    // Removes the feed; false when it was not registered.
    static bool Unregister(qIInfoFeed* feed);
    static bool IsRegistered(const qIInfoFeed* feed);
    static const Registry& GetRegistry();
    // Appends, per registered feed in order, "\n====  (priority) name ====\n" and its lines.
    static void DumpAll(qCTString<qChar>& out);

    i32 m_iPriority = 0;
};

// A feed of one value line with the key "Value".
class qCBasicInfoFeed : public qIInfoFeed
{
public:
    qCBasicInfoFeed() = default;
    explicit qCBasicInfoFeed(const qCTStringRef<qChar>& name) : m_sName(name) {}
    qCBasicInfoFeed(const qCTStringRef<qChar>& name, const qCTStringRef<qChar>& value) : m_sName(name), m_sValue(value)
    {
    }

    const qCTString<qChar>& GetName() const override { return m_sName; }
    void Feed(qIInfoFeedParam& param) override;

    qCTString<qChar> m_sName;
    qCTString<qChar> m_sValue;
};
