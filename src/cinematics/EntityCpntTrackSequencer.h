// The entity track sequencer: a component that plays the tracks of a track editor document held
// in its settings. Every pre-update it turns the scene time into a frame, evaluates the float and
// vector tracks there (looping over the document's length) and publishes the results as its
// values; activation tracks switch other components of the entity on and off at exact frames.
#pragma once

#include "cinematics/SequencerTrack.h"
#include "cinematics/TrackEditor.h"
#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/SequencerCpntElement.h"

#include <vector>

class qCSequencerKeyframeActivateCpnt : public qCSequencerKeyframe
{
    Q_META_CLASS(qCSequencerKeyframeActivateCpnt, 337445578u)

public:
    // The base, then the state (refused above 2).
    bool Serialize(qISerializer& s) override;

    qSActivateEntityCpntTrackSequencerMode::EType m_eState = qSActivateEntityCpntTrackSequencerMode::Activate;
};

class qCSequencerTrackActivateCpnt : public qCSequencerTrack
{
    Q_META_CLASS(qCSequencerTrackActivateCpnt, 337005694u)

public:
    // Deletes its element.
    ~qCSequencerTrackActivateCpnt() override;

    // The base, the element (owned), the document (stored as null: relinking sets it), the
    // default state (refused above 2).
    bool Serialize(qISerializer& s) override;

    void SetStateKey(i32 frame, i32 state) override;
    void AddDefaultKeyAndNotify(i32 frame) override { SetStateKey(frame, m_eDefaultState); }
    // A new element of the first element class, bound to this track.
    void Init(qCTrackEditor* owner) override;
    // The first call binds the keys and the element.
    void Relink(qCTrackEditor* owner) override;
    const qIMetaClass* GetKeyClass() const override;

    // What elements call: a key of the state at the document's current frame, which also becomes
    // the default state.
    static void SetStateAtCurrentFrame(qCSequencerTrack* track, i32 state);
    qCSequencerKeyframeActivateCpnt* GetStateKeyAt(i32 frame) const;

    qCSequencerCpntElement* m_pElement = nullptr; // owned
    qCTrackEditor* m_pOwner = nullptr;            // not owned
    qSActivateEntityCpntTrackSequencerMode::EType m_eDefaultState = qSActivateEntityCpntTrackSequencerMode::Activate;
    bool m_bLinked = false; // not stored

private:
    void BindElement(qCTrackEditor* owner);
};

class qCEntityCpntTrackSequencerSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntTrackSequencerSettings, 336833529u)

public:
    static constexpr u32 kValueIdCount = 1000;
    static constexpr u32 kFirstFloatValueId = 336833530u;
    static constexpr u32 kFirstVec3ValueId = 336834530u;

    qCEntityCpntTrackSequencerSettings();

    // The settings base, then the document.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    // The document learns the owner of these settings.
    void LoadResources(qCEntitySettings* owner) override;

    qCTrackEditor m_oTrackEditor;
};

class qCEntityCpntTrackSequencer : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntTrackSequencer, 336822162u)

public:
    static constexpr i32 kPhasePriority = 1000;

    qCEntityCpntTrackSequencer() = default;
    // The tracks are the document's: a copy points at the same ones and owns none.
    qCEntityCpntTrackSequencer(const qCEntityCpntTrackSequencer&) = default;

    void Init(qCEntity* entity) override;
    void Uninit() override;
    void PreUpdate(const qSTime& time) override;
    // Float values from 336833530, vector values from 336834530; null past the values.
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    void OnActivate() override;
    void OnDeactivate() override;

    // The values at the frame of the scene time, and the activations keyed at exactly that frame.
    void Evaluate();
    void Publish();
    void BuildValues();

    const qCTrackEditor* GetDocument() const;
    const std::vector<f32>& GetFloatValues() const { return m_voFloatValues; }
    const std::vector<qCVec3>& GetVec3Values() const { return m_voVec3Values; }

private:
    struct SActivation
    {
        qIEntityCpnt* m_pCpnt;
        i32 m_iState;
    };

    qCTVector<qCSequencerTrack*> m_vpFloatTracks;
    qCTVector<qCSequencerTrack*> m_vpVec3Tracks;
    qCTVector<qCSequencerTrack*> m_vpActivateTracks;
    std::vector<f32> m_voFloatValues;
    std::vector<qCVec3> m_voVec3Values;
    std::vector<qCEntityValueListeners> m_voFloatListeners;
    std::vector<qCEntityValueListeners> m_voVec3Listeners;
    std::vector<SActivation> m_voActivations;
    bool m_bLengthReported = false;
};
