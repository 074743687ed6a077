/*
 * Keeps the list of info feeds and turns what they report into text lines or stored entries. The
 * typed Add functions reduce their value to text and end in the virtual AddValue, so an output
 * class supplies just AddText and AddValue. DumpAll walks the registry in priority order and gives
 * each feed a param that writes into the caller's string. The registry holds bare pointers it does
 * not own; a feed's destructor takes its own pointer out.
 */
#include "kernel/system/InfoFeed.h"

#include "kernel/text/Format.h"
#include "kernel/text/ValueWriters.h"

#include <cinttypes>

namespace
{
// Set once the registry is gone at shutdown, so that feeds destroyed later leave it alone.
constinit bool gRegistryDestroyed = false;

// Ties the registry's lifetime to the flag above: once this destructor has run, Holder answers
// null, and a feed destroyed later skips the vector instead of touching a dead one.
struct RegistryHolder
{
    qIInfoFeed::Registry m_aFeeds;
    ~RegistryHolder()
    {
        m_aFeeds.Clear();
        gRegistryDestroyed = true;
    }
};

// Built on first use, so feeds that register during static initialisation find it.
RegistryHolder* Holder()
{
    if (gRegistryDestroyed)
        return nullptr;
    static RegistryHolder holder;
    return &holder;
}

// GetRegistry returns a reference, so it needs an empty list to refer to when Holder gives null.
const qIInfoFeed::Registry kNoFeeds;

// A number's text as an empty placeholder writes it.
template <class T>
qCTString<qChar> NumberText(T value)
{
    qCTString<qChar> text;
    AppendNumber(text, value);
    return text;
}
} // namespace

void qIInfoFeedParam::AddBool(const qCTStringRef<qChar>& key, bool b)
{
    AddValue(key, b ? "true"_qs : "false"_qs);
}

void qIInfoFeedParam::AddFloat(const qCTStringRef<qChar>& key, float f)
{
    AddValue(key, NumberText(f));
}

void qIInfoFeedParam::AddInt(const qCTStringRef<qChar>& key, i32 value)
{
    AddValue(key, NumberText(value));
}

void qIInfoFeedParam::AddUInt(const qCTStringRef<qChar>& key, u32 value)
{
    AddValue(key, NumberText(value));
}

void qIInfoFeedParam::AddErrorCode(const qCTStringRef<qChar>& key, u32 code, const qSErrorCodeText* table, u32 count)
{
    qCTString<qChar> text;
    // The cast makes high codes negative: 0xFFFFFFFF is written as "-1 : ".
    text.AppendFormat("%" PRIi32 " : ", i32(code));
    const char* name = "Unknown error code";
    // A null table skips the loop and keeps the default name.
    for (u32 i = 0; table && i < count; ++i)
    {
        if (table[i].m_uCode == code)
        {
            // A matching entry without text still ends the search and leaves nothing after the
            // colon.
            name = table[i].m_pText ? table[i].m_pText : "";
            break;
        }
    }
    text.AppendCStr(name);
    AddValue(key, text);
}

void qCStringInfoFeedParam::AddText(const qCTStringRef<qChar>& key, const qCTStringRef<qChar>& text)
{
    qCTString<qChar>& out = *m_pTarget;
    out.Append(" * "_qs);
    out.Append(key);
    out.Append(" : '"_qs);
    out.Append(text);
    out.Append("'\n"_qs);
}

void qCStringInfoFeedParam::AddValue(const qCTStringRef<qChar>& key, const qCTStringRef<qChar>& value)
{
    qCTString<qChar>& out = *m_pTarget;
    out.Append(" * "_qs);
    out.Append(key);
    out.Append(" : "_qs);
    out.Append(value);
    out.AppendChar('\n');
}

void qCBasicInfoFeedParam::AddText(const qCTStringRef<qChar>& key, const qCTStringRef<qChar>& text)
{
    Entry* entry = m_aTexts.AppendDefault();
    entry->m_sKey.Assign(key);
    entry->m_sText.Assign(text);
}

void qCBasicInfoFeedParam::AddValue(const qCTStringRef<qChar>& key, const qCTStringRef<qChar>& value)
{
    Entry* entry = m_aValues.AppendDefault();
    entry->m_sKey.Assign(key);
    entry->m_sText.Assign(value);
}

qIInfoFeed::~qIInfoFeed()
{
    // Does nothing for a feed that was not registered or when the registry is already gone.
    Unregister(this);
}

bool qIInfoFeed::Register(qIInfoFeed* feed)
{
    RegistryHolder* holder = Holder();
    if (!holder || !feed || holder->m_aFeeds.Contains(feed))
        return false;
    Registry& feeds = holder->m_aFeeds;
    u32 at = 0;
    // Equal priority stops the walk: with 5, 3, 3 registered, a new 3 goes in at index 1. The
    // place is chosen only here, so the priority must be set before registering; a later change
    // does not move the feed.
    while (at < feeds.GetCount() && feeds[at]->m_iPriority > feed->m_iPriority)
        ++at;
    *feeds.InsertAt(at) = feed;
    return true;
}

bool qIInfoFeed::Unregister(qIInfoFeed* feed)
{
    RegistryHolder* holder = Holder();
    return holder && holder->m_aFeeds.Remove(feed);
}

bool qIInfoFeed::IsRegistered(const qIInfoFeed* feed)
{
    RegistryHolder* holder = Holder();
    // The vector stores non-const pointers, hence the cast; the feed itself is not changed.
    return holder && holder->m_aFeeds.Contains(const_cast<qIInfoFeed*>(feed));
}

const qIInfoFeed::Registry& qIInfoFeed::GetRegistry()
{
    RegistryHolder* holder = Holder();
    return holder ? holder->m_aFeeds : kNoFeeds;
}

void qIInfoFeed::DumpAll(qCTString<qChar>& out)
{
    const Registry& feeds = GetRegistry();
    // This walks the live registry by index, so a Feed call that registers or unregisters feeds
    // would shift the entries under the loop.
    for (u32 i = 0; i < feeds.GetCount(); ++i)
    {
        qIInfoFeed* feed = feeds[i];
        out.Append("\n==== "_qs);
        out.Append(" ("_qs);
        FormatArgI32<qChar>(&feed->m_iPriority, out, GetDefaultFormatSpec());
        out.Append(") "_qs);
        out.Append(feed->GetName());
        out.Append(" ====\n"_qs);
        qCStringInfoFeedParam param(out);
        feed->Feed(param);
    }
}

void qCBasicInfoFeed::Feed(qIInfoFeedParam& param)
{
    param.AddValue("Value"_qs, m_sValue);
}
