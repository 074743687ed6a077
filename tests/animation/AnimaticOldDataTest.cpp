// Older stored forms of animatics and animatic settings (the object text seeds of the fuzz corpus)
// read into what the current forms hold.
#include "animation/Animatics.h"
#include "animation/EntityAnimatic.h"
#include "animation/EntityQuadDirAnimatic.h"
#include "game_framework/CineBloc.h"
#include "game_objects/RoundTripTestSupport.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/SerializableText.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

namespace
{
// The corpus folder is found from this source file's own path: everything before the last
// "/tests/" is kept and "/fuzz/corpus/ObjectTextFuzz/" is added. This relies on the compiler
// storing a path with forward slashes and a leading folder. A seed that cannot be opened gives an
// empty string and no error, so the caller has to test for that.
std::string ReadSeed(const char* name)
{
    std::string path = __FILE__;
    path = path.substr(0, path.rfind("/tests/")) + "/fuzz/corpus/ObjectTextFuzz/" + name;
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The seed's listed objects; the first is handed to check, then all are freed.
template <class T>
void ReadFirst(const char* seed, const std::function<void(T&)>& check)
{
    // Callers run this over many seeds in a loop, so the trace puts the seed's name into every
    // failure reported from here or from inside check.
    SCOPED_TRACE(seed);
    const std::string text = ReadSeed(seed);
    // A failed ASSERT returns from ReadFirst alone, not from the test that called it. The failure
    // is recorded, check is skipped, and a calling loop goes on to its next seed.
    ASSERT_FALSE(text.empty());
    qCTVector<qISerializable*> listed;
    ASSERT_TRUE(LoadObjectVectorFromTextString(qCTString<qChar>(qCTStringRef<qChar>(text.c_str())), listed));
    ASSERT_GE(listed.GetCount(), 1u);
    T* object = dynamic_cast<T*>(listed[0]);
    // An EXPECT and not an ASSERT, because an early return here would skip the loop below that
    // frees the loaded objects.
    EXPECT_NE(object, nullptr);
    if (object)
        check(*object);
    // The objects die here, after check has returned, so check must copy out whatever it wants to
    // keep. A failed ASSERT inside check leaves only the lambda, so this loop still runs.
    for (qISerializable* each : listed)
        delete each;
}

std::string FileOf(const qCResourceRef& reference)
{
    // Returning std::string makes a comparison with a literal compare the text. Two char pointers
    // given to EXPECT_EQ would be compared by address.
    return reference.GetName().CStr();
}

TEST(AnimaticOldData, AnimaticsReadTheirEventTrackAndDropIt)
{
    EnsureMetaStarted();
    struct Case
    {
        const char* seed;
        f32 timeline; // 5: none stored
        f32 speed;
        bool reversed;
    };
    // The expected values differ from row to row, so a field that is skipped or read out of place
    // shows up: only the 1.4 seed is expected to be reversed, and the 1.0 seed falls back to a
    // timeline of 5 and a speed of 1. These numbers are exact as floats, so EXPECT_EQ is enough.
    for (const Case c : {Case{"animatic-1.0-event-track.ot", 5.0f, 1.0f, false},
                         Case{"animatic-1.3-event-track.ot", 2.0f, 0.5f, false},
                         Case{"animatic-1.4-event-track.ot", 2.0f, 0.5f, true}})
        ReadFirst<qCAnimatic>(c.seed, [&](qCAnimatic& animatic) {
            EXPECT_EQ(FileOf(animatic.m_oAnimation), "Run.anim.ot");
            EXPECT_EQ(animatic.m_oCinematic.m_fDuration, c.timeline);
            EXPECT_EQ(animatic.m_fPlaySpeed, c.speed);
            EXPECT_EQ(animatic.m_bRevertAnimation, c.reversed);
        });
}

TEST(AnimaticOldData, QuadDirSettingsFromBeforeTheAnimaticNodeBaseReadAsTheCurrentForm)
{
    EnsureMetaStarted();
    // The current seed with the values the old ones store gives the same text.
    std::string expected;
    // This read has to come first, as it fills the text that the next one compares against. If it
    // fails, expected stays empty and the comparison below fails as well.
    ReadFirst<qCEntityCpntQuadDirAnimaticSettings>("entity-quad-dir-animatic.ot",
                                                   [&](qCEntityCpntQuadDirAnimaticSettings& current) {
                                                       current.m_fBlendDuration = 0.5f;
                                                       current.m_fTurnRate = 3.14159274f;
                                                       current.m_oCinematic.m_fDuration = 2.5f;
                                                       expected = SaveAsText(current);
                                                   });
    ReadFirst<qCEntityCpntQuadDirAnimaticSettings>("entity-quad-dir-animatic-1.3.ot",
                                                   [&](qCEntityCpntQuadDirAnimaticSettings& old) {
                                                       // Comparing the saved text covers every field that
                                                       // is written, including those this test does not
                                                       // name. A field added to the current form is
                                                       // therefore checked here without a new line.
                                                       EXPECT_EQ(SaveAsText(old), expected);
                                                   });
    // 1.0: no speed picker, a dropped float where the turn rate goes later.
    ReadFirst<qCEntityCpntQuadDirAnimaticSettings>("entity-quad-dir-animatic-1.0.ot",
                                                   [&](qCEntityCpntQuadDirAnimaticSettings& old) {
                                                       // The 1.0 object is checked field by field because
                                                       // it cannot match expected: its turn rate comes out
                                                       // as 6.2831855, where the expected text was saved
                                                       // with 3.14159274.
                                                       EXPECT_EQ(old.m_fTurnRate, 6.2831855f);
                                                       EXPECT_EQ(old.m_fBlendDuration, 0.5f);
                                                       EXPECT_EQ(FileOf(old.m_arAnimations[0]), "Walk.anim.ot");
                                                       EXPECT_EQ(old.m_oCinematic.m_fDuration, 2.5f);
                                                   });

    // From here on expected is overwritten with the text of the two-speed settings, so the order
    // of these reads matters again.
    ReadFirst<qCEntityCpntQuadDirTwoSpeedAnimaticSettings>(
        "entity-quad-dir-two-speed-animatic.ot", [&](qCEntityCpntQuadDirTwoSpeedAnimaticSettings& current) {
            current.m_fBlendDuration = 0.5f;
            // 0.4 differs from the 0.2 that a seed without this value gives further down, so a
            // match proves that the 1.1 seed's own value was read.
            current.m_fSpeedBlendDuration = 0.4f;
            current.m_oCinematic.m_fDuration = 2.5f;
            expected = SaveAsText(current);
        });
    ReadFirst<qCEntityCpntQuadDirTwoSpeedAnimaticSettings>(
        "entity-quad-dir-two-speed-animatic-1.1.ot",
        [&](qCEntityCpntQuadDirTwoSpeedAnimaticSettings& old) { EXPECT_EQ(SaveAsText(old), expected); });
    ReadFirst<qCEntityCpntQuadDirTwoSpeedAnimaticSettings>(
        "entity-quad-dir-two-speed-animatic-1.0.ot", [&](qCEntityCpntQuadDirTwoSpeedAnimaticSettings& old) {
            EXPECT_EQ(old.m_fSpeedBlendDuration, 0.2f) << "not stored before 1.1";
            EXPECT_EQ(FileOf(old.m_arAnimations[4]), "Run.anim.ot");
        });
}

TEST(AnimaticOldData, AnimaticSettingsTakeOverTheirOldAnimaticRecord)
{
    EnsureMetaStarted();
    struct Case
    {
        const char* seed;
        f32 blend;
    };
    // Both seeds share every expectation but the blend duration: the 1.1 seed gives 0.5, the 1.0
    // seed 0.2.
    for (const Case c : {Case{"entity-animatic-1.1.ot", 0.5f}, Case{"entity-animatic-1.0.ot", 0.2f}})
        ReadFirst<qCEntityCpntAnimaticSettings>(c.seed, [&](qCEntityCpntAnimaticSettings& old) {
            EXPECT_FALSE(old.m_bLoop);
            EXPECT_EQ(FileOf(old.m_rAnimation), "Jump.anim.ot");
            EXPECT_EQ(old.m_oCinematic.m_fDuration, 1.5f) << "the record's timeline";
            EXPECT_EQ(old.m_fSpeed, 1.0f) << "the record's speed 2 was ignored by playback";
            EXPECT_EQ(old.m_fBlendDuration, c.blend);
            EXPECT_TRUE(old.m_vpAlternates.IsEmpty());
            EXPECT_EQ(old.m_eRootMotion, qSRootMotion::None);
            // Saved again, it reads back the same in the current form.
            const std::string text = SaveAsText(old);
            // Loading goes into a fresh object, so a field that the text fails to carry keeps its
            // default and cannot be hidden by the value old already had. The second save must then
            // equal the first one character for character.
            qCEntityCpntAnimaticSettings again;
            ASSERT_TRUE(LoadFromText(again, text));
            EXPECT_EQ(SaveAsText(again), text);
        });
}
} // namespace

namespace
{
TEST(AnimaticOldData, EveryStoredMinorOfTheAnimaticSettingsReads)
{
    EnsureMetaStarted();
    // The loop starts at 2 because the 1.0 and 1.1 seeds hold other values, such as Jump.anim.ot
    // and no looping, and have their own test above.
    for (u32 v = 2; v <= 13; ++v)
    {
        // The newest form has no version in its file name. So v = 12 opens
        // "entity-animatic-1.12.ot", while v = 13 opens "entity-animatic.ot". A new minor version
        // needs the loop's end, this choice and the seeds changed together.
        const std::string seed = v == 13 ? "entity-animatic.ot" : "entity-animatic-1." + std::to_string(v) + ".ot";
        ReadFirst<qCEntityCpntAnimaticSettings>(seed.c_str(), [&](qCEntityCpntAnimaticSettings& read) {
            EXPECT_TRUE(read.m_bLoop);
            EXPECT_EQ(FileOf(read.m_rAnimation), "Walk.anim.ot");
            // Speeds stored before 1.12 were ignored by playback.
            EXPECT_EQ(read.m_fSpeed, v <= 11 ? 1.0f : (v == 13 ? 1.0f : 3.0f));
            // The expected mode depends on the version in three steps: 2 and 3 give None, 4 to 6
            // give mode 1, and 7 to 13 give mode 2. For example, v = 6 expects 1 and v = 7 expects
            // 2.
            const qSRootMotion mode = v < 4 ? qSRootMotion::None : (v <= 6 ? qSRootMotion(1) : qSRootMotion(2));
            EXPECT_EQ(read.m_eRootMotion, mode);
            // 1.3 to 1.12 hold one alternate in the old form; 1.13 the vector.
            if (v >= 3)
            {
                // An ASSERT, since the next line indexes the vector and must not run when it is
                // empty.
                ASSERT_EQ(read.m_vpAlternates.GetCount(), 1u);
                EXPECT_EQ(FileOf(read.m_vpAlternates[0]->m_rAnimation), "Run.anim.ot");
            }
            else
            {
                EXPECT_TRUE(read.m_vpAlternates.IsEmpty());
            }
        });
    }
    // Here the unnumbered file is version 6. One animation per seed is compared, which shows that
    // each minor version can be read; values of the 1.0 and 1.3 seeds are compared in more detail
    // above.
    for (u32 v = 0; v <= 6; ++v)
    {
        const std::string seed = v == 6 ? "entity-quad-dir-animatic.ot" : "entity-quad-dir-animatic-1." + std::to_string(v) + ".ot";
        ReadFirst<qCEntityCpntQuadDirAnimaticSettings>(seed.c_str(), [](qCEntityCpntQuadDirAnimaticSettings& read) {
            EXPECT_EQ(FileOf(read.m_arAnimations[0]), "Walk.anim.ot");
        });
    }
    for (u32 v = 0; v <= 3; ++v)
    {
        const std::string seed = v == 3 ? "entity-quad-dir-two-speed-animatic.ot"
                                        : "entity-quad-dir-two-speed-animatic-1." + std::to_string(v) + ".ot";
        ReadFirst<qCEntityCpntQuadDirTwoSpeedAnimaticSettings>(
            seed.c_str(), [](qCEntityCpntQuadDirTwoSpeedAnimaticSettings& read) {
                // Slot 4 is the one checked because the earlier two-speed test expects Run.anim.ot
                // there too, while slot 0 is checked for the settings with a single speed.
                EXPECT_EQ(FileOf(read.m_arAnimations[4]), "Run.anim.ot");
            });
    }
}
} // namespace

namespace
{
// A "MOVE_ANIM" style ramp: a straight line up by default; blocs stored before the curve held a
// keyed float ramp, which becomes the curve through its keys.
TEST(FloatRampBlocData, TheDefaultIsARisingLineAndOldKeyedRampsBecomeTheCurve)
{
    EnsureMetaStarted();
    qCBasicFloatRampCineBloc fresh;
    EXPECT_EQ(fresh.GetDuration(), 1.0f);
    EXPECT_EQ(fresh.m_oRamp.GetPointCount(), 2u);
    // With a duration of 1 the time in seconds and the normalized position are the same number, so
    // halfway up the line is 0.5. The inner point is compared with a tolerance, the end point
    // exactly.
    EXPECT_NEAR(fresh.EvaluateAt(0.5f), 0.5f, 1e-4f);
    EXPECT_EQ(fresh.EvaluateNormalized(1.0f), 1.0f);

    ReadFirst<qCBasicFloatRampCineBloc>("float-ramp-bloc-1.0.ot", [](qCBasicFloatRampCineBloc& bloc) {
        EXPECT_EQ(bloc.GetDuration(), 1.5f);
        ASSERT_EQ(bloc.m_oRamp.GetPointCount(), 2u);
        EXPECT_EQ(bloc.EvaluateNormalized(0.0f), 0.25f);
        EXPECT_EQ(bloc.EvaluateNormalized(1.0f), 0.75f);
        // EvaluateAt takes seconds, EvaluateNormalized a share of the duration. With 1.5 s, 0.75 s
        // is the middle, and halfway between 0.25 and 0.75 lies 0.5.
        EXPECT_NEAR(bloc.EvaluateAt(0.75f), 0.5f, 1e-4f);
        // Saved again, it keeps the curve.
        ExpectByteIdenticalRoundTrips<qCBasicFloatRampCineBloc>([&](qCBasicFloatRampCineBloc& copy) {
            copy.SetDuration(bloc.GetDuration());
            copy.m_oRamp = bloc.m_oRamp;
        });
        // Equal bytes do not show what the curve gives, so the reloaded bloc is evaluated as well,
        // at its start and its middle.
        qCBasicFloatRampCineBloc back;
        ASSERT_TRUE(LoadFromText(back, SaveAsText(bloc)));
        EXPECT_EQ(back.EvaluateNormalized(0.0f), 0.25f);
        EXPECT_NEAR(back.EvaluateAt(0.75f), 0.5f, 1e-4f);
    });
}
} // namespace

namespace
{
// The root-motion mode is an unsigned word; a stored mode past 2 fails the read and leaves the
// field as it was.
TEST(AnimaticSettingsData, RootMotionModeIsAnUnsignedWordUpToTwo)
{
    EnsureMetaStarted();
    qCEntityCpntAnimaticSettings settings;
    settings.m_eRootMotion = qSRootMotion(2);
    const std::string text = SaveAsText(settings);
    // The value is written without its field's name, so the line is found by type letter and
    // value. The newline belongs to the search, or a value that merely begins with 2 would match
    // too.
    const size_t at = text.find("u|(null)=2\n");
    ASSERT_NE(at, std::string::npos) << text;
    // The same value with the signed type letter must not appear, which pins down the stored type
    // as well as the number.
    EXPECT_EQ(text.find("i|(null)=2\n"), std::string::npos);

    qCEntityCpntAnimaticSettings back;
    ASSERT_TRUE(LoadFromText(back, text));
    EXPECT_EQ(back.m_eRootMotion, qSRootMotion(2));

    std::string bad = text;
    // The searched line is 11 characters long and its replacement has the same length, so only the
    // digit changes and the rest of the text stays in place. The position found in text is valid
    // here because bad is a copy of it.
    bad.replace(at, 11, "u|(null)=3\n");
    qCEntityCpntAnimaticSettings refused;
    // The field starts at 1, which is not the 3 in the text, so a value written before the refusal
    // would be seen in the last check.
    refused.m_eRootMotion = qSRootMotion(1);
    {
        CLogCapture log;
        EXPECT_FALSE(LoadFromText(refused, bad));
    }
    EXPECT_EQ(refused.m_eRootMotion, qSRootMotion(1));
}
} // namespace
