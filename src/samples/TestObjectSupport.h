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
// Where the render module's current view shows a world point, from (-1, -1) at the bottom left to
// (1, 1) at the top right (what a test that looks at the picture needs); false without a module.
bool ViewPointOf(const qCVec3& world, qCVec3& out);
} // namespace qTestObjects
