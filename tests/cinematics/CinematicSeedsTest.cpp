// A level holding a cinematic object (its component, its cinematic, a float-ramp bloc and a stick
// bloc), written in both level formats with each of those classes and the bloc bases at every
// stored layout in turn, cooked as well; the object's save state at every layout in a prefab's
// state image; a bare cinematic at every layout for the cinematic player's fuzzer. Each reads back
// with the members its layout stores, and the same writers give the fuzz seeds.
#include "cinematics/CinematicGo.h"
#include "game_framework/CineBloc.h"
#include "game_framework/Cinematic.h"
#include "game_framework/GameLevel.h"
#include "game_framework/LevelFile.h"
#include "game_framework/LevelIdentifier.h"
#include "game_framework/LevelLink.h"
#include "game_framework/SavesManager.h"
#include "game_framework/StickTimeBloc.h"
#include "game_objects/MultiGameObject.h"
#include "maths/Ramp.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/MemoryStream.h"
#include "serialisation/ObjectBinary.h"
#include "serialisation/SerializableText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// The label becomes the class part of a seed's name, so changing one renames the seeds:
// "Component" at minor 3 gives Cinematic_Component_1_3.
struct SCinematicSeedClass
{
    const qIMetaClass* m_pMeta;
    const char* m_pLabel;
};

// The classes whose older layouts are written, one at a time (the others at their newest).
std::vector<SCinematicSeedClass> CinematicSeedClasses()
{
    // A class listed here gets one layout per older minor from CinematicSeedLayouts.
    // CinematicSeedName looks the label up in the same list. The metaclasses are fetched on each
    // call, and the tests run EnsureMetaStarted before they ask.
    return {{qCCinematicGo::GetStaticMetaClass(), "Object"},
            {qCGoCptCinematic::GetStaticMetaClass(), "Component"},
            {qCCinematic::GetStaticMetaClass(), "Cinematic"},
            {qICineBloc::GetStaticMetaClass(), "Bloc"},
            {qIFloatRampCineBloc::GetStaticMetaClass(), "FloatRamp"}};
}

// The newest minor comes from the metaclass, not a constant here, so raising a class version adds
// its previous layout to the loops without an edit. The expectations in ExpectCinematicSeedLevel
// still have to be extended by hand.
u32 CinematicSeedMinor(const qIMetaClass* meta)
{
    return meta->GetClassVersion().m_u16Minor;
}

// The values differ on purpose from what a layout without the member gives back: duration 4
// against 5, disabled against enabled, row keys 3 and 4 against 0. A member that is dropped or
// kept by mistake therefore shows up. The ramp must be added before the stick, since the checks
// take bloc 0 as the ramp and bloc 1 as the stick.
void FillCinematicSeedCinematic(qCCinematic& cinematic)
{
    cinematic.SetDuration(4.0f);
    cinematic.m_bFollowing = true;
    auto* ramp = new qCBasicFloatRampCineBloc();
    ramp->m_fStartTime = 0.5f;
    // Written disabled because a 1.0 bloc reads back enabled; with true here the two cases would
    // look alike.
    ramp->m_bEnabled = false;
    ramp->m_sBlocName = "Ramp"_qs;
    ramp->m_uRowKey = 3;
    ramp->SetDuration(2.0f);
    qCFloatRamp keys;
    // The keys are uneven in value so that a swapped or lost point is noticed: the checks look for
    // 0.25 as the value of point 0 and 0.5 as the place of point 1.
    keys.SetKey(0.0f, 0.25f);
    keys.SetKey(0.5f, 1.0f);
    keys.SetKey(1.0f, 0.0f);
    keys._SelectEvaluator();
    ramp->m_oRamp.SetFromFloatRamp(keys);
    cinematic.AddBloc(ramp);
    auto* stick = new qCStickTimeBloc();
    stick->m_fStartTime = 3.0f;
    stick->m_uRowKey = 4;
    cinematic.AddBloc(stick);
}

// The object's name is the key by which ExpectCinematicSeedLevel finds it again, so both strings
// must change together.
void FillCinematicSeedLevel(qCGameLevel& level)
{
    auto* go = new qCCinematicGo();
    go->SetName("SeedCinematic"_qs);
    level.AddGameObject(go);
    go->SetPosition(qCVec3(1.0f, 2.0f, 3.0f));
    qCGoCptCinematic& component = go->GetComponent();
    component.m_bPlayOnStart = true;
    component.m_bLoopOnStart = true;
    // Kept false while play on start is true: layouts 1.2 and 1.3 derive this flag from play on
    // start and give true, so a derived value can be told from a stored one.
    component.m_bPlayOnlyOnce = false;
    component.m_bSavePlayState = true;
    FillCinematicSeedCinematic(component.GetCinematic());
}

// One combination to write: at most one class at an older minor, the rest at their newest. A
// default-built value means everything newest and uncooked. The lists below fill it by position,
// so the order of the fields matters.
struct SCinematicSeedLayout
{
    const qIMetaClass* m_pOlder = nullptr; // the class written at minor, or none
    u32 m_uMinor = 0;
    bool m_bCooked = false;

    // The expectations ask this for each class in turn. With the bloc base as the older class at
    // minor 2, it gives 2 for the bloc base and the newest minor for the component, the object and
    // the cinematic.
    u32 MinorOf(const qIMetaClass* meta) const
    {
        return meta == m_pOlder ? m_uMinor : CinematicSeedMinor(meta);
    }
};

// The parent an older layout's class table records: 1.0 objects were plain game objects, components
// before 1.6 plain components. Nothing writes those any more, so the written tables are edited.
struct SCinematicSeedParent
{
    const qIMetaClass* m_pClass;
    // Inclusive: 5 means that layouts 1.0 to 1.5 are edited and 1.6 is left as written.
    u32 m_uLastMinor;
    // The id the writer puts in the table today. It is part of the searched pattern, so it must
    // match the class's present parent or the entry is not found.
    u32 m_uNowParent;
    u32 m_uOldParent;
};

// Asked once the classes are registered.
std::vector<SCinematicSeedParent> CinematicSeedParents()
{
    // The object changes only at 1.0, the component at 1.0 to 1.5.
    return {{qCCinematicGo::GetStaticMetaClass(), 0, qCPosRotGo::kTypeId, qCGameObject::kTypeId},
            {qCGoCptCinematic::GetStaticMetaClass(), 5, qITransformedGoCpt::kTypeId, qCGoComponent::kTypeId}};
}

// Writes the lowest byte first whatever the host's byte order: 0x12C09D0B becomes 0B 9D C0 12.
void AppendCinematicSeedU32(std::string& out, u32 value)
{
    for (u32 i = 0; i < 4; ++i)
        out.push_back(char((value >> (8 * i)) & 0xFF));
}

// Edits a level file already on disk: it loads the whole file, builds the class entry as written
// and as it should have been, swaps the first match and writes the file back. It returns void
// because the fatal ASSERT macros need that.
void RecordCinematicSeedOldParents(const std::string& path, const SCinematicSeedLayout& layout, bool binary)
{
    for (const SCinematicSeedParent& parent : CinematicSeedParents())
    {
        // The all-newest layout has a null older class, which matches no row, so its files are
        // left as written.
        if (layout.m_pOlder != parent.m_pClass || layout.m_uMinor > parent.m_uLastMinor)
            continue;
        // Binary mode for the text format too, so that line ends come back exactly as they were
        // written on every platform.
        FILE* file = std::fopen(path.c_str(), "rb");
        ASSERT_NE(file, nullptr) << path;
        std::string bytes;
        char buffer[4096];
        // Appends just the n bytes that were read, so a short last block brings no stale buffer
        // content with it; a count of 0 ends the loop.
        for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), file)) > 0;)
            bytes.append(buffer, n);
        std::fclose(file);
        const u32 id = parent.m_pClass->GetTypeId();
        std::string from, to;
        if (binary)
        {
            // A binary class entry is matched as four u32 values in a row: type id, major 1,
            // minor, parent id.
            for (u32 value : {id, 1u, layout.m_uMinor, parent.m_uNowParent})
                AppendCinematicSeedU32(from, value);
            // The first three values take 3 * 4 = 12 bytes and stay; the fourth, the parent, is
            // the one replaced.
            to = from.substr(0, 12);
            AppendCinematicSeedU32(to, parent.m_uOldParent);
        }
        else
        {
            // A text class entry reads name[id](1.minor)<[parent], so a component at minor 3 is
            // looked up as its name and id followed by (1.3)<[ and the present parent id.
            const std::string entry = std::string(parent.m_pClass->GetName().CStr()) + "[" + std::to_string(id) +
                                      "](1." + std::to_string(layout.m_uMinor) + ")<[";
            from = entry + std::to_string(parent.m_uNowParent) + "]";
            to = entry + std::to_string(parent.m_uOldParent) + "]";
        }
        // The pattern holds the older minor, so finding it also proves that the writer really
        // recorded the class at that version.
        const size_t at = bytes.find(from);
        ASSERT_NE(at, std::string::npos) << path << ": no class entry of " << parent.m_pClass->GetName().CStr();
        // In binary both entries are 16 bytes and nothing after them moves. In text the ids may
        // differ in digits, so the file can change its length.
        bytes.replace(at, from.size(), to);
        file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr) << path;
        // A non-fatal check, so the file is still closed after a short write.
        EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
        std::fclose(file);
    }
}

// Text (unless cooked) and binary levels at base + ".level.ot" / ".level.ob".
void WriteCinematicSeedLevels(const std::string& base, const SCinematicSeedLayout& layout, bool text, bool binary)
{
    // The level is built afresh for each call, and both formats are written from the same one.
    qCGameLevel level;
    FillCinematicSeedLevel(level);
    qCGameLevelIdentifier identifier;
    qCGameLevelLinks links;
    const qIMetaClass* older[] = {layout.m_pOlder};
    // Must stay a named local: it covers the writes below, and its end limits the older version to
    // this function. With no older class the count is 0, so the null entry in the array is not
    // used.
    const CMetaOlderVersions versions(older, layout.m_pOlder ? 1 : 0, layout.m_uMinor);
    if (text)
    {
        ASSERT_TRUE(WriteLevelTextFile(&level, (base + ".level.ot").c_str(), layout.m_bCooked, &identifier, &links));
        // Comes after the write, since the writer records today's parents and the edit works on
        // the finished file.
        RecordCinematicSeedOldParents(base + ".level.ot", layout, false);
    }
    if (binary)
    {
        ASSERT_TRUE(
            WriteLevelBinaryFile(&level, (base + ".level.ob").c_str(), layout.m_bCooked, &identifier, &links));
        RecordCinematicSeedOldParents(base + ".level.ob", layout, true);
    }
}

// What a level written at layout gives back.
void ExpectCinematicSeedLevel(qCGameLevel& read, const SCinematicSeedLayout& layout)
{
    // The lookup by type and name also shows that the object came back as its own class, even when
    // its table entry names the older parent.
    auto* go = read.FindGo<qCCinematicGo>("SeedCinematic"_qs);
    ASSERT_NE(go, nullptr);
    // 1.0 objects stored no position.
    EXPECT_EQ(go->GetPosition().m_fX, layout.MinorOf(qCCinematicGo::GetStaticMetaClass()) >= 1 ? 1.0f : 0.0f);
    const u32 component = layout.MinorOf(qCGoCptCinematic::GetStaticMetaClass());
    const qCGoCptCinematic& cpnt = go->GetComponent();
    // Each flag was written true and reads back false from a layout older than the one that
    // introduced it: 1.2 for play on start, 1.3 for loop on start, 1.5 for the saved play state.
    EXPECT_EQ(cpnt.m_bPlayOnStart, component >= 2);
    EXPECT_EQ(cpnt.m_bLoopOnStart, component >= 3);
    // Before 1.4, play only once follows play on start.
    EXPECT_EQ(cpnt.m_bPlayOnlyOnce, component == 2 || component == 3);
    EXPECT_EQ(cpnt.m_bSavePlayState, component >= 5);
    const qCCinematic& cinematic = cpnt.GetCinematic();
    // Ends here for a 1.0 component, because everything below looks into a cinematic that such a
    // component did not store.
    if (component < 1)
    {
        EXPECT_EQ(cinematic.m_vpBlocs.GetCount(), 0u) << "1.0 components held no cinematic";
        return;
    }
    const u32 cine = layout.MinorOf(qCCinematic::GetStaticMetaClass());
    // A 1.0 cinematic stores no duration and reads back with 5 seconds in place of the 4 that were
    // set.
    EXPECT_EQ(cinematic.GetDuration(), cine >= 1 ? 4.0f : 5.0f);
    EXPECT_EQ(cinematic.m_bFollowing, cine >= 2);
    ASSERT_EQ(cinematic.m_vpBlocs.GetCount(), 2u);
    // The casts check the concrete class and the order of the blocs at once; the assert below must
    // come before either pointer is used.
    const auto* ramp = dynamic_cast<const qCBasicFloatRampCineBloc*>(cinematic.m_vpBlocs[0]);
    const auto* stick = dynamic_cast<const qCStickTimeBloc*>(cinematic.m_vpBlocs[1]);
    ASSERT_TRUE(ramp && stick);
    const u32 bloc = layout.MinorOf(qICineBloc::GetStaticMetaClass());
    EXPECT_EQ(ramp->m_fStartTime, 0.5f);
    EXPECT_EQ(stick->m_fStartTime, 3.0f);
    // The bloc was written disabled, and 1.0 did not store that, so it comes back enabled.
    EXPECT_EQ(ramp->m_bEnabled, bloc < 1);
    // Cooked 1.2 and 1.3 data dropped the name.
    const bool named = bloc >= 4 || (bloc >= 2 && !layout.m_bCooked);
    EXPECT_EQ(Str(ramp->m_sBlocName), named ? "Ramp" : "");
    EXPECT_EQ(ramp->m_uRowKey, bloc >= 3 ? 3u : 0u);
    EXPECT_EQ(stick->m_uRowKey, bloc >= 3 ? 4u : 0u);
    EXPECT_EQ(ramp->GetDuration(), 2.0f);
    // Both ramp layouts keep the three keys (1.0 as linear points).
    ASSERT_EQ(ramp->m_oRamp.GetPointCount(), 3u);
    EXPECT_EQ(ramp->m_oRamp.GetControlPoint(1).m_v2Position.m_fX, 0.5f);
    EXPECT_EQ(ramp->m_oRamp.GetControlPoint(0).m_v2Position.m_fY, 0.25f);
}

// Every layout written: each class older in turn, and the bloc base cooked at each of its layouts.
std::vector<SCinematicSeedLayout> CinematicSeedLayouts()
{
    std::vector<SCinematicSeedLayout> layouts;
    // The default layout covers the newest version of every class once.
    layouts.push_back({});
    for (const SCinematicSeedClass& seed : CinematicSeedClasses())
        for (u32 minor = 0; minor < CinematicSeedMinor(seed.m_pMeta); ++minor)
            layouts.push_back({seed.m_pMeta, minor, false});
    // Includes the newest minor, because no earlier entry is cooked. With a bloc base at 1.4 this
    // loop gives five layouts, 1.0 to 1.4, and the loop above gives four for that class.
    for (u32 minor = 0; minor <= CinematicSeedMinor(qICineBloc::GetStaticMetaClass()); ++minor)
        layouts.push_back({qICineBloc::GetStaticMetaClass(), minor, true});
    return layouts;
}

// Serves as trace text and as file name, so each layout needs its own: the bloc base at minor 2
// gives Cinematic_Bloc_1_2, or Cinematic_Bloc_Cooked_1_2 when cooked.
std::string CinematicSeedName(const SCinematicSeedLayout& layout)
{
    if (!layout.m_pOlder)
        return "Cinematic_Objects";
    for (const SCinematicSeedClass& seed : CinematicSeedClasses())
        if (seed.m_pMeta == layout.m_pOlder)
            return std::string("Cinematic_") + seed.m_pLabel + (layout.m_bCooked ? "_Cooked" : "") + "_1_" +
                   std::to_string(layout.m_uMinor);
    // Reached when the older class is not in CinematicSeedClasses; the layouts built above all
    // take theirs from that list.
    return "Cinematic_Unknown";
}

TEST(CinematicSeedLevels, EveryLayoutReadsBackInBothFormats)
{
    EnsureMetaStarted();
    // All layouts share these two file names, so each one has to be read back before the next
    // overwrites it.
    const std::string base = ::testing::TempDir() + "Cinematic_Seed";
    for (const SCinematicSeedLayout& layout : CinematicSeedLayouts())
    {
        WriteCinematicSeedLevels(base, layout, !layout.m_bCooked, true);
        for (bool binary : {false, true})
        {
            // Nothing is written as text for a cooked layout, and the text file on disk would
            // still be that of an earlier one.
            if (!binary && layout.m_bCooked)
                continue;
            SCOPED_TRACE(CinematicSeedName(layout) + (binary ? " binary" : " text"));
            // A fresh level for each read, so a member missing from the file shows its default and
            // not a value from the read before.
            qCGameLevel read;
            qCGameLevelIdentifier identifier;
            qCGameLevelLinks links;
            const std::string file = base + (binary ? ".level.ob" : ".level.ot");
            ASSERT_TRUE(binary ? ReadLevelBinaryFile(&read, file.c_str(), &identifier, &links)
                               : ReadLevelTextFile(&read, file.c_str(), &identifier, &links));
            ExpectCinematicSeedLevel(read, layout);
        }
    }
    std::remove((base + ".level.ot").c_str());
    std::remove((base + ".level.ob").c_str());
}

// A prefab's state holding the object's save state written at minor.
void WriteCinematicSeedState(qCMemoryBinaryStream& image, u32 minor)
{
    qCMultiGameObjectState prefab;
    auto* state = new qCCinematicGoState();
    // All flags are set and the time is not zero, so any member that a layout leaves out differs
    // after reading.
    state->m_oState.m_bHasEverPlayed = true;
    state->m_oState.m_bIsPlaying = true;
    state->m_oState.m_bIsPaused = true;
    state->m_oState.m_bIsLooping = true;
    state->m_oState.m_bIsStuck = true;
    state->m_oState.m_fCurTime = 1.25f;
    // Name and state are appended as a pair, so that both sit at index 0 of their lists.
    prefab.m_vNames.Append("SeedCinematic"_qs);
    prefab.m_vpStates.Append(state);
    const qIMetaClass* older[] = {qCCinematicGoState::GetStaticMetaClass()};
    // Lists the object's state class alone as older; the prefab state around it is written at its
    // newest version.
    const CMetaOlderVersions versions(older, 1, minor);
    ASSERT_TRUE(WriteSaveImage(&prefab, image));
}

TEST(CinematicSeedStates, EveryLayoutReadsBackThroughTheSafeReader)
{
    EnsureMetaStarted();
    // Runs up to and including the newest minor, as no other test covers the newest state.
    for (u32 minor = 0; minor <= qCCinematicGoState::kVersionMinor; ++minor)
    {
        SCOPED_TRACE("state 1." + std::to_string(minor));
        qCMemoryBinaryStream image;
        WriteCinematicSeedState(image, minor);
        qCMultiGameObjectState read;
        ASSERT_EQ(LoadSaveImageSafely(&read, image.m_Buffer.GetData(), image.GetSize(), nullptr, nullptr, nullptr,
                                      "cinematic state"),
                  SaveResult_Ok);
        ASSERT_EQ(read.m_vpStates.GetCount(), 1u);
        const auto* state = dynamic_cast<const qCCinematicGoState*>(read.m_vpStates[0]);
        ASSERT_NE(state, nullptr);
        const qSCinematicGoPlayState& st = state->m_oState;
        EXPECT_TRUE(st.m_bHasEverPlayed);
        // 1.0 kept just the has-ever-played flag; 1.1 brought playing, looping, stuck and the
        // time; 1.2 brought paused.
        EXPECT_EQ(st.m_bIsPlaying, minor >= 1);
        EXPECT_EQ(st.m_bIsPaused, minor >= 2);
        EXPECT_EQ(st.m_bIsLooping, minor >= 1);
        EXPECT_EQ(st.m_bIsStuck, minor >= 1);
        // A 1.0 state has no time and reads back with the lowest finite float, not with 0, which
        // would be a real place in the cinematic.
        EXPECT_EQ(st.m_fCurTime, minor >= 1 ? 1.25f : -3.4028235e38f);
    }
}

// The cinematic player fuzzer's input: 64 driving bytes, then the cinematic as an object text or
// binary.
std::string CinematicSeedPlayerInput(const SCinematicSeedLayout& layout, bool binary)
{
    qCCinematic cinematic;
    FillCinematicSeedCinematic(cinematic);
    const qIMetaClass* older[] = {layout.m_pOlder};
    const CMetaOlderVersions versions(older, layout.m_pOlder ? 1 : 0, layout.m_uMinor);
    std::string input;
    // A fixed pattern, so the seeds are the same on each run: 11, 48, 85 and so on, wrapping at
    // 256 (i = 7 gives 270, stored as 14). As 37 is odd, the 64 bytes all differ.
    for (u32 i = 0; i < 64; ++i)
        input.push_back(char(i * 37 + 11));
    if (binary)
    {
        qCTVector<u8> bytes;
        // An empty result stands for failure; the test below catches it by asking for more than 64
        // bytes.
        if (!SaveObjectToBinaryBuffer(&cinematic, bytes))
            return {};
        // Built with an explicit length, because binary data may hold zero bytes that would end a
        // C string.
        return input + std::string(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetCount());
    }
    qCTString<qChar> text;
    if (!SaveObjectToTextString(&cinematic, text))
        return {};
    return input + std::string(text.GetData(), text.GetLength());
}

// The bare cinematic at each layout of the cinematic and of the bloc bases loads as the fuzzer
// loads it.
TEST(CinematicSeedStates, BareCinematicsReadBackAtEveryLayout)
{
    EnsureMetaStarted();
    for (const SCinematicSeedLayout& layout : CinematicSeedLayouts())
    {
        // A bare cinematic holds neither the object nor the component, so their layouts would
        // repeat the newest one. Cooked layouts are skipped because CinematicSeedPlayerInput takes
        // no account of the cooked flag.
        if (layout.m_bCooked || layout.m_pOlder == qCCinematicGo::GetStaticMetaClass() ||
            layout.m_pOlder == qCGoCptCinematic::GetStaticMetaClass())
            continue;
        for (bool binary : {false, true})
        {
            SCOPED_TRACE(CinematicSeedName(layout) + (binary ? " binary" : " text"));
            const std::string input = CinematicSeedPlayerInput(layout, binary);
            // Guards the subtractions of 64 below, which would wrap round on a shorter input.
            ASSERT_GT(input.size(), 64u);
            qCCinematic read;
            if (binary)
            {
                qCTVector<u8> bytes;
                // Sized first, since the copy takes its length from the vector's own count.
                bytes.Resize(u32(input.size() - 64));
                std::memcpy(bytes.GetData(), input.data() + 64, bytes.GetCount());
                ASSERT_TRUE(LoadObjectFromBinaryBuffer(&read, bytes));
            }
            else
                ASSERT_TRUE(LoadObjectFromTextString(
                    &read, qCTString<qChar>(qCTStringRef<qChar>(input.data() + 64, u32(input.size() - 64)))));
            const u32 cine = layout.MinorOf(qCCinematic::GetStaticMetaClass());
            EXPECT_EQ(read.GetDuration(), cine >= 1 ? 4.0f : 5.0f);
            ASSERT_EQ(read.m_vpBlocs.GetCount(), 2u);
            // Bloc 0 is the ramp, written with row key 3; the key is stored from bloc layout 1.3
            // on.
            EXPECT_EQ(read.m_vpBlocs[0]->m_uRowKey, layout.MinorOf(qICineBloc::GetStaticMetaClass()) >= 3 ? 3u : 0u);
        }
    }
}

// Run by hand with --gtest_also_run_disabled_tests and Q_SEED_DIR set to fuzz/corpus: both level
// corpora get Cinematic_Objects (newest layouts) and Cinematic_<class>_1_<minor> (that class older;
// the bloc base also cooked, binary only), SaveImageFuzz gets Cinematic_State_1_<minor>.ob and
// CinematicFuzz Cinematic_<class>_1_<minor> (and _Binary) for the cinematic and the bloc bases.
TEST(CinematicSeedStates, DISABLED_WriteFuzzSeeds)
{
    EnsureMetaStarted();
    const char* dir = std::getenv("Q_SEED_DIR");
    ASSERT_NE(dir, nullptr);
    for (const SCinematicSeedLayout& layout : CinematicSeedLayouts())
    {
        const std::string name = CinematicSeedName(layout);
        const std::string text = std::string(dir) + "/LevelTextFuzz/" + name;
        const std::string binary = std::string(dir) + "/LevelBinaryFuzz/" + name;
        // For a cooked layout both format flags are false and this call writes nothing, which
        // keeps cooked seeds out of the text corpus.
        WriteCinematicSeedLevels(text, layout, !layout.m_bCooked, false);
        WriteCinematicSeedLevels(binary, layout, false, true);
        if (layout.m_bCooked || layout.m_pOlder == qCCinematicGo::GetStaticMetaClass() ||
            layout.m_pOlder == qCGoCptCinematic::GetStaticMetaClass())
            continue;
        // Hides the path string of the same name from the outer loop; inside, binary is the format
        // flag.
        for (bool binary : {false, true})
        {
            const std::string input = CinematicSeedPlayerInput(layout, binary);
            const std::string path = std::string(dir) + "/CinematicFuzz/" + name + (binary ? "_Binary" : "");
            // fopen creates no folders, so CinematicFuzz, and SaveImageFuzz further down, must
            // already exist under the given directory.
            FILE* file = std::fopen(path.c_str(), "wb");
            ASSERT_NE(file, nullptr) << path;
            EXPECT_EQ(std::fwrite(input.data(), 1, input.size(), file), input.size());
            std::fclose(file);
        }
    }
    for (u32 minor = 0; minor <= qCCinematicGoState::kVersionMinor; ++minor)
    {
        qCMemoryBinaryStream image;
        WriteCinematicSeedState(image, minor);
        const std::string path = std::string(dir) + "/SaveImageFuzz/Cinematic_State_1_" + std::to_string(minor) + ".ob";
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr) << path;
        EXPECT_EQ(std::fwrite(image.m_Buffer.GetData(), 1, image.GetSize(), file), image.GetSize());
        std::fclose(file);
    }
}
} // namespace
