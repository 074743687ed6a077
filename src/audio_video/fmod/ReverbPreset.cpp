/*
 * Registers the reverb preset class under a display label and reads or writes its name as the one
 * serialised string.
 */
#include "audio_video/fmod/ReverbPreset.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

namespace
{
void FillReverbPreset(qIMetaClass* meta) { meta->SetLabel("Reverb preset"_qs); }
} // namespace

Q_META_CLASS_REGISTER(qCFModEventReverbPreset, qISerializable, MetaClassOption_None, &FillReverbPreset)

bool qCFModEventReverbPreset::Serialize(qISerializer& s)
{
    return s.SerializeString(m_sName, "m_sName");
}
