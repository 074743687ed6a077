// The float and 2D-vector ramp editors' key value editors.
#include "ui/toolkit/UIRamp.h"

void qCUIFloatRamp::EditSelectedKey()
{
}

void qCUIVec2Ramp::EditSelectedKey()
{
}
