// Enumerations that the reflection module registers itself (EnumInstances.cpp) because their
// types live below it; include this header wherever such an enumeration is a reflected type.
#pragma once

#include "kernel/system/LogLevel.h"
#include "meta/EnumMetaClass.h"

Q_META_ENUM(qSLogLevel::EType, 2000u)
