// What the test objects share: their constants, colours and the class set-up of their fills.
#pragma once

#include "kernel/color/Color.h"
#include "kernel/text/String.h"
#include "maths/Scalar.h"
#include "maths/Vector.h"

class qIMetaClass;

namespace qTestObjects
{
inline constexpr qCColor kRed{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr qCColor kGreen{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr qCColor kBlue{0.0f, 0.0f, 1.0f, 1.0f};
inline constexpr qCColor kWhite{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr qCColor kYellow{1.0f, 1.0f, 0.0f, 1.0f};
inline constexpr qCVec3 kUp{0.0f, 1.0f, 0.0f};

// The class version, the label (none when empty) and the "Test" category.
void SetTestClass(qIMetaClass* meta, u16 major, u16 minor, const qCTStringRef<qChar>& label);
} // namespace qTestObjects
