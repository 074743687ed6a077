#include "samples/TestObjectSupport.h"

#include "game_objects/GameObjectClasses.h"
#include "meta/MetaClass.h"

namespace qTestObjects
{
void SetTestClass(qIMetaClass* meta, u16 major, u16 minor, const qCTStringRef<qChar>& label)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(major, minor);
    if (!label.IsEmpty())
        meta->SetLabel(label);
    SetClassCategory(meta, GetTestCategory());
}
} // namespace qTestObjects
