/*
 * Turns the registered meta classes into text rows by walking the registry once and sorting the
 * result. CollectMetaRows hands each class to AddClassRows, which sends enumerations to
 * AddEnumRows and gives other classes a class row followed by one member row per field, method and
 * function. Rows are built by appending to a string: the Append helpers write the tab, the field
 * name and the escaped value, and ClassKey supplies the key that ties value and member rows to
 * their class. GetMetaRowField and GetMetaRowKey take such rows apart again and depend on a raw
 * tab occurring only between columns.
 */
#include "meta/MetaDump.h"

#include "meta/EnumMetaClass.h"
#include "meta/GoPtrMetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaRegistry.h"
#include "meta/ResourceRefMetaClass.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace
{
void AppendEscaped(std::string& row, const char* text, u32 length)
{
    for (u32 i = 0; i < length; ++i)
    {
        // Escaping the backslash too keeps the result unambiguous: a real tab becomes \t, while a
        // backslash followed by the letter t becomes \\t.
        switch (text[i])
        {
        case '\\': row += "\\\\"; break;
        case '\t': row += "\\t"; break;
        case '\r': row += "\\r"; break;
        case '\n': row += "\\n"; break;
        default: row += text[i];
        }
    }
}

void AppendText(std::string& row, const char* field, const qCTString<qChar>& text)
{
    row += '\t';
    row += field;
    row += '=';
    // An empty text still leaves "name=" in the row, so rows of one kind have the same fields in
    // the same order.
    if (!text.IsEmpty())
        AppendEscaped(row, text.CStr(), text.GetLength());
}

void AppendText(std::string& row, const char* field, const char* text)
{
    row += '\t';
    row += field;
    row += '=';
    AppendEscaped(row, text, u32(std::char_traits<char>::length(text)));
}

void AppendHex(std::string& row, const char* field, u32 value)
{
    char buffer[16];
    // The padding gives ids and flags a fixed width, so 0x1234 is written as 0x00001234. That is
    // ten characters and the terminator, within the 16 bytes.
    std::snprintf(buffer, sizeof(buffer), "0x%08" PRIX32, value);
    AppendText(row, field, buffer);
}

// The key column of a class: its name, or its type id when it has none.
std::string ClassKey(const qIMetaClass* meta)
{
    std::string key;
    if (!meta->GetName().IsEmpty())
        AppendEscaped(key, meta->GetName().CStr(), meta->GetName().GetLength());
    else
    {
        char buffer[16];
        std::snprintf(buffer, sizeof(buffer), "#0x%08" PRIX32, meta->GetTypeId());
        key = buffer;
    }
    return key;
}

std::string TypeName(const qIMetaType* type)
{
    // A null type yields an empty text, which the dump shows as "type=".
    if (!type)
        return std::string();
    qCTString<qChar> name;
    type->AppendName(name);
    return name.IsEmpty() ? std::string() : std::string(name.CStr(), name.GetLength());
}

// The abbreviation of a unit, or "" for none.
std::string UnitText(const qCUnit* unit)
{
    return unit ? std::string(unit->GetAbbreviation().GetData(), unit->GetAbbreviation().GetLength()) : std::string();
}

const char* MemberKindName(u32 kind)
{
    switch (kind)
    {
    case MetaKind_Attribute: return "attribute";
    case MetaKind_Property: return "property";
    case MetaKind_Method: return "method";
    case MetaKind_Function: return "function";
    default: return "member";
    }
}

void AddMemberRow(std::vector<std::string>& rows, const std::string& owner, const qIMetaMember* member)
{
    // The owner is a key from ClassKey and already escaped; escaping it again would double its
    // backslashes.
    std::string row = "member\t" + owner + '\t';
    AppendEscaped(row, member->GetName().CStr(), member->GetName().GetLength());
    AppendText(row, "kind", MemberKindName(member->GetKind()));
    AppendHex(row, "id", member->GetId());
    AppendText(row, "type", TypeName(member->GetValueType()).c_str());
    AppendText(row, "label", member->GetLabel());
    AppendText(row, "group", member->GetGroup());
    std::string unit;
    std::string shown;
    qCTString<qChar> range;
    // Units and constraints exist only on fields. For methods and functions the cast gives null
    // and the three texts stay empty, but their columns are written all the same.
    if (const auto* field = dynamic_cast<const qIMetaField*>(member))
    {
        unit = UnitText(field->GetUnitConvert().GetStorageUnit());
        shown = UnitText(field->GetUnitConvert().GetDisplayUnit());
        field->DescribeConstraints(range);
    }
    AppendText(row, "unit", unit.c_str());
    AppendText(row, "shown", shown.c_str());
    AppendText(row, "range", range);
    AppendHex(row, "flags", member->GetFlags());
    AppendText(row, "description", member->GetDescription());
    rows.push_back(std::move(row));
}

void AddEnumRows(std::vector<std::string>& rows, const qCEnumMetaClass* meta)
{
    // The same key starts the enum row and its value rows, which is how a reader matches them.
    const std::string key = ClassKey(meta);
    std::string row = "enum\t" + key;
    AppendHex(row, "id", meta->GetTypeId());
    AppendText(row, "label", meta->GetLabel());
    AppendText(row, "description", meta->GetDescription());
    rows.push_back(std::move(row));
    for (u32 i = 0; i < meta->GetValueCount(); ++i)
    {
        const qCMetaEnumValue* value = meta->GetValueAt(i);
        std::string valueRow = "value\t" + key + '\t';
        AppendEscaped(valueRow, value->GetName().CStr(), value->GetName().GetLength());
        AppendText(valueRow, "value", std::to_string(value->GetValue()).c_str());
        AppendHex(valueRow, "id", value->GetId());
        AppendText(valueRow, "label", value->GetLabel());
        AppendText(valueRow, "description", value->GetDescription());
        rows.push_back(std::move(valueRow));
    }
}

void AddClassRows(std::vector<std::string>& rows, const qIMetaClass* meta)
{
    // Tested first because an enumeration is also a meta class; it gets rows of its own kind and
    // neither a class row nor member rows.
    if (const auto* enumeration = dynamic_cast<const qCEnumMetaClass*>(meta))
    {
        AddEnumRows(rows, enumeration);
        return;
    }
    const std::string key = ClassKey(meta);
    std::string row = "class\t" + key;
    AppendHex(row, "id", meta->GetTypeId());
    const qIMetaClass* base = meta->GetBaseClass();
    // The temporary key lives until the end of the full expression, so its c_str() stays valid
    // during the call. A class without a base gets an empty field.
    AppendText(row, "base", base ? ClassKey(base).c_str() : "");
    const qSClassVersion version = meta->GetClassVersion();
    AppendText(row, "version", (std::to_string(version.m_u16Major) + '.' + std::to_string(version.m_u16Minor)).c_str());
    AppendHex(row, "flags", meta->GetFlags());
    // Pointer and reference meta classes copy through their own types, always.
    const auto* concrete = dynamic_cast<const qCMetaClass*>(meta);
    const bool copies = concrete ? concrete->CanCopy()
                                 : dynamic_cast<const qIGoPtrMetaClass*>(meta) ||
                                       dynamic_cast<const qIResourceRefMetaClass*>(meta);
    AppendText(row, "copy", copies ? "yes" : "no");
    AppendText(row, "label", meta->GetLabel());
    AppendText(row, "category", GetCategory(meta).GetName());
    AppendText(row, "description", meta->GetDescription());
    rows.push_back(std::move(row));
    // The order of the lists does not show in the final dump, since CollectMetaRows sorts the rows
    // afterwards.
    for (EMetaMemberList list : {EMetaMemberList::Fields, EMetaMemberList::Methods, EMetaMemberList::Functions})
        for (const qIMetaMember* member : meta->GetMemberList(list))
            AddMemberRow(rows, key, member);
}
} // namespace

void CollectMetaRows(std::vector<std::string>& rows)
{
    rows.clear();
    for (const qIMetaClass* meta : MetaRegistry().m_vClasses)
        AddClassRows(rows, meta);
    // Sorting makes the dump independent of registration order. As the kind comes first, class
    // rows precede enum rows, then member rows, then value rows.
    std::sort(rows.begin(), rows.end());
}

std::string GetMetaRowField(const std::string& row, const char* field)
{
    // The tab in front and the '=' behind make the search match a whole field name: "id" finds
    // "\tid=" but not the end of "\tgrid=". The text returned is still escaped.
    const std::string prefix = std::string("\t") + field + '=';
    const std::size_t at = row.find(prefix);
    if (at == std::string::npos)
        return std::string();
    const std::size_t start = at + prefix.size();
    const std::size_t end = row.find('\t', start);
    return row.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string GetMetaRowKey(const std::string& row)
{
    std::size_t end = 0;
    while (true)
    {
        const std::size_t tab = row.find('\t', end);
        if (tab == std::string::npos)
            return row;
        const std::size_t next = row.find('\t', tab + 1);
        // Walks the columns until one holds '='. For "value", "EColor", "Red", "value=1" the
        // second and third columns pass, the fourth stops the walk, and the key is the first three
        // with their tabs. A row without such a column is its own key.
        const std::string column = row.substr(tab + 1, next == std::string::npos ? std::string::npos : next - tab - 1);
        if (column.find('=') != std::string::npos)
            return row.substr(0, tab);
        end = tab + 1;
    }
}
