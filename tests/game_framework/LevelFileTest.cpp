/*
 * Checks reading and writing of level files, which hold up to three parts: identifier, links and
 * the level itself. A null pointer leaves a part out when writing and says that it is not wanted
 * when reading. The tests pass the same small set of parts through text file, binary file and
 * memory stream, then feed in hand-written, cut or altered files to see which reads are refused.
 * Functions under test get engine paths or resource references, while raw bytes are checked
 * through the host file system.
 */
#include "game_framework/LevelFile.h"

#include "LevelTestSupport.h"
#include "game_framework/GameScene.h"
#include "kernel/system/LogTestSupport.h"
#include "serialisation/MemoryStream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace
{
// A level file read whole into fresh objects.
struct SLevelParts
{
    qCGameLevel level;
    qCGameLevelIdentifier identifier;
    qCGameLevelLinks links;
};

class LevelFileTest : public LevelFolderTest
{
protected:
    // The base set-up runs first because the folder and the references are made on top of it. One
    // sub-level and one neighbour with flag 3 give the later tests something definite to find
    // again; the level itself stays as constructed.
    void SetUp() override
    {
        LevelFolderTest::SetUp();
        MakeFolder("Root/Levels");
        m_oIdentifier.m_oIdentifier.m_oRef = LevelPath("Hub.level.ot");
        m_oIdentifier.m_oIdentifier.m_oId = qCUniqueId{1, 2, 3, 4};
        m_oIdentifier.UiSetShortId("Hub"_qs);
        m_oLinks.m_vSubLevels.Append(Link("Sub.level.ot"));
        m_oLinks.m_vNeighbours.Append(Link("Next.level.ot", 3));
    }
    qCTString<> Path(const char* name) const { return EnginePath(std::string("Root/Levels/") + name); }
    std::string Bytes(const char* name) const { return ReadBytes(FilePath((std::string("Root/Levels/") + name).c_str())); }
    void WriteRaw(const char* name, const std::string& bytes) const
    {
        Write(std::string("Root/Levels/") + name, bytes);
    }

    qCGameLevel m_oLevel;
    qCGameLevelIdentifier m_oIdentifier;
    qCGameLevelLinks m_oLinks;
};
} // namespace

TEST_F(LevelFileTest, TextAndBinaryFormsRoundTripByteForByte)
{
    for (bool cooked : {false, true})
    {
        SCOPED_TRACE(cooked ? "cooked" : "not cooked");
        ASSERT_TRUE(WriteLevelTextFile(&m_oLevel, Path("A.level.ot").CStr(), cooked, &m_oIdentifier, &m_oLinks));
        const std::string text = Bytes("A.level.ot");
        // With position 0, rfind can match at the start alone, so a result of 0 means that the
        // file begins with this header; a cooked file differs by its flags line and one added
        // line.
        EXPECT_EQ(text.rfind(cooked ? "//QPROJECT qCTextSaver\r\n//V1.15\r\n//FLAGS=1\r\n//FLAG:Cooked=1\r\nu|(null)=1\r\n"
                                    : "//QPROJECT qCTextSaver\r\n//V1.15\r\n//FLAGS=0\r\nu|(null)=1\r\n",
                            0),
                  0u)
            << text;
        EXPECT_NE(text.find("*a_pLvlId=C"), std::string::npos);
        // The level comes last. The test that cuts a file before *a_pLevel relies on this to keep
        // the other two parts whole.
        EXPECT_LT(text.find("*a_pLvlId=C"), text.find("*a_pLinks=C"));
        EXPECT_LT(text.find("*a_pLinks=C"), text.find("*a_pLevel=C"));

        SLevelParts fromText;
        ASSERT_TRUE(ReadLevelTextFile(&fromText.level, Path("A.level.ot").CStr(), &fromText.identifier, &fromText.links));
        // The parts go from text to objects, to binary, to objects and back to text; a stored
        // value lost or changed on the way would make B.level.ot differ from the first file.
        ASSERT_TRUE(WriteLevelBinaryFile(&fromText.level, Path("A.ob").CStr(), cooked, &fromText.identifier,
                                         &fromText.links));
        SLevelParts fromBinary;
        ASSERT_TRUE(ReadLevelBinaryFile(&fromBinary.level, Path("A.ob").CStr(), &fromBinary.identifier,
                                        &fromBinary.links));
        ASSERT_TRUE(WriteLevelTextFile(&fromBinary.level, Path("B.level.ot").CStr(), cooked, &fromBinary.identifier,
                                       &fromBinary.links));
        EXPECT_EQ(Bytes("B.level.ot"), text);

        // The stream writer gives the bytes of the file writer.
        qCMemoryBinaryStream stream;
        ASSERT_TRUE(WriteLevelBinaryStream(&fromBinary.level, stream, cooked, &fromBinary.identifier,
                                           &fromBinary.links));
        const std::string binary = Bytes("A.ob");
        ASSERT_EQ(binary.size(), stream.GetSize());
        EXPECT_EQ(binary, std::string(reinterpret_cast<const char*>(stream.m_Buffer.GetData()), stream.GetSize()));
        // The length is passed because the literal contains zero bytes; without it the string
        // would end after the first byte.
        EXPECT_EQ(binary.substr(0, 4), std::string("\x10\0\0\0", 4));
        EXPECT_EQ(fromBinary.identifier.UiGetShortId(), "Hub"_qs);
        ASSERT_EQ(fromBinary.links.m_vNeighbours.GetCount(), 1u);
        EXPECT_EQ(fromBinary.links.m_vNeighbours[0].m_uFlag, 3u);
    }
}

TEST_F(LevelFileTest, PartsWantedAndAbsentFailPartsPresentAndUnwantedAreSkipped)
{
    ASSERT_TRUE(WriteLevelTextFile(&m_oLevel, Path("All.level.ot").CStr(), false, &m_oIdentifier, &m_oLinks));
    ASSERT_TRUE(WriteLevelTextFile(&m_oLevel, Path("Bare.level.ot").CStr(), false, nullptr, nullptr));
    ASSERT_TRUE(WriteLevelTextFile(nullptr, Path("NoLevel.level.ot").CStr(), false, &m_oIdentifier, &m_oLinks));
    // One row per read: which parts are asked for, whether the read succeeds and, on failure, the
    // words the error must hold. In the row for Bare with level and identifier, the level is
    // present and yet the whole read fails, because one wanted part is absent.
    struct SCase
    {
        const char* file;
        bool level, identifier, links;
        bool ok;
        const char* missing; // in the error when the read fails
    } cases[] = {
        {"All.level.ot", true, false, false, true, nullptr},
        {"All.level.ot", false, false, true, true, nullptr},
        {"All.level.ot", true, true, true, true, nullptr},
        {"Bare.level.ot", true, false, false, true, nullptr},
        {"Bare.level.ot", true, true, false, false, "no level identifier"},
        {"Bare.level.ot", false, false, true, false, "no level links"},
        {"NoLevel.level.ot", false, true, true, true, nullptr},
        {"NoLevel.level.ot", true, false, false, false, "no level"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.file) + (c.level ? " level" : "") + (c.identifier ? " id" : "") +
                     (c.links ? " links" : ""));
        SLevelParts parts;
        CLogCapture log;
        EXPECT_EQ(ReadLevelTextFile(c.level ? &parts.level : nullptr, Path(c.file).CStr(),
                                    c.identifier ? &parts.identifier : nullptr, c.links ? &parts.links : nullptr),
                  c.ok);
        if (c.missing)
        {
            EXPECT_TRUE(log.Contains({c.file, c.missing}, qSLogLevel::Error)) << log.Text();
        }
        if (c.ok && c.links)
        {
            EXPECT_EQ(parts.links.m_vSubLevels.GetCount(), 1u);
        }
    }
}

TEST_F(LevelFileTest, FilesOfFormatOnePointThreeHoldTheLevelAlone)
{
    // Written by hand since the writer puts out a newer format, 1.15. The file has no identifier
    // or links part, just one level with an empty vector.
    WriteRaw("Old.level.ot", "//QPROJECT qCTextSaver\n//V1.3\n//FLAGS=0\n*Objects=0\n"
                             "*a_pLevel=qCGameLevel(1.1),qISerializable(1.0),\n{\nu|Vector.Length=0\n}\n");
    SLevelParts parts;
    EXPECT_TRUE(ReadLevelTextFile(&parts.level, Path("Old.level.ot").CStr(), nullptr, nullptr));
    // Absent links read as an empty list and count as success, whereas an absent identifier is a
    // failure and leaves the caller's object alone.
    EXPECT_TRUE(ReadLevelLinksOnly(LevelPath("Old.level.ot"), &parts.links));
    EXPECT_TRUE(parts.links.m_vSubLevels.IsEmpty());
    parts.identifier.UiSetShortId("Kept"_qs);
    EXPECT_FALSE(ReadLevelIdentifierOnly(LevelPath("Old.level.ot"), parts.identifier));
    EXPECT_EQ(parts.identifier.UiGetShortId(), "Kept"_qs);
}

TEST_F(LevelFileTest, BinaryHeadersOutsideTheLevelVersionsAreRefused)
{
    ASSERT_TRUE(WriteLevelBinaryFile(&m_oLevel, Path("Good.ob").CStr(), false, &m_oIdentifier, &m_oLinks));
    const std::string good = Bytes("Good.ob");
    struct SCase
    {
        const char* name;
        // The first four bytes of the file, lowest byte first: 0, 0, 1, 0 is 0x10000, just past
        // 0xFFFF.
        std::string word;
    } cases[] = {
        {"plain object file", std::string("\x11\x11\xBB\xAA", 4)},
        {"version above 0xFFFF", std::string("\0\0\1\0", 4)},
        {"version 1", std::string("\1\0\0\0", 4)},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Just the header word is swapped and the body of a good file stays, so a refusal can come
        // from nothing but that word.
        WriteRaw("Bad.ob", c.word + good.substr(4));
        SLevelParts parts;
        CLogCapture log;
        EXPECT_FALSE(ReadLevelBinaryFile(&parts.level, Path("Bad.ob").CStr(), &parts.identifier, &parts.links));
        EXPECT_TRUE(log.Contains("Bad.ob", qSLogLevel::Error)) << log.Text();
    }
}

TEST_F(LevelFileTest, TheSuffixDotOtAloneMeansText)
{
    ASSERT_TRUE(WriteLevelTextFile(&m_oLevel, Path("T.level.ot").CStr(), false, &m_oIdentifier, &m_oLinks));
    ASSERT_TRUE(WriteLevelBinaryFile(&m_oLevel, Path("B.ob").CStr(), false, &m_oIdentifier, &m_oLinks));
    // By default copy_file does not overwrite, so the target names must be new in the folder. The
    // contents stay identical; what varies is the suffix.
    std::filesystem::copy_file(FilePath("Root/Levels/B.ob"), FilePath("Root/Levels/B"));
    std::filesystem::copy_file(FilePath("Root/Levels/B.ob"), FilePath("Root/Levels/B.OT"));
    std::filesystem::copy_file(FilePath("Root/Levels/T.level.ot"), FilePath("Root/Levels/T.OT"));
    // T.OT holds valid text but is read as binary because the suffix is compared with case, and so
    // it fails; B.OT succeeds for the same reason.
    struct SCase
    {
        const char* file;
        bool ok;
    } cases[] = {{"T.level.ot", true}, {"B.ob", true}, {"B", true}, {"B.OT", true}, {"T.OT", false}};
    for (const SCase& c : cases)
    {
        SLevelParts parts;
        CLogCapture log;
        EXPECT_EQ(ReadLevelFileAtPath(nullptr, nullptr, &parts.level, Path(c.file).CStr(), false, &parts.identifier,
                                      &parts.links),
                  c.ok)
            << c.file;
        if (c.ok)
        {
            EXPECT_EQ(parts.identifier.UiGetShortId(), "Hub"_qs) << c.file;
        }
    }
}

TEST_F(LevelFileTest, ALevelJoinsTheSceneOnlyAfterAWholeRead)
{
    ASSERT_TRUE(WriteLevelTextFile(&m_oLevel, Path("T.level.ot").CStr(), false, &m_oIdentifier, &m_oLinks));
    std::string text = Bytes("T.level.ot");
    // Keeps everything before the level part, so identifier and links are still whole and the
    // level is the one part absent.
    WriteRaw("Cut.level.ot", text.substr(0, text.find("*a_pLevel")));
    qCGameScene scene;
    {
        SLevelParts parts;
        CLogCapture log;
        EXPECT_FALSE(ReadLevelFileAtPath(&scene, nullptr, &parts.level, Path("Cut.level.ot").CStr(), true,
                                         &parts.identifier, &parts.links));
        EXPECT_TRUE(scene.GetLevels().IsEmpty());
        EXPECT_TRUE(log.Contains("Cut.level.ot", qSLogLevel::Error)) << log.Text();
    }
    SLevelParts parts;
    ASSERT_TRUE(ReadLevelFileAtPath(&scene, nullptr, &parts.level, Path("T.level.ot").CStr(), true, nullptr, nullptr));
    EXPECT_EQ(parts.level.GetScene(), &scene);
    // As parts is declared after scene, it is destroyed before it, so the level is taken out while
    // both still exist.
    scene.RemoveLevel(&parts.level);
    EXPECT_TRUE(scene.GetLevels().IsEmpty());
}

TEST_F(LevelFileTest, LinksAndIdentifierAloneComeFromTheTextFileAReferenceNames)
{
    ASSERT_TRUE(WriteLevelTextFile(&m_oLevel, Path("Hub.level.ot").CStr(), false, &m_oIdentifier, &m_oLinks));
    qCGameLevelLinks links;
    ASSERT_TRUE(ReadLevelLinksOnly(LevelPath("Hub.level.ot"), &links));
    ASSERT_EQ(links.m_vNeighbours.GetCount(), 1u);
    EXPECT_EQ(links.m_vNeighbours[0].m_oRef.m_sName, "Next.level.ot"_qs);

    // The first row stores a reference to Hub.level.ot in a file named Id.level.ot and is still
    // accepted, so the stored path need not match the file's own. The other rows leave out one
    // half, unique id or path, which is enough for refusal.
    struct SCase
    {
        const char* name;
        qCResourceUniqueId id;
        bool valid;
    } cases[] = {
        {"valid", m_oIdentifier.m_oIdentifier, true},
        {"zero unique id", {LevelPath("Hub.level.ot"), qCUniqueId{}}, false},
        {"empty path", {qSResourcePath(), qCUniqueId{1, 0, 0, 0}}, false},
    };
    for (const SCase& c : cases)
    {
        qCGameLevelIdentifier written;
        written.m_oIdentifier = c.id;
        ASSERT_TRUE(WriteLevelTextFile(nullptr, Path("Id.level.ot").CStr(), false, &written, nullptr));
        qCGameLevelIdentifier read;
        EXPECT_EQ(ReadLevelIdentifierOnly(LevelPath("Id.level.ot"), read), c.valid) << c.name;
    }
    CLogCapture log;
    qCGameLevelIdentifier read;
    EXPECT_FALSE(ReadLevelIdentifierOnly(LevelPath("Missing.level.ot"), read));
    EXPECT_FALSE(ReadLevelLinksOnly(LevelPath("Missing.level.ot"), &links));
    EXPECT_TRUE(log.Contains("Missing.level.ot", qSLogLevel::Error)) << log.Text();
}

TEST_F(LevelFileTest, ReplaceInTextFileRewritesOnlyWritableFilesThatChange)
{
    WriteRaw("R.level.ot", "s|=Levels\ns|=Old.level.ot\ns|=Other\n");
    // Entries pair up by index, so both lists have to grow together: froms[0] is replaced by
    // tos[0].
    qCTVector<qCTString<qChar>> froms;
    qCTVector<qCTString<qChar>> tos;
    froms.Append("Old.level.ot"_qs);
    tos.Append("New.level.ot"_qs);
    froms.Append(""_qs); // would match everywhere: skipped
    tos.Append("X"_qs);
    EXPECT_TRUE(ReplaceInTextFile(Path("R.level.ot").CStr(), froms, tos));
    EXPECT_EQ(Bytes("R.level.ot"), "s|=Levels\ns|=New.level.ot\ns|=Other\n");
    // The return value tells whether the file was changed, so a second run with the same lists
    // gives false.
    EXPECT_FALSE(ReplaceInTextFile(Path("R.level.ot").CStr(), froms, tos)); // nothing left to replace

    WriteRaw("RO.level.ot", "s|=Old.level.ot\n");
    ::chmod(FilePath("Root/Levels/RO.level.ot").c_str(), 0444);
    // The text to replace is there, yet the read-only file must be reported as unchanged and keep
    // its bytes.
    EXPECT_FALSE(ReplaceInTextFile(Path("RO.level.ot").CStr(), froms, tos));
    EXPECT_EQ(Bytes("RO.level.ot"), "s|=Old.level.ot\n");
    EXPECT_FALSE(ReplaceInTextFile(Path("None.level.ot").CStr(), froms, tos));
}
