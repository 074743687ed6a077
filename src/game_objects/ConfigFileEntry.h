// Two logic objects that let level scripts branch on the environment the game started in: the
// configuration-file entry reads one key of an ini file at game start and compares it with an
// expected value; the command-line argument looks one argument up by its prefix and does the same.
#pragma once

#include "game_objects/GameObject.h"

class qCConfigFileEntryGo : public qIImmaterialGo
{
    Q_META_CLASS(qCConfigFileEntryGo, 0x08658A83u)

public:
    // The game-object part, then file name, section, entry and expected value.
    bool Serialize(qISerializer& s) override;
    // Section "-" entry when both are set; else the object's name or class label.
    void GetClassLabel(qCTString<qChar>& out) const override;
    // A file name that would leave the resource root warns (pass 0).
    void Check(u32 pass, qCCheckReport& report) override;
    // The value is read again: only with file name, section and expected value set and a file
    // name that stays inside the resource root (no "..", no absolute path, no drive).
    void OnGameStart() override;

    // Whether name is a relative path that stays below its root.
    static bool IsFileNameInsideRoot(const qCTStringRef<qChar>& name);

    bool Sc_HasExpectedValue() const { return m_sReadValue == m_sExpectedValue; }
    bool Sc_HasNotExpectedValue() const { return !Sc_HasExpectedValue(); }
    const qCTString<qChar>& GetReadValue() const { return m_sReadValue; }

    qCTString<qChar> m_sFileName;
    qCTString<qChar> m_sSection;
    qCTString<qChar> m_sEntry;
    qCTString<qChar> m_sExpectedValue;

    static void _RegisterMembers(qIMetaClass* meta);

private:
    qCTString<qChar> m_sReadValue;
};

class qCCommandLineArgGo : public qIImmaterialGo
{
    Q_META_CLASS(qCCommandLineArgGo, 0x08658A7Cu)

public:
    // The value of an argument that is not on the command line.
    static constexpr const qChar* kNotFound = "<not found>";

    // The game-object part, then the name and the expected value.
    bool Serialize(qISerializer& s) override;
    // Name "=" expected value when the name is set; else the object's name or class label.
    void GetClassLabel(qCTString<qChar>& out) const override;
    // The value becomes the rest of the first argument that begins with the name, or kNotFound.
    void OnGameStart() override;

    bool Sc_IsInCommandLine() const { return !Sc_IsNotInCommandLine(); }
    bool Sc_IsNotInCommandLine() const;
    bool Sc_HasExpectedValue() const { return !m_sArgName.IsEmpty() && m_sArgValue == m_sArgExpectedValue; }
    bool Sc_HasNotExpectedValue() const { return !Sc_HasExpectedValue(); }
    const qCTString<qChar>& GetArgValue() const { return m_sArgValue; }

    qCTString<qChar> m_sArgName;
    qCTString<qChar> m_sArgExpectedValue;

    static void _RegisterMembers(qIMetaClass* meta);

private:
    qCTString<qChar> m_sArgValue;
};
