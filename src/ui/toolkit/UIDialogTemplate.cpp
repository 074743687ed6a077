/*
 * Turns a dialog described by objects into one flat block of bytes in the Windows dialog template
 * layout. The objects own their strings as heap copies, and the template owns its items. Build
 * takes the length from ComputeSize and then writes the header and the items in sequence, so a
 * field added to one must be counted in the other.
 */
#include "ui/toolkit/UIDialogTemplate.h"

#include <cstring>
#include <new>

namespace
{
// Null stays null, and the getters turn that into an empty string; longer text is cut to limit
// characters.
char* CopyText(const char* text, u32 limit)
{
    if (!text)
        return nullptr;
    u32 length = u32(std::strlen(text));
    if (length > limit)
        length = limit;
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length);
    copy[length] = 0;
    return copy;
}

struct SWriter
{
    u8* m_pAt;
    void Word(u16 v)
    {
        std::memcpy(m_pAt, &v, 2);
        m_pAt += 2;
    }
    void DWord(u32 v)
    {
        std::memcpy(m_pAt, &v, 4);
        m_pAt += 4;
    }
    // Narrow text widened byte by byte, then its terminator.
    void Text(const char* text)
    {
        for (const char* c = text; *c; ++c)
            Word(u16(u8(*c)));
        Word(0);
    }
};
} // namespace

void CXDialogItem::SetText(const char* text)
{
    delete[] m_pText;
    m_pText = CopyText(text, 0xFFFFu);
}

CXDialogTemplate::~CXDialogTemplate()
{
    for (CXDialogItem* item : m_apItems)
        delete item;
    delete[] m_pCaption;
}

void CXDialogTemplate::SetCaption(const char* caption)
{
    delete[] m_pCaption;
    m_pCaption = CopyText(caption, kMaxCaption);
}

bool CXDialogTemplate::AddItem(CXDialogItem* item)
{
    if (!item)
        return false;
    if (m_uItemCount == kMaxItems)
    {
        delete item;
        return false;
    }
    // From here the destructor frees the item; a refused item is already deleted, so the caller
    // must not touch it after false.
    m_apItems[m_uItemCount++] = item;
    return true;
}

u32 CXDialogTemplate::ComputeSize() const
{
    // The header is 22 bytes plus the widened caption and its terminator, rounded up to 4: "OK"
    // gives 22 + 6 = 28, and (4 + 27) & ~3 is 28 too.
    u32 size = (2 * u32(std::strlen(GetCaption())) + 27) & ~3u;
    for (u32 i = 0; i < m_uItemCount; ++i)
    {
        u32 item = 2 * (u32(std::strlen(m_apItems[i]->GetText())) + 1) + 24;
        // Padding belongs between items, so the last one is not rounded up.
        if (i + 1 < m_uItemCount)
            item = (item + 3) & ~3u;
        size += item;
    }
    return size;
}

bool CXDialogTemplate::Build(qCTVector<u8>& out)
{
    out.Clear();
    const u32 size = ComputeSize();
    // Room for the header's own alignment too: the caption's rounding can fall short of it.
    const u32 room = size + 8;
    u8* data = new (std::nothrow) u8[room];
    if (!data)
    {
        m_iResult = kResultNoMemory;
        return false;
    }
    // Alignment below just skips bytes, so the padding has to be zero beforehand.
    std::memset(data, 0, room);
    SWriter w{data};
    w.DWord(m_uStyle);
    w.DWord(m_uExStyle);
    w.Word(u16(m_uItemCount));
    w.Word(u16(m_iX));
    w.Word(u16(m_iY));
    w.Word(u16(m_iWidth));
    w.Word(u16(m_iHeight));
    w.Word(0); // no menu
    w.Word(0); // the default class
    w.Text(GetCaption());
    for (u32 i = 0; i < m_uItemCount; ++i)
    {
        const CXDialogItem& item = *m_apItems[i];
        while ((w.m_pAt - data) % 4)
            ++w.m_pAt;
        w.DWord(item.m_uStyle);
        w.DWord(item.m_uExStyle);
        w.Word(u16(item.m_iX));
        w.Word(u16(item.m_iY));
        w.Word(u16(item.m_iWidth));
        w.Word(u16(item.m_iHeight));
        w.Word(item.m_uId);
        // 0xFFFF announces that the class follows as an ordinal, not as a name.
        w.Word(0xFFFF);
        w.Word(item.m_uClassOrdinal);
        w.Text(item.GetText());
        w.Word(0); // no creation data
    }
    const u32 written = u32(w.m_pAt - data);
    out.Assign(data, written > size ? written : size);
    delete[] data;
    return true;
}
