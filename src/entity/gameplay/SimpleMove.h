// The simple move component, as far as other components observe it: its speed (scaled by its
// speed-scale value) and the normalised input direction of its last step. Its stored fields and its
// own step come with the complete component; until then its settings refuse to be stored or read.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "maths/Vector.h"

class qCEntityCpntSimpleMoveSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntSimpleMoveSettings, 0x132635ADu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 6;

    qCEntityCpntSimpleMoveSettings();

    // The base part, then an error: the own fields cannot be stored or read yet.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    // Factor of the displacement and of the published speeds.
    qCEntityCpntValuePicker m_oSpeedScalePicker;
};

class qCEntityCpntSimpleMove : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntSimpleMove, 0x132635AEu)

public:
    qCEntityCpntSimpleMove() = default;
    qCEntityCpntSimpleMove(const qCEntityCpntSimpleMove&) = default;

    void ResolveLinks() override;
    void UnresolveLinks() override;

    // The current scalar speed times the current speed-scale value.
    f32 GetSpeed() const;
    // The normalised input of the last step; zero without input.
    const qCVec3& GetLastInput() const { return m_v3LastInput; }
    void SetSpeed(f32 speed) { m_fSpeed = speed; }
    void SetLastInput(const qCVec3& input) { m_v3LastInput = input; }

private:
    qCEntityCpntValuePickerRt m_oSpeedScale;
    f32 m_fSpeed = 0.0f;
    qCVec3 m_v3LastInput{0.0f, 0.0f, 0.0f};
};
