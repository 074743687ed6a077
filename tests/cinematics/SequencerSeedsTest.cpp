// Fuzz seeds of the sequencer classes: levels holding an entity whose track sequencer plays a
// document with a float, a vector and an activation track, one per class and stored version, and
// the document alone in both object formats for the document reader.
#include "cinematics/EntityCpntTrackSequencer.h"
#include "cinematics/SequencerTrackVec3.h"
#include "entity/SeedSpawnerTestSupport.h"
#include "game_framework/LevelSeedTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/ObjectBinary.h"
#include "serialisation/SerializableText.h"

#include <cstdlib>
#include <fstream>

namespace
{
// Frame rate and end time are set before the first track, because a new track receives its start
// and end keys from them: 30 frames a second over 4 s puts the end key at frame 120.
void FillDocument(qCTrackEditor& document)
{
    document.SetFramerate(30);
    document.m_fEndTime = 4.0f;
    auto* fade = static_cast<qCSequencerTrackDefault*>(document.AddDefaultTrack());
    fade->SetKeyAndNotify(40, 2.0f);
    fade->GetFloatKeyAt(40)->ChangeInterpolation(qSSequencerInterpolation::Manual);
    fade->SetKeyAndNotify(80, -1.0f);
    // Frame 40 covers a manual key with automatic tangents, this one a manual key with custom
    // tangents.
    fade->GetFloatKeyAt(80)->m_bCustomTangents = true;
    fade->GetFloatKeyAt(80)->ChangeInterpolation(qSSequencerInterpolation::Manual);
    auto* path = static_cast<qCSequencerTrackVec3*>(document.AddVec3Track());
    path->SetVec3Key(30, qCVec3(1.0f, 2.0f, 3.0f));
    // A key on the Y sub-track alone makes the vector track hold a key with one component set at
    // frame 50, beside the full key at 30.
    path->GetSubTrack(1)->SetKeyAndNotify(50, 5.0f);
    auto* lamp = static_cast<qCSequencerTrackActivateCpnt*>(document.AddActivateCpntTrack());
    lamp->SetStateKey(15, qSActivateEntityCpntTrackSequencerMode::Activate);
    lamp->SetStateKey(45, qSActivateEntityCpntTrackSequencerMode::Deactivate);
    lamp->SetStateKey(60, qSActivateEntityCpntTrackSequencerMode::Link);
}

void AddSeedObjects(qCGameLevel& level)
{
    qCEntitySpawnerGo& spawner = AddSeedSpawner(level, "Sequenced");
    // The level's document and the stand-alone ones below are filled by the same function, so both
    // carry the same tracks.
    FillDocument(AddSeedCpnt<qCEntityCpntTrackSequencerSettings>(spawner, "Seq")->m_oTrackEditor);
}
} // namespace

// The DISABLED_ prefix keeps this out of ordinary runs, since it writes files. It needs
// --gtest_also_run_disabled_tests and the target folder in Q_SEED_DIR.
TEST(SequencerSeeds, DISABLED_WriteFuzzSeeds)
{
    EnsureMetaStarted();
    const char* dir = std::getenv("Q_SEED_DIR");
    ASSERT_NE(dir, nullptr);
    WriteEveryMinorSeeds(dir, "Sequencer",
                         {
                             {qCSequencerKeyframe::GetStaticMetaClass(), "Keyframe"},
                             {qCSequencerKeyframeDefault::GetStaticMetaClass(), "KeyframeDefault"},
                             {qCSequencerKeyframeVec3::GetStaticMetaClass(), "KeyframeVec3"},
                             {qCSequencerKeyframeActivateCpnt::GetStaticMetaClass(), "KeyframeActivate"},
                             {qCSequencerTrackDefault::GetStaticMetaClass(), "TrackDefault"},
                             {qCSequencerTrackVec3::GetStaticMetaClass(), "TrackVec3"},
                             {qCSequencerTrackActivateCpnt::GetStaticMetaClass(), "TrackActivate"},
                             {qCActivateEntityCpntTrackSequencer::GetStaticMetaClass(), "Element"},
                             {qCTrackEditor::GetStaticMetaClass(), "Document"},
                             {qCEntityCpntTrackSequencerSettings::GetStaticMetaClass(), "Settings"},
                         },
                         &AddSeedObjects);
    qCTrackEditor document;
    FillDocument(document);
    qCTString<qChar> text;
    ASSERT_TRUE(SaveObjectToTextString(&document, text));
    // The stream creates the file but not its folder, so TrackDocumentFuzz has to exist by now.
    // Binary mode keeps line ends as they were saved.
    std::ofstream(std::string(dir) + "/TrackDocumentFuzz/document_text", std::ios::binary) << text.CStr();
    qCTVector<u8> binary;
    ASSERT_TRUE(SaveObjectToBinaryBuffer(&document, binary));
    // Written with an explicit length, because the bytes may contain zeros.
    std::ofstream(std::string(dir) + "/TrackDocumentFuzz/document_binary", std::ios::binary)
        .write(reinterpret_cast<const char*>(binary.GetData()), binary.GetCount());
}
