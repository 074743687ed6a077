// Texts of reflection items for tool windows and debug output: item patterns, identifiers in the
// global id format, type keys, and the display labels derived from identifiers.
#pragma once

#include "kernel/text/String.h"
#include "meta/MetaType.h"

// The global id format (empty at start): a text beginning with '%' is a printf integer format;
// otherwise one containing 'x' gives eight lower-case hexadecimal digits, one containing 's' a
// byte size with K, M or G; otherwise decimal.
void SetMetaIdFormat(const qCTStringRef<qChar>& format);
const qCTString<qChar>& GetMetaIdFormat();

// Appends value under the given format (the rules of the global id format). A printf format is
// used only for its first integer conversion: any other conversion is written as text.
void AppendMetaIdFormatted(u64 value, const qCTStringRef<qChar>& format, qCTString<qChar>& out);
// Appends an identifier in the global id format.
void AppendMetaId(u64 value, qCTString<qChar>& out);

// Appends the text of an item after a pattern (the default "l(i)" when empty): 'i' the id in the
// global id format, 'l' the label (the name when empty), 'n' the name, 'x' the item's address in
// sixteen hexadecimal digits; any other character is copied.
void AppendMetaItemText(const qIMetaItem* item, const qCTStringRef<qChar>& pattern, qCTString<qChar>& out);
void AppendMetaItemTextW(const qIMetaItem* item, const qCTStringRef<qChar>& pattern, qCTString<qCharW>& out);

// Appends the ids of a key separated by single blanks, each under format.
void AppendTypeKeyText(const qSMetaTypeKey& key, const qCTStringRef<qChar>& format, qCTString<qChar>& out);
void AppendTypeKeyTextW(const qSMetaTypeKey& key, const qCTStringRef<qChar>& format, qCTString<qCharW>& out);

// 'maxSpeed2' gives 'Max speed 2': the first character upper-cased; a blank before each digit;
// a blank before each upper-case letter, lowered; '_' as a blank; nothing for an empty text.
void MakeDisplayLabel(const qCTStringRef<qChar>& identifier, qCTString<qChar>& out);
// The name without its call prefixes: leading '_' removed, then each of "Ui", "UI", "Sc", "SC" in
// this order when the text starts with it, then leading '_' again ('_Ui_Reset' and 'Sc_Reset'
// give 'Reset').
qCTStringRef<qChar> StripCallPrefix(const qCTStringRef<qChar>& name);
