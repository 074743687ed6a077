/*
 * Reads bitmap fonts from a text or binary file, fetches their page texture and answers glyph
 * lookups. LoadFromFile picks a localised file if there is one, reads it into a fresh record,
 * takes that over only on success, then gets the page and, for text fonts, derives texture
 * coordinates from its size. A code index maps code points to positions in the glyph vector, with
 * -1 for none, and the lookups go through it. MarkMissing fills a font from the system font
 * instead. SerializeFontData serves both reading and writing, so the order of its calls is the
 * binary layout.
 */
#include "render/Font.h"

#include "kernel/files/File.h"
#include "kernel/files/Path.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "kernel/text/ClosestAscii.h"
#include "kernel/text/Language.h"
#include "kernel/text/Unicode.h"
#include "meta/MetaClass.h"
#include "resources/ResourceDatabase.h"
#include "serialisation/MemoryStream.h"
#include "serialisation/ObjectBinary.h"

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <climits>
#include <cstring>

namespace
{
qCTLibrary<qCFont> gFontLibrary;
// Names the fallback font for MarkMissing and also its page: LoadPageTexture turns
// "SystemFont.fnt" into "SystemFont_0.png".
qCTGlobalResourceRef<qCFont> gSystemFont("Ui"_qs, "SystemFont.fnt"_qs);

void FillFont(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Font"_qs);
    metaClass->AddFileFilter("*.fnt;*.bft;*.bmf"_qs);
}

// ---- the text form

// The next line of at most kMaxLineLength characters (a longer one continues as the next line),
// without its line end; false at the end of the text.
bool NextLine(const char*& cursor, const char* end, char (&line)[qCFont::kMaxLineLength + 1])
{
    if (cursor >= end)
        return false;
    u32 length = 0;
    while (cursor < end && length < qCFont::kMaxLineLength)
    {
        const char c = *cursor++;
        line[length++] = c;
        if (c == '\n')
            break;
    }
    line[length] = 0;
    // An embedded zero ends the line as it would a C string.
    length = u32(std::strlen(line));
    // Drops "\r\n" as well as "\n". A blank line still returns true with an empty text, so callers
    // see it as a line of its own.
    while (length && (line[length - 1] == '\n' || line[length - 1] == '\r'))
        line[--length] = 0;
    return true;
}

bool IsFormatSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Matches line against format as scanf would ("%d" the only conversion, a space in the format
// matching any run of spaces); every value must be read. Values outside 32 bits are refused.
bool MatchLine(const char* line, const char* format, i32* values, u32 count)
{
    // Matching stops as soon as count values are read, so whatever follows the last one in the
    // line or the format is ignored: "common lineHeight=32 base=26 scaleW=256 scaleH=256 pages=1
    // packed=0" gives 32, 26, 256, 256, 1. Values read before a mismatch stay written, so the
    // array is complete only when the result is true.
    u32 read = 0;
    const char* p = line;
    for (const char* f = format; *f && read < count; ++f)
    {
        if (IsFormatSpace(*f))
        {
            while (IsFormatSpace(*p))
                ++p;
            continue;
        }
        if (f[0] == '%' && f[1] == 'd')
        {
            ++f;
            while (IsFormatSpace(*p))
                ++p;
            bool negative = false;
            if (*p == '+' || *p == '-')
                negative = *p++ == '-';
            if (*p < '0' || *p > '9')
                return false;
            i64 value = 0;
            while (*p >= '0' && *p <= '9')
            {
                value = value * 10 + (*p++ - '0');
                // One past INT_MAX is let through here because -2147483648 needs it; the test
                // after the sign is applied then refuses +2147483648. Testing at each digit also
                // keeps the 64-bit value from overflowing on a long run of digits.
                if (value > i64(INT_MAX) + 1)
                    return false;
            }
            value = negative ? -value : value;
            if (value > INT_MAX)
                return false;
            values[read++] = i32(value);
            continue;
        }
        // The end of the line is a zero, which differs from any format character, so a short line
        // fails here instead of being read past its end.
        if (*p != *f)
            return false;
        ++p;
    }
    return read == count;
}

void Refuse(const char* name, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Refuse(const char* name, const char* format, ...)
{
    char reason[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(reason, sizeof(reason), format, args);
    va_end(args);
    qLogError("Font %s: %s", name, reason);
}

// "Folder\\\\Sub\\" -> "Folder\\Sub": slashes made backslashes, doubled ones collapsed, trailing
// ones removed.
void CleanResourcePath(qCTString<>& path)
{
    path.ReplaceChar('/', '\\');
    qCTString<> out;
    for (u32 i = 0; i < path.GetLength(); ++i)
    {
        const char c = path[i];
        if (c == '\\' && out.EndsWith('\\'))
            continue;
        out.AppendChar(c);
    }
    while (out.EndsWith('\\'))
        out.TruncateBy(1);
    path = out;
}

void AppendCodePoint(qCTVector<u32>& positions, qCTVector<u32>& codePoints, u32 position, u32 codePoint)
{
    positions.Append(position);
    codePoints.Append(codePoint);
}
} // namespace

Q_META_CLASS_REGISTER(qCFont, qIResource, MetaClassOption_NoCopy, &FillFont)
Q_META_RESOURCE_REF_INSTANCE(qCTResourceRef<qCFont>)

qCTLibrary<qCFont>& GetFontLibrary()
{
    return gFontLibrary;
}

qCTGlobalResourceRef<qCFont>& GetSystemFontRef()
{
    return gSystemFont;
}

// ---- the data record

void qSFontData::Reset()
{
    // Empties the glyphs, the index and the bounds only; line height, scale, page file and the
    // other header values stay until a reader overwrites them.
    m_fMaxBottom = kEmptyMaxBottom;
    m_fMinTop = kEmptyMinTop;
    m_vGlyphs.Clear();
    m_vCodeIndex.Clear();
}

void qSFontData::ComputeBounds()
{
    m_fMaxBottom = kEmptyMaxBottom;
    m_fMinTop = kEmptyMinTop;
    for (const qSGlyph& glyph : m_vGlyphs)
    {
        // Offsets grow downwards, so a glyph's bottom is its offset plus its height. Glyphs with
        // offset 4, height 20 and offset 8, height 18 have bottoms 24 and 26 and tops 4 and 8; the
        // larger bottom, 26, and the smaller top, 4, count. Without glyphs the empty values stay.
        m_fMaxBottom = std::max(m_fMaxBottom, glyph.m_fYOffset + glyph.m_fHeight);
        m_fMinTop = std::min(m_fMinTop, glyph.m_fYOffset);
    }
}

void qSFontData::ComputeTexCoords(u32 pageWidth, u32 pageHeight)
{
    // A page that is missing or has no known size gives zero coordinates instead of a division by
    // zero. On a page 256 wide, a glyph at x 64 with width 16 runs from 0.25 to 0.3125.
    const bool sized = pageWidth != 0 && pageHeight != 0 && pageWidth != qCTexture::kNoSize &&
                       pageHeight != qCTexture::kNoSize;
    const f32 width = sized ? f32(pageWidth) : 1.0f;
    const f32 height = sized ? f32(pageHeight) : 1.0f;
    for (qSGlyph& glyph : m_vGlyphs)
    {
        glyph.m_fUMin = sized ? glyph.m_fX / width : 0.0f;
        glyph.m_fVMin = sized ? glyph.m_fY / height : 0.0f;
        glyph.m_fUMax = sized ? (glyph.m_fX + glyph.m_fWidth) / width : 0.0f;
        glyph.m_fVMax = sized ? (glyph.m_fY + glyph.m_fHeight) / height : 0.0f;
    }
}

// ---- reading and writing

bool ParseTextFont(qSFontData& data, const char* text, u64 size, const char* name)
{
    data.Reset();
    const char* cursor = text;
    const char* end = text ? text + size : text;
    char line[qCFont::kMaxLineLength + 1];

    // The info line says nothing the engine uses.
    if (!NextLine(cursor, end, line))
    {
        Refuse(name, "the file is empty");
        return false;
    }
    i32 common[5];
    if (!NextLine(cursor, end, line) ||
        !MatchLine(line, "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=%d\n", common, 5))
    {
        Refuse(name, "line 2 is not \"common lineHeight= base= scaleW= scaleH= pages=\"");
        return false;
    }
    data.m_uLineHeight = u32(common[0]);
    data.m_uBase = u32(common[1]);
    data.m_uScaleW = u32(common[2]);
    data.m_uScaleH = u32(common[3]);
    data.m_uPages = u32(common[4]);

    u32 pages = 0;
    bool more = NextLine(cursor, end, line);
    if (!more || std::strncmp(line, "page id=", 8) != 0)
    {
        Refuse(name, "line 3 is not a \"page id=\" line");
        return false;
    }
    // One page line is needed and a second is refused. The loop ends with the first line after it
    // still in the buffer, and the "chars count=" match below uses that line without reading
    // another.
    for (; more && std::strncmp(line, "page id=", 8) == 0; more = NextLine(cursor, end, line))
    {
        if (++pages > 1)
        {
            Refuse(name, "more than one page; fonts have one page");
            return false;
        }
        data.m_sPageFile.Clear();
        if (const char* file = std::strstr(line, "file=\""))
        {
            qCTStringRef<> value(file + 6);
            if (value.GetLength() && value[value.GetLength() - 1] == '"')
                value = qCTStringRef<>(value.GetData(), value.GetLength() - 1);
            data.m_sPageFile.Assign(value);
        }
    }
    i32 count = 0;
    if (!more || !MatchLine(line, "chars count=%d", &count, 1) || count < 0)
    {
        Refuse(name, "no \"chars count=\" line with a count of 0 or more after the page line");
        return false;
    }
    // Checked before the count is used to reserve memory, so a huge number in the file cannot ask
    // for a huge block.
    if (u32(count) > qCFont::kMaxGlyphCount)
    {
        Refuse(name, "%d glyphs, more than the %u a font holds", count, qCFont::kMaxGlyphCount);
        return false;
    }
    data.m_vCodeIndex.Resize(qCFont::kInitialIndexSize);
    std::fill(data.m_vCodeIndex.begin(), data.m_vCodeIndex.end(), -1);
    data.m_vGlyphs.Reserve(u32(count));
    for (i32 i = 0; i < count; ++i)
    {
        i32 v[9];
        if (!NextLine(cursor, end, line) ||
            !MatchLine(line, "char id=%d x=%d y=%d width=%d height=%d xoffset=%d yoffset=%d xadvance=%d page=%d", v,
                       9) ||
            v[0] < 0)
        {
            Refuse(name, "glyph %d of %d is not a \"char id= x= y= width= height= xoffset= yoffset= xadvance= page=\" "
                         "line with an id of 0 or more",
                   i + 1, count);
            data.Reset();
            return false;
        }
        // The id sets the size of the index, so it is bounded before the resize below.
        if (u32(v[0]) > qCFont::kMaxCodePoint)
        {
            Refuse(name, "glyph %d has the id %d, beyond Unicode", i + 1, v[0]);
            data.Reset();
            return false;
        }
        const u32 id = u32(v[0]);
        if (id >= data.m_vCodeIndex.GetCount())
        {
            // Only the new part is set to -1; entries already filled must survive. If the index
            // has 256 entries, id 8364 grows it to 8365.
            const u32 old = data.m_vCodeIndex.GetCount();
            data.m_vCodeIndex.Resize(id + 1);
            std::fill(data.m_vCodeIndex.begin() + old, data.m_vCodeIndex.end(), -1);
        }
        // Taken before the append, the count is the position that the new glyph will get. When an
        // id occurs twice the later line wins in the index, and the earlier glyph stays in the
        // vector without an entry.
        data.m_vCodeIndex[id] = i32(data.m_vGlyphs.GetCount());
        qSGlyph& glyph = *data.m_vGlyphs.AppendDefault();
        glyph.m_fX = f32(v[1]);
        glyph.m_fY = f32(v[2]);
        glyph.m_fWidth = f32(v[3]);
        glyph.m_fHeight = f32(v[4]);
        glyph.m_fXOffset = f32(v[5]);
        glyph.m_fYOffset = f32(v[6]);
        glyph.m_fXAdvance = f32(v[7]);
        glyph.m_uPage = u32(v[8]);
    }
    data.ComputeBounds();
    data.m_fScale = 1.0f;
    return true;
}

bool ReadTextFont(qSFontData& data, const qCTStringRef<>& path)
{
    qCTVector<u8> bytes;
    if (!ReadBinaryFile(qCFilePath(path), bytes))
    {
        qLogError("Font %s cannot be read", path.GetData());
        return false;
    }
    return ParseTextFont(data, reinterpret_cast<const char*>(bytes.GetData()), bytes.GetCount(),
                         qCTString<>(path).CStr());
}

bool SerializeFontData(qSFontData& data, qISerializer& s)
{
    // Saving writes the current version; loading replaces it with the file's, and the branches
    // below follow that value. The fields must keep their order, since they are passed without
    // labels.
    u32 version = qCFont::kRecordVersion;
    if (!s.SerializeUInt(version, "") || !s.SerializeFloat(data.m_fScale, "") || !s.SerializeUInt(data.m_uBase, "") ||
        !s.SerializeUInt(data.m_uLineHeight, "") || !s.SerializeUInt(data.m_uScaleW, "") ||
        !s.SerializeUInt(data.m_uScaleH, "") || !s.SerializeUInt(data.m_uPages, ""))
        return false;
    // Version 0 has two more words after the page count; both are read into the same field, so the
    // last one is kept.
    if (!s.IsSaving() && version == 0 && (!s.SerializeUInt(data.m_uPages, "") || !s.SerializeUInt(data.m_uPages, "")))
        return false;
    const bool glyphs = SerializeVectorWith(s, data.m_vGlyphs, [](qISerializer& s, qSGlyph& g, const char* label) {
        // A word ahead of each glyph is written as 0 and dropped on reading; leaving it out would
        // shift all the fields after it.
        u32 base = 0;
        return s.SerializeUInt(base, label) && s.SerializeFloat(g.m_fX, "") && s.SerializeFloat(g.m_fY, "") &&
               s.SerializeFloat(g.m_fWidth, "") && s.SerializeFloat(g.m_fHeight, "") &&
               s.SerializeFloat(g.m_fXOffset, "") && s.SerializeFloat(g.m_fYOffset, "") &&
               s.SerializeFloat(g.m_fXAdvance, "") && s.SerializeUInt(g.m_uPage, "") &&
               s.SerializeFloat(g.m_fUMin, "") && s.SerializeFloat(g.m_fVMin, "") && s.SerializeFloat(g.m_fUMax, "") &&
               s.SerializeFloat(g.m_fVMax, "");
    });
    if (!glyphs)
        return false;
    if (!s.IsSaving() && data.m_vGlyphs.GetCount() > qCFont::kMaxGlyphCount)
    {
        s.ReportError("%u glyphs, more than the %u a font holds", data.m_vGlyphs.GetCount(), qCFont::kMaxGlyphCount);
        return false;
    }
    const bool index = SerializeVectorWith(
        s, data.m_vCodeIndex, [](qISerializer& s, i32& value, const char* label) { return s.SerializeInt(value, label); });
    if (!index)
        return false;
    if (!s.IsSaving())
    {
        if (data.m_vCodeIndex.GetCount() > qCFont::kMaxCodePoint + 1)
        {
            s.ReportError("a code index of %u entries, beyond Unicode", data.m_vCodeIndex.GetCount());
            return false;
        }
        const i32 glyphCount = i32(data.m_vGlyphs.GetCount());
        for (u32 i = 0; i < data.m_vCodeIndex.GetCount(); ++i)
        {
            const i32 entry = data.m_vCodeIndex[i];
            // Lookups use these entries as positions, so each is checked: with 95 glyphs, -1 to 94
            // pass and 95 is refused.
            if (entry < -1 || entry >= glyphCount)
            {
                s.ReportError("code %u names glyph %d of %d", i, entry, glyphCount);
                return false;
            }
        }
    }
    if (version < 2)
    {
        if (!s.IsSaving())
            data.ComputeBounds();
    }
    else if (!s.SerializeFloat(data.m_fMaxBottom, "") || !s.SerializeFloat(data.m_fMinTop, ""))
        return false;
    // The page file name exists from version 3 on; for an older record the field keeps what the
    // caller had in it.
    if (version >= 3 && !s.SerializeString(data.m_sPageFile, ""))
        return false;
    return true;
}

namespace
{
// The older tagged form: the object tag, the class header (a class name, its major and minor; a
// base class's three more when the name is not "qISerializable"), then the data record. No
// version word precedes it: the rest is read as format 1.2, the oldest the loader knows (the
// record's fields read alike in every version).
bool ReadTaggedBinaryFont(qSFontData& data, qIReadBinaryStream& stream)
{
    // The tag is already consumed, so this counts the bytes after it. The upper limit leaves room
    // for the four bytes put in front without overflowing the 32-bit size.
    const i64 remaining = stream.GetRemaining();
    if (remaining < 0 || remaining > i64(0xFFFFFFFFu - 4u))
    {
        qLogError("Font %s: the tagged binary form needs its size", stream.GetName().CStr());
        return false;
    }
    // Builds the stream that the loader expects, a version word and then the content: 100
    // remaining bytes become 104, the first four holding the 2.
    qCTVector<u8> bytes;
    bytes.SetCountGrow(u32(remaining) + 4u);
    const u32 firstVersion = 2;
    std::memcpy(bytes.GetData(), &firstVersion, 4);
    if (remaining > 0 && !stream.Read(bytes.GetData() + 4, u64(remaining)))
        return false;
    qCMemoryViewStream rest(bytes.GetData(), bytes.GetCount());
    qCBinaryLoader loader;
    if (!loader.Open(rest))
        return false;
    qCTString<qChar> className;
    u32 major = 0, minor = 0;
    if (!loader.SerializeString(className, "") || !loader.SerializeUInt(major, "") || !loader.SerializeUInt(minor, ""))
        return false;
    // The base's three values must be read even though they are not used, or the data record would
    // start at the wrong place.
    if (!(className == qCTString<qChar>("qISerializable")))
    {
        qCTString<qChar> baseName;
        u32 baseMajor = 0, baseMinor = 0;
        if (!loader.SerializeString(baseName, "") || !loader.SerializeUInt(baseMajor, "") ||
            !loader.SerializeUInt(baseMinor, ""))
            return false;
    }
    if (major > 0xFFFFu || minor > 0xFFFFu)
    {
        loader.ReportError("class version %u.%u of %s is not a version", major, minor, className.CStr());
        return false;
    }
    return SerializeFontData(data, loader);
}
} // namespace

bool ReadBinaryFont(qSFontData& data, qIReadBinaryStream& stream)
{
    data.Reset();
    u32 first = 0;
    bool read = false;
    if (stream.Read(&first, 4) && first == ObjectBinary::kOpenTag)
        read = ReadTaggedBinaryFont(data, stream);
    else
    {
        // The four bytes were not the tag but belong to what the loader reads, so it must start
        // again from the first.
        stream.Rewind();
        qCBinaryLoader loader;
        read = loader.Open(stream) && SerializeFontData(data, loader);
    }
    if (read)
        return true;
    // A failed read may have filled some glyphs or index entries; they are dropped so that no
    // caller uses half a font.
    data.Reset();
    return false;
}

bool ReadBinaryFont(qSFontData& data, const qCTStringRef<>& path)
{
    qCTVector<u8> bytes;
    if (!ReadBinaryFile(qCFilePath(path), bytes))
    {
        qLogError("Font %s cannot be read", qCTString<>(path).CStr());
        return false;
    }
    if (bytes.GetCount() > 0xFFFFFFFFu)
        return false;
    qCMemoryViewStream stream(bytes.GetData(), bytes.GetCount());
    if (ReadBinaryFont(data, stream))
        return true;
    qLogError("Font %s: the binary form is refused", qCTString<>(path).CStr());
    return false;
}

bool WriteBinaryFont(qSFontData& data, const qCTStringRef<>& path)
{
    static_assert(qCBinarySaver::kVersionMinor == qCFont::kBinaryVersion, "the font's version word is the saver's");
    const qCTString<> target(path);
    qCBinarySaver saver;
    if (!saver.Open(target.CStr()))
    {
        qLogError("Font %s cannot be written", target.CStr());
        return false;
    }
    if (!SerializeFontData(data, saver))
    {
        saver.Discard();
        qLogError("Font %s cannot be written", target.CStr());
        return false;
    }
    return saver.Close();
}

void WriteTextFontString(const qSFontData& data, qCTString<>& out)
{
    // Writes the lines in the order ParseTextFont reads them, the info line included, since the
    // parser skips the first line whatever it holds. Scale, bounds and texture coordinates are
    // left out: parsing sets the first two anew and LoadFromFile the third.
    out.Clear();
    out.AppendFormat("info face=\"%s\" size=%u\r\n", "System", data.m_uLineHeight);
    out.AppendFormat("common lineHeight=%u base=%u scaleW=%u scaleH=%u pages=%u\r\n", data.m_uLineHeight, data.m_uBase,
                     data.m_uScaleW, data.m_uScaleH, data.m_uPages);
    out.AppendFormat("page id=0 file=\"%s\"\r\n", data.m_sPageFile.CStr());
    out.AppendFormat("chars count=%u\r\n", data.m_vGlyphs.GetCount());
    // Glyphs in code order, as the index names them.
    for (u32 code = 0; code < data.m_vCodeIndex.GetCount(); ++code)
    {
        const i32 index = data.m_vCodeIndex[code];
        if (index < 0 || u32(index) >= data.m_vGlyphs.GetCount())
            continue;
        const qSGlyph& g = data.m_vGlyphs[u32(index)];
        // The text form holds whole numbers, so fractions are cut: 12.75 becomes 12 and -1.5
        // becomes -1.
        out.AppendFormat("char id=%u x=%d y=%d width=%d height=%d xoffset=%d yoffset=%d xadvance=%d page=%u\r\n", code,
                         i32(g.m_fX), i32(g.m_fY), i32(g.m_fWidth), i32(g.m_fHeight), i32(g.m_fXOffset),
                         i32(g.m_fYOffset), i32(g.m_fXAdvance), g.m_uPage);
    }
}

// ---- the resource

qCFont::~qCFont()
{
    // The listener holds a pointer to this font, so it must be removed before the font is gone.
    LeaveLocalGroup();
    m_pPageTexture.Release();
}

void qCFont::LeaveLocalGroup()
{
    if (m_sLocalGroup.IsEmpty())
        return;
    RemoveLanguageListener(m_sLocalGroup, qCLanguageListener::FromMember<&qCFont::OnLanguageChanged>(this));
    m_sLocalGroup.Clear();
}

void qCFont::OnLanguageChanged(const qCTStringRef<qChar>&, u32, u32)
{
    // A font read straight from a path has no entry to reload from and keeps the language it was
    // read in.
    if (m_pDatabaseEntry)
        Reload();
}

bool qCFont::Load()
{
    qCTString<> path;
    GetReadPath(path);
    return !path.IsEmpty() && LoadFromFile(path);
}

bool qCFont::LoadFromFile(const qCTStringRef<>& path)
{
    const bool binary = path.EndsWithNoCase(".fnb"_qs);
    // A font joins its group once; a set name means that it is already listening, so a reload does
    // not add the listener again.
    if (m_sLocalGroup.IsEmpty())
    {
        const qCTStringRef<> group = GetLanguageSlotNameForFile(path, qCTStringRef<>());
        if (!group.IsEmpty() && FindLanguageSlot(group))
        {
            m_sLocalGroup.Assign(group);
            AddLanguageListener(m_sLocalGroup, qCLanguageListener::FromMember<&qCFont::OnLanguageChanged>(this));
        }
    }
    qCTString<> source(path);
    if (!m_sLocalGroup.IsEmpty())
    {
        // With the language code "fr", "Menu.fnt" is looked for as "Menu.fr.fntl" and "Menu.fnb"
        // as "Menu.fr.fnbl". Without such a file the plain one is read.
        qCTString<> localised = RemoveExtension(path);
        localised.AppendChar('.');
        localised.Append(GetLanguageCode(GetSlotLanguage(m_sLocalGroup)));
        localised.Append(binary ? ".fnbl"_qs : ".fntl"_qs);
        if (FileExists(qCFilePath(localised)))
            source = localised;
    }

    // Reading into a local keeps the font's present glyphs when the file is refused.
    qSFontData data;
    if (!(binary ? ReadBinaryFont(data, source) : ReadTextFont(data, source)))
    {
        qLogError("Font %s cannot be loaded: the system font is used in its place", source.CStr());
        return false;
    }
    m_oData = std::move(data);
    // The system font loaded in the place of another takes its own page, not one beside the other.
    const qSResourceDbEntry* entry = m_pDatabaseEntry;
    qCTString<> ownPath;
    GetReadPath(ownPath);
    // LoadPageTexture uses the entry's archive, so a relative path is passed only when there is
    // one. A font without an entry, one in the default archive or one read from another path gets
    // the system font's page.
    const bool ownFile = entry && entry->m_pArchive && entry->m_pArchive != GetDefaultArchive() &&
                         EqualsIgnoringCase(ownPath, path);
    LoadPageTexture(ownFile ? qCTStringRef<>(entry->GetRelativePath()) : qCTStringRef<>());
    if (!binary)
    {
        // The page must be fetched by now, because its real size, not the scale fields, divides
        // the glyph rectangles; without a page the coordinates become 0. A binary record brings
        // its own coordinates.
        const qCTexture* page = m_pPageTexture.Get();
        m_oData.ComputeTexCoords(page ? page->GetWidth() : 0, page ? page->GetHeight() : 0);
    }
    return true;
}

void qCFont::LoadPageTexture(const qCTStringRef<>& relativePath)
{
    qCTString<> archive;
    qCTString<> name;
    if (!relativePath.IsEmpty())
    {
        archive = m_pDatabaseEntry->m_pArchive->GetName();
        GetFolder(name, relativePath);
        name.Append(m_oData.m_sPageFile);
    }
    else
    {
        archive = gSystemFont.GetFolder();
        name = RemoveExtension(gSystemFont.GetName());
        name.Append("_0.png"_qs);
    }
    CleanResourcePath(name);
    // Holding the old page until the new one is fetched keeps its count above zero, so a reload
    // that gets the same texture does not let go of it in between.
    qCTexturePtr previous = m_pPageTexture;
    m_pPageTexture.Release();
    // Without a resource database (tools reading fonts) there is no page to get.
    if (HasResourceRoot() && GetResourceDatabase().m_lArchives.GetCount() != 0)
        GetTextureLibrary().GetResource(qCResourceRef(archive, name, qCTexture::GetStaticMetaClass()), nullptr,
                                        m_pPageTexture);
    previous.Release();
}

void qCFont::MarkMissing()
{
    m_bPlaceholder = true;
    m_bMissing = true;
    // Emptied first, so that the early returns and a failed load below leave a font without glyphs
    // rather than with old ones.
    m_oData.Reset();
    m_pPageTexture.Release();
    const qCResourceDatabase& database = GetResourceDatabase();
    if (!database.m_bUseCookEntries && !database.m_bLoadNotCooked)
        return;
    qCTString<> path;
    if (qCArchive* ui = FindArchive(gSystemFont.GetFolder(), true))
    {
        path = ui->GetFolderPath();
        path.Append(gSystemFont.GetName());
        if (!FileExists(qCFilePath(path)))
        {
            qCTString<> cooked;
            BuildCookedPath(*ui, gSystemFont.GetName(), "_Cooking"_qs, cooked);
            // From here an empty path means that nothing was found. The cooked name is tried as it
            // is, then with .fnb, then with .fnt, and the first file that exists is taken.
            path.Clear();
            for (const qCTStringRef<>& extension : {""_qs, ".fnb"_qs, ".fnt"_qs})
            {
                qCTString<> candidate(cooked);
                candidate.Append(extension);
                if (!cooked.IsEmpty() && FileExists(qCFilePath(candidate)))
                {
                    path = candidate;
                    break;
                }
            }
        }
    }
    if (path.IsEmpty())
    {
        qLogError("Font: the system font %s\\%s is missing; the font stays empty", gSystemFont.GetFolder().CStr(),
                  gSystemFont.GetName().CStr());
        return;
    }
    LoadFromFile(path);
}

void qCFont::Reset()
{
    m_oData.Reset();
    // Remembered before the release, since only afterwards does the count show whether this font
    // was the last user.
    qCTexture* page = m_pPageTexture.Get();
    m_pPageTexture.Release();
    // The page goes with its last font rather than waiting in the texture library.
    if (page && page->GetLibrary() == &GetTextureLibrary() && page->GetReferenceCount() == 0)
        GetTextureLibrary().RemoveResource(page);
    m_bPlaceholder = false;
    qIResource::Reset();
}

void qCFont::GetInfo(qCTString<>& out) const
{
    out.Clear();
    out.AppendFormat("%u glyphs, line height %u", m_oData.m_vGlyphs.GetCount(), m_oData.m_uLineHeight);
}

// ---- glyphs

const qSGlyph* qCFont::FindGlyphExact(u32 codePoint) const
{
    if (codePoint >= m_oData.m_vCodeIndex.GetCount())
        return nullptr;
    const i32 index = m_oData.m_vCodeIndex[codePoint];
    return index >= 0 && u32(index) < m_oData.m_vGlyphs.GetCount() ? &m_oData.m_vGlyphs[u32(index)] : nullptr;
}

const qSGlyph* qCFont::FindGlyph(u32 codePoint) const
{
    // The first lookup, then at most kMaxGlyphReplacements closer characters.
    for (u32 step = 0; step <= kMaxGlyphReplacements && codePoint != 0; ++step)
    {
        if (const qSGlyph* glyph = FindGlyphExact(codePoint))
            return glyph;
        // The replacement may lack a glyph as well, hence the loop; 0 ends it, and the step limit
        // stops a character that keeps mapping to itself.
        codePoint = ToClosestAsciiChar(codePoint);
    }
    return nullptr;
}

const qSGlyph* qCFont::FindGlyphOrDel(u32 codePoint) const
{
    if (const qSGlyph* glyph = FindGlyphExact(codePoint))
        return glyph;
    // Code 127 stands in for a missing glyph here; no closer character is tried, unlike in
    // FindGlyph.
    return m_oData.m_vCodeIndex.GetCount() > 127 ? FindGlyphExact(127) : nullptr;
}

const qSGlyph* qCFont::FindLayoutGlyph(u32 codePoint) const
{
    for (u32 step = 0; step <= kMaxGlyphReplacements && codePoint != 0; ++step)
    {
        const qSGlyph* glyph = FindGlyphExact(codePoint);
        // A glyph without advance counts as missing, as it does in CollectMissingGlyphs, and a
        // closer character is tried in its place.
        if (glyph && glyph->m_fXAdvance != 0.0f)
            return glyph;
        codePoint = ToClosestAsciiChar(codePoint);
    }
    return nullptr;
}

f32 qCFont::GetTextHeight(const qCTStringRef<qChar>& utf8) const
{
    // Each line feed adds a line, a trailing one included: "a\nb\n" at line height 20 gives 60,
    // and an empty text still gives 20.
    u32 lines = 1;
    for (qChar c : utf8)
        lines += c == '\n';
    return f32(m_oData.m_uLineHeight) * f32(lines);
}

f32 qCFont::GetTextHeight(const qCTStringRef<qCharW>& wide) const
{
    u32 lines = 1;
    for (qCharW c : wide)
        lines += c == u'\n';
    return f32(m_oData.m_uLineHeight) * f32(lines);
}

void qCFont::CollectMissingGlyphs(const qCTStringRef<qChar>& utf8, qCTVector<u32>& positions,
                                  qCTVector<u32>& codePoints) const
{
    u32 state = qSUnicode::kAccept;
    u32 codePoint = 0;
    u32 position = 0;
    for (qChar c : utf8)
    {
        state = qSUnicode::DecodeStep(state, codePoint, u8(c));
        // Invalid UTF-8 ends the search; what was found before it stays in the vectors.
        if (state == qSUnicode::kReject)
            return;
        if (state != qSUnicode::kAccept)
            continue;
        if (codePoint >= 32)
        {
            const qSGlyph* glyph = FindGlyphExact(codePoint);
            if (!glyph || glyph->m_fXAdvance == 0.0f)
                AppendCodePoint(positions, codePoints, position, codePoint);
        }
        // Counts characters, not bytes: in "aéb" the b is at position 2 though its byte offset is
        // 3.
        ++position;
    }
}

void qCFont::CollectMissingGlyphs(const qCTStringRef<qCharW>& wide, qCTVector<u32>& positions,
                                  qCTVector<u32>& codePoints) const
{
    for (u32 i = 0; i < wide.GetLength(); ++i)
    {
        const u32 c = wide[i];
        // Only the line feed is passed over here: a tab without a glyph is reported, while the
        // UTF-8 form skips it. Positions are indices of wide characters, each looked up by itself.
        if (c == '\n')
            continue;
        const qSGlyph* glyph = FindGlyphExact(c);
        if (!glyph || glyph->m_fXAdvance == 0.0f)
            AppendCodePoint(positions, codePoints, i, c);
    }
}
