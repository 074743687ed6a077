/*
 * Checks a note object's label, its round trip through a level text file and how enabling it
 * affects its 3D text, and can write seed files for fuzzing. MakeNote supplies the filled note for
 * both the round trip and the level seed, so a change to its values must be matched in the round
 * trip's expectations. Each test starts the meta system before it creates any object.
 */
#include "ui/tools/EditionNoteGo.h"
#include "ui/tools/LiveStat.h"

#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "game_framework/SceneLevelSet.h"
#include "game_framework/LevelFile.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/SerializableText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{
// The level takes the note in, and callers do not delete the returned pointer. The two flags get
// opposite values, so a reader that mixed them up would be noticed.
qCEditionNoteGo* MakeNote(qCGameLevel& level)
{
    auto* note = new qCEditionNoteGo();
    note->SetName("Note"_qs);
    note->SetPosition(qCVec3(1.0f, 2.0f, 3.0f));
    note->GetTextComponent().SetText("Fix\nthis"_qs);
    note->m_sUrl = "docs/note.md"_qs;
    note->m_sDescription = "A longer text"_qs;
    note->m_bFaceCamera = true;
    note->m_b3dTextVisible = false;
    level.AddGameObject(note);
    return note;
}
} // namespace

TEST(EditionNote, ShowsItsTextOnOneLineElseTheBaseLabel)
{
    EnsureMetaStarted();
    qCEditionNoteGo note;
    note.SetName("Plain"_qs);
    qCTString<qChar> label;
    note.GetClassLabel(label);
    EXPECT_STREQ(label.CStr(), "Plain");
    // The line break becomes a space in the label, while the stored text keeps it, as the round
    // trip test shows.
    note.GetTextComponent().SetText("Line one\nline two"_qs);
    note.GetClassLabel(label);
    EXPECT_STREQ(label.CStr(), "Line one line two");
    EXPECT_FALSE(note.IsStepAdded());
}

TEST(EditionNote, RoundTripsThroughALevelFile)
{
    EnsureMetaStarted();
    qCGameLevel level;
    MakeNote(level);
    // The process id keeps test processes running at the same time from sharing one file.
    const std::string path = "/tmp/EditionNoteTest." + std::to_string(getpid()) + ".level.ot";
    ASSERT_TRUE(WriteLevelTextFile(&level, path.c_str(), false, nullptr, nullptr));
    qCGameLevel read;
    ASSERT_TRUE(ReadLevelTextFile(&read, path.c_str(), nullptr, nullptr));
    std::remove(path.c_str());
    ASSERT_EQ(read.GetGameObjects().GetCount(), 1u);
    // The cast also proves that the reader created the note's own class and not just a base
    // object.
    auto* note = dynamic_cast<qCEditionNoteGo*>(read.GetGameObjects()[0]);
    ASSERT_NE(note, nullptr);
    EXPECT_STREQ(note->m_sUrl.CStr(), "docs/note.md");
    EXPECT_STREQ(note->m_sDescription.CStr(), "A longer text");
    EXPECT_TRUE(note->m_bFaceCamera);
    EXPECT_FALSE(note->m_b3dTextVisible);
    EXPECT_STREQ(note->GetTextComponent().GetLiteralText().CStr(), "Fix\nthis");
    EXPECT_EQ(note->GetPosition().m_fZ, 3.0f);
}

// The stored "text visible" flag is data only: entering the scene leaves the text as it is, and
// enabling the note enables a started text whatever the flag says.
TEST(EditionNote, EnablingTheNoteEnablesItsStartedText)
{
    EnsureMetaStarted();
    qCGameScene scene;
    qCLevelRecord* level = scene.GetLevelSet().CreateEmptyLevel();
    auto* note = new qCEditionNoteGo();
    note->m_b3dTextVisible = false;
    level->m_oLevel.AddGameObject(note);
    qCGoCpt3dText& text = note->GetTextComponent();
    // Still visible although m_b3dTextVisible is false.
    EXPECT_TRUE(text.IsVisible());
    if (!text.IsStarted())
        text.Start();
    note->SetEnabledInPlay(false);
    EXPECT_FALSE(text.IsVisible());
    note->SetEnabledInPlay(true);
    EXPECT_TRUE(text.IsVisible());
    text.Stop();
    // Taken out of the level before the delete, so the level holds no pointer to a freed note.
    level->m_oLevel.RemoveGameObject(note);
    delete note;
}

// Q_SEED_DIR=<fuzz/corpus> test_ui --gtest_also_run_disabled_tests --gtest_filter=*WriteFuzzSeeds
TEST(EditionNote, DISABLED_WriteFuzzSeeds)
{
    EnsureMetaStarted();
    const char* dir = std::getenv("Q_SEED_DIR");
    ASSERT_NE(dir, nullptr);
    qCGameLevel level;
    MakeNote(level);
    EXPECT_TRUE(WriteLevelTextFile(&level, (std::string(dir) + "/LevelTextFuzz/Tools_EditionNoteGo_1_0").c_str(), false,
                                   nullptr, nullptr));
    qCLiveStatFloat live("Frame time", 3);
    live.Set(16.5f);
    qCLiveStatUInt count("Draw calls", 4);
    count.Set(120);
    qCEditorMemoTreeViewStatus memo;
    memo.m_mFirst.Set("Root|Child"_qs, true);
    memo.m_mSecond.Set("Root"_qs, false);
    // Pairs each object with its file name; the pointers refer to the locals above, which live
    // through the loop.
    const struct
    {
        qISerializable* object;
        const char* name;
    } seeds[] = {{&live, "live-stat-float.ot"}, {&count, "live-stat-uint.ot"}, {&memo, "memo-tree-view-status-1.1.ot"}};
    for (const auto& seed : seeds)
    {
        qCTString<qChar> text;
        ASSERT_TRUE(SaveObjectToTextString(seed.object, text));
        // The temporary stream closes at the end of the statement, and binary mode keeps line ends
        // as they are.
        std::ofstream(std::string(dir) + "/ObjectTextFuzz/" + seed.name, std::ios::binary) << text.CStr();
    }
    // The 1.0 layout: one map storage from numbers to flags.
    qCTString<qChar> text;
    ASSERT_TRUE(SaveObjectToTextString(&memo, text));
    std::string old = text.CStr();
    // Both marks are five characters long, so only the version changes. If the mark were absent,
    // replace would throw instead of leaving a 1.1 text under a 1.0 name.
    old.replace(old.find("(1.1)"), 5, "(1.0)");
    const size_t open = old.find("{\n") + 2;
    // Nine characters are the eight of the search text plus the one that follows it.
    const std::string map = old.substr(old.find("(null)=C"), 9);
    // Keeps the text up to and including the first opening brace line and from the last closing
    // brace on. Everything between, both string-keyed maps included, gives way to one storage with
    // the values 1, 7 and 1.
    old = old.substr(0, open) + map + "\n{\nu|(null)=1\nu|(null)=7\nb|(null)=1\n}\n" + old.substr(old.rfind("}"));
    std::ofstream(std::string(dir) + "/ObjectTextFuzz/memo-tree-view-status-1.0.ot", std::ios::binary) << old;
}
