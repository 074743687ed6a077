// The registry dump: one text row per registered class, enumeration, enumeration value and member,
// sorted, for tools and for the test that holds the registry to its expected rows.
//
// Rows are tab-separated: a kind and a key, then name=value fields, always in this order:
//     class   <name>  id= base= version= flags= copy= label= category= description=
//     enum    <name>  id= label= description=
//     value   <enum>  <name>  value= id= label= description=
//     member  <class> <name>  kind= id= type= label= group= unit= shown= range= flags= description=
// (unit: the unit the value is stored in; shown: the unit tools show it in, when another)
// Texts escape backslash, tab, carriage return and line feed as \\, \t, \r and \n.
#pragma once

#include <string>
#include <vector>

// The rows of every class registered now, sorted (byte order).
void CollectMetaRows(std::vector<std::string>& rows);

// The value of a field of a row ("" when the row has none), and the row's key (its first columns
// up to the first name=value field).
std::string GetMetaRowField(const std::string& row, const char* field);
std::string GetMetaRowKey(const std::string& row);
