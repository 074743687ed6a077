/*
 * Checks the identifier stored with a level: which short ids its setter accepts, what its colour
 * setter does to alpha, when it counts as valid, and how it is copied and stored. A filled sample
 * object feeds the validity, copy and storage tests. The storage test saves it as text, loads it
 * back, then cuts that same text down to the shape of older minor versions and loads those too.
 * The meta system is started before the first test, because property lookup and meta copying go
 * through the class's meta object.
 */
#include "game_framework/LevelIdentifier.h"

#include "kernel/system/LogTestSupport.h"
#include "kernel/system/MessageBox.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/SerializableText.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class LevelIdentifierTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }

    static qCGameLevelIdentifier Sample()
    {
        qCGameLevelIdentifier id;
        id.m_oIdentifier.m_oRef.Set("Levels"_qs, "Game\\Game_Root.level.ot"_qs);
        id.m_oIdentifier.m_oId = {0x11111111u, 0x22222222u, 0x33333333u, 0x44444444u};
        id.UiSetShortId("Root"_qs);
        id.UiSetEditorFolder("Game"_qs);
        // Red is 0.25 and not 1, so a loaded object that shows red 1 must have its default colour.
        // These channel values are exact in binary, which lets the tests compare floats for
        // equality.
        id.UiSetEditorColor(qCColor(0.25f, 0.5f, 0.75f, 0.0f));
        return id;
    }
};
} // namespace

TEST_F(LevelIdentifierTest, ShortIdRefusesReservedTokens)
{
    struct SCase
    {
        const char* m_pValue;
        const char* m_pToken; // null: accepted
    };
    const SCase cases[] = {
        {"Hub", nullptr},
        {"Hub:East", ":"},
        {"levelA", "level"},
        {"myscene:", "scene"}, // both the scene token and a colon: the first in reserved order
        {"siblingX", "sibling"},
        {"Level", nullptr}, // tokens are case-sensitive
    };
    for (const SCase& c : cases)
    {
        qCGameLevelIdentifier id;
        // An accepted id goes in first to make a refusal visible: the setter must then leave "Old"
        // in place. This happens before the log capture starts, so the captured text belongs to
        // the second call alone.
        id.UiSetShortId("Old"_qs);
        CLogCapture log;
        id.UiSetShortId(qCTString<qChar>(c.m_pValue));
        if (!c.m_pToken)
        {
            EXPECT_EQ(id.UiGetShortId(), qCTString<qChar>(c.m_pValue));
            EXPECT_TRUE(log.Text().empty()) << log.Text();
            continue;
        }
        EXPECT_EQ(id.UiGetShortId(), "Old"_qs) << c.m_pValue;
        // Headless, the box's text goes to the log.
        const std::string message = std::string("Invalid short ID, must not contain '") + c.m_pToken + "'";
        EXPECT_TRUE(log.Contains({"Message", message.c_str()})) << c.m_pValue << ": " << log.Text();
    }
    // The help text is the reflected property's own description, as the tools show it.
    auto* property = qCGameLevelIdentifier::s_pMetaClass->FindPropertyByName<qIMetaProperty>(
        "UiGetShortId/UiSetShortId"_qs, false);
    ASSERT_NE(property, nullptr);
    const qCTString<qChar>& help = property->GetDescription();
    EXPECT_EQ(help, "Used for pointing objects in this level. Must not contain 'level', 'scene', 'sibling', ':'"_qs);
}

TEST_F(LevelIdentifierTest, EditorColorKeepsAlphaAtOne)
{
    qCGameLevelIdentifier id;
    const qCColor white = id.UiGetEditorColor();
    // Four channels at 1 add up to 4: a new identifier is opaque white.
    EXPECT_EQ(white.m_fR + white.m_fG + white.m_fB + white.m_fA, 4.0f);
    id.UiSetEditorColor(qCColor(0.5f, 0.5f, 0.5f, 0.2f));
    const qCColor c = id.UiGetEditorColor();
    EXPECT_EQ(c.m_fR, 0.5f);
    EXPECT_EQ(c.m_fB, 0.5f);
    EXPECT_EQ(c.m_fA, 1.0f);
}

TEST_F(LevelIdentifierTest, ValidityAndMetaCopy)
{
    qCGameLevelIdentifier id = Sample();
    EXPECT_TRUE(id.IsValid());
    // Each copy loses one half of the reference, the id or the path, which shows that validity
    // needs both.
    qCGameLevelIdentifier noId = id;
    noId.m_oIdentifier.m_oId.Clear();
    EXPECT_FALSE(noId.IsValid());
    qCGameLevelIdentifier noPath = id;
    noPath.m_oIdentifier.m_oRef.Clear();
    EXPECT_FALSE(noPath.IsValid());

    qIMetaClass* meta = qCGameLevelIdentifier::s_pMetaClass;
    ASSERT_NE(meta, nullptr);
    EXPECT_EQ(meta->GetLabel(), "Level identifier"_qs);
    auto* copy = static_cast<qCGameLevelIdentifier*>(static_cast<qCMetaClass*>(meta)->CreateInstance());
    ASSERT_NE(copy, nullptr);
    // CreateInstance returns a constructed object, while CopyConstruct builds one in raw storage,
    // so the first object is destroyed in place to leave only its memory. The delete at the end
    // then destroys the copy and frees that memory.
    copy->~qCGameLevelIdentifier();
    ASSERT_TRUE(meta->CopyConstruct(copy, &id));
    EXPECT_EQ(copy->m_oIdentifier.m_oRef, id.m_oIdentifier.m_oRef);
    EXPECT_EQ(copy->m_oIdentifier.m_oId, id.m_oIdentifier.m_oId);
    EXPECT_EQ(copy->m_sShortId, id.m_sShortId);
    EXPECT_EQ(copy->m_sEditorFolder, id.m_sEditorFolder);
    EXPECT_EQ(copy->UiGetEditorColor().m_fG, 0.5f);
    delete copy;
}

TEST_F(LevelIdentifierTest, StoredVersionsRead)
{
    qCGameLevelIdentifier id = Sample();
    qCTString<qChar> saved;
    ASSERT_TRUE(SaveObjectToTextString(&id, saved));
    std::string text = saved.CStr();
    const std::string record = "qCGameLevelIdentifier[105465426](1.3)";
    ASSERT_NE(text.find(record), std::string::npos) << text;

    qCGameLevelIdentifier same;
    ASSERT_TRUE(LoadObjectFromTextString(&same, saved));
    qCTString<qChar> again;
    ASSERT_TRUE(SaveObjectToTextString(&same, again));
    // Comparing the second save with the first covers whatever the writer stores, without a check
    // for each field.
    EXPECT_EQ(again, saved);

    // Older files end earlier: cut the fields they lack and record their version.
    const size_t body = text.find("Object=C");
    // The newline makes the pattern match the whole value "Game", so a longer value with the same
    // start, such as the name Game\Game_Root.level.ot, is not taken for the folder.
    const size_t folder = text.find("s|(null)=Game\n", body);
    ASSERT_NE(folder, std::string::npos) << text;
    const size_t shortId = text.find("s|(null)=Root", folder);
    const size_t color = text.find('\n', shortId) + 1;
    // The cuts stop just before the closing brace, so the shortened object is still closed.
    const size_t end = text.find('}', body);
    struct SCase
    {
        u32 m_uMinor;
        size_t m_uCut;
        const char* m_pFolder;
        const char* m_pShortId;
        f32 m_fRed;
    };
    // The folder, short id and colour are stored in that order, and each minor from 1 to 3 holds
    // one more of them. Minor 1, for example, is cut from the short id line on: the folder is
    // still "Game", the short id comes back empty and red is the default 1, not the sample's 0.25.
    for (const SCase& c : {SCase{0, folder, "", "", 1.0f}, SCase{1, shortId, "Game", "", 1.0f},
                           SCase{2, color, "Game", "Root", 1.0f}})
    {
        std::string old = text;
        old.erase(c.m_uCut, end - c.m_uCut);
        old.replace(old.find(record), record.size(),
                    "qCGameLevelIdentifier[105465426](1." + std::to_string(c.m_uMinor) + ")");
        qCGameLevelIdentifier loaded;
        ASSERT_TRUE(LoadObjectFromTextString(&loaded, qCTString<qChar>(old.c_str()))) << old;
        EXPECT_EQ(loaded.m_oIdentifier.m_oRef, id.m_oIdentifier.m_oRef);
        EXPECT_EQ(loaded.m_oIdentifier.m_oId, id.m_oIdentifier.m_oId);
        EXPECT_EQ(loaded.m_sEditorFolder, qCTString<qChar>(c.m_pFolder)) << c.m_uMinor;
        EXPECT_EQ(loaded.m_sShortId, qCTString<qChar>(c.m_pShortId)) << c.m_uMinor;
        EXPECT_EQ(loaded.UiGetEditorColor().m_fR, c.m_fRed) << c.m_uMinor;
    }
}
