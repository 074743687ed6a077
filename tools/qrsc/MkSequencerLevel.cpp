// The sequencer sample level's objects ("Game\Sample_Sequencer.level.ot", written by qrsc mklevels,
// loaded with -withlevel=): an entity whose track sequencer plays a 10 s document at 10 frames per
// second. A vector track steers a simple move along +X then +Z, a float track fades the entity's
// lamp range up and down, and an activation track switches the lamp on at frame 30 (3 s of scene
// time) and off at frame 60; the lamp's links log each switch once (the key is met on every update
// of its frame, and activating an active lamp does nothing). The engine clamps a frame's time to
// 0.1 s, one frame of the document: no update steps over a keyed frame. The entity, a light-blue
// capsule, walks on a grey ground of its own that its lamp lights, far from the root's player
// sample, under the sample's own camera.
#include "SampleEntities.h"
#include "SampleView.h"

#include "cinematics/EntityCpntTrackSequencer.h"
#include "cinematics/SequencerTrackVec3.h"
#include "entity/gameplay/SimpleMove.h"
#include "entity/graphics/EntityCpntLight.h"

void AddSequencerSampleObjects(qCGameLevel& level);

namespace
{
const qCVec3 kSequencerPlace(0.0f, 0.0f, -600.0f);

void AddSwitchTrack(qCTrackEditor& document, const char* target, i32 on, i32 off)
{
    auto* track = static_cast<qCSequencerTrackActivateCpnt*>(document.AddActivateCpntTrack());
    if (auto* element = dynamic_cast<qCActivateEntityCpntTrackSequencer*>(track->m_pElement))
        Pick(element->m_oPicker, target);
    track->SetStateKey(on, qSActivateEntityCpntTrackSequencerMode::Activate);
    track->SetStateKey(off, qSActivateEntityCpntTrackSequencerMode::Deactivate);
}
} // namespace

void AddSequencerSampleObjects(qCGameLevel& level)
{
    // Looking along -z, away from the root: the walk, 5 m along +X then 5 m along +Z, crosses the view
    // and comes towards the camera.
    AddSampleView(level, "SampleSequencer", kSequencerPlace + qCVec3(0.0f, 4.0f, 6.0f), kSequencerPlace);
    AddSampleGround(level, "SampleSequencer", kSequencerPlace, 16.0f);
    qCEntitySettings& entity = AddEntity(level, "SampleSequencer", kSequencerPlace + qCVec3(-3.0f, 1.0f, -2.0f));
    AddSampleBody(entity, "Capsule.ogeo", 1.0f, "SampleSprayDrop.mat.ot");
    auto* sequencer = AddCpnt<qCEntityCpntTrackSequencerSettings>(entity, "Seq", true);
    qCTrackEditor& document = sequencer->m_oTrackEditor;
    document.m_sText = "SampleSequence"_qs;
    document.SetFramerate(10);
    // Float value 0: the lamp's range, 0 to 4 m at frame 30 and back to 0 at frame 100.
    auto* fade = static_cast<qCSequencerTrackDefault*>(document.AddDefaultTrack());
    fade->SetKeyAndNotify(30, 4.0f);
    // Vector value 0: the move's input, +X to frame 50, then +Z.
    auto* path = static_cast<qCSequencerTrackVec3*>(document.AddVec3Track());
    path->SetVec3Key(0, qCVec3(1.0f, 0.0f, 0.0f));
    path->SetVec3Key(50, qCVec3(1.0f, 0.0f, 0.0f));
    path->SetVec3Key(51, qCVec3(0.0f, 0.0f, 1.0f));
    path->SetVec3Key(100, qCVec3(0.0f, 0.0f, 1.0f));
    AddSwitchTrack(document, "Lamp", 30, 60);

    auto* move = AddCpnt<qCEntityCpntSimpleMoveSettings>(entity, "Move", true);
    move->m_oInputPicker.SetSource("Seq"_qs, i32(qCEntityCpntTrackSequencerSettings::kFirstVec3ValueId));
    auto* lamp = AddCpnt<qCEntityCpntOmniLightSettings>(entity, "Lamp", false);
    lamp->m_oRange.SetSource("Seq"_qs, i32(qCEntityCpntTrackSequencerSettings::kFirstFloatValueId));
    lamp->m_oColor.m_oDefault.SetColor(qCColor(0.3f, 1.0f, 0.4f, 1.0f));
    Pick(lamp->m_aoLinkedCpnts[0], "LampOn");
    Pick(lamp->m_aoLinkedCpnts[1], "LampOff");
    AddLogCpnt(entity, "LampOn", "Sample sequencer: light on at frame 30");
    AddLogCpnt(entity, "LampOff", "Sample sequencer: light off at frame 60");
}
