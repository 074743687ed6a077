// Instances of EnumInstances.h: the enumerations the reflection module registers itself.
#include "meta/EnumInstances.h"

#include <iterator>

namespace
{
void FillLogLevel(qIMetaClass* meta)
{
    static constexpr qSMetaEnumValueDesc kValues[] = {
        {qSLogLevel::Trace, "qSLogLevel::Trace", "Trace"}, {qSLogLevel::Debug, "qSLogLevel::Debug", "Debug"},
        {qSLogLevel::Info, "qSLogLevel::Info", "Info"},    {qSLogLevel::Warn, "qSLogLevel::Warn", "Warn"},
        {qSLogLevel::Error, "qSLogLevel::Error", "Error"}, {qSLogLevel::Fatal, "qSLogLevel::Fatal", "Fatal"},
    };
    // With type id 2000, an enumerator of value 3 gets item id 2000 + 1 + 3 = 2004. The ids follow
    // the values, not the table position, so reordering kValues changes the listing order but no
    // id.
    FillEnumMetaClass(meta, "qSLogLevel::EType", "Log level", kValues, u32(std::size(kValues)));
}
} // namespace

Q_META_ENUM_REGISTER(qSLogLevel::EType, &FillLogLevel)
