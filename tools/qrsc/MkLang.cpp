// qrsc mklang <table.csv> <text file> [--cooked]: turns a table of sentences (one a line: id, English,
// French; a first line starting "id," names the columns; fields may be double-quoted, "" being a
// quote) into the text's family: the ids in the text file, the English as the raw texts
// (".LangRAW") and the English and French translations (".LangEN", ".LangFR"), version 2, or
// version 3 marked cooked with --cooked. Files already holding their bytes are left alone.
#include "LangFile.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

int MakeLangFamily(int argc, char** argv);
bool WriteSampleFile(const std::string& folder, const std::string& file, const std::string& bytes);

namespace
{
// The fields of one line; false for an unclosed quote.
bool SplitCsvLine(const std::string& line, std::vector<std::string>& out)
{
    out.clear();
    std::string field;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i)
    {
        const char c = line[i];
        if (quoted)
        {
            if (c != '"')
                field.push_back(c);
            else if (i + 1 < line.size() && line[i + 1] == '"')
                field.push_back(line[++i]);
            else
                quoted = false;
        }
        else if (c == '"')
            quoted = true;
        else if (c == ',')
        {
            out.push_back(field);
            field.clear();
        }
        else if (c != '\r')
            field.push_back(c);
    }
    out.push_back(field);
    return !quoted;
}
} // namespace

int MakeLangFamily(int argc, char** argv)
{
    if (argc < 4 || argv[2][0] == '-' || argv[3][0] == '-')
    {
        std::fprintf(stderr, "usage: qrsc mklang <table.csv> <text file> [--cooked]\n");
        return 2;
    }
    const bool cooked = argc > 4 && std::strcmp(argv[4], "--cooked") == 0;
    std::ifstream in(argv[2], std::ios::binary);
    if (!in)
    {
        std::fprintf(stderr, "qrsc mklang: %s cannot be read\n", argv[2]);
        return 1;
    }
    std::vector<std::string> ids, english, french, fields;
    std::string line;
    for (unsigned number = 1; std::getline(in, line); ++number)
    {
        if (line.empty() || line == "\r" || (number == 1 && line.rfind("id,", 0) == 0))
            continue;
        if (!SplitCsvLine(line, fields) || fields.size() != 3 || fields[0].empty())
        {
            std::fprintf(stderr, "qrsc mklang: %s:%u: wanted id, English, French\n", argv[2], number);
            return 1;
        }
        ids.push_back(fields[0]);
        english.push_back(fields[1]);
        french.push_back(fields[2]);
    }
    const std::string text = argv[3];
    const std::string folder = std::filesystem::path(text).parent_path().string();
    const bool ok = WriteSampleFile(folder, text, LangFamilyFile(ids, cooked)) &&
                    WriteSampleFile(folder, text + ".LangRAW", LangFamilyFile(english, cooked)) &&
                    WriteSampleFile(folder, text + ".LangEN", LangFamilyFile(english, cooked)) &&
                    WriteSampleFile(folder, text + ".LangFR", LangFamilyFile(french, cooked));
    return ok ? 0 : 1;
}
