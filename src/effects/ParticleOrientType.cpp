/*
 * Describes the particle orient enumeration to the meta system, pairing each value with its name,
 * and registers that description for the enum type.
 */
#include "effects/ParticleOrientType.h"

namespace
{
void FillParticleOrientType(qIMetaClass* meta)
{
    // One row for each value below Count, in value order; a new value needs its own row here.
    static const qSMetaEnumValueDesc kValues[] = {
        {qSParticleOrientType::FaceCamera, "Face Camera", nullptr},
        {qSParticleOrientType::UpFaceCamera, "UpFaceCamera", nullptr},
        {qSParticleOrientType::AtFaceCamera, "AtFaceCamera", nullptr},
        {qSParticleOrientType::Fix, "Fix", nullptr},
        {qSParticleOrientType::LookAtCamera, "LookAtCamera", nullptr},
    };
    FillEnumMetaClass(meta, "qSParticleOrientType", "Particle Orient Type", kValues, qSParticleOrientType::Count);
}
} // namespace

Q_META_ENUM_REGISTER(qSParticleOrientType::EType, &FillParticleOrientType)
