/*
 * Registers the two test state classes with the meta system, the dimmer state below the lamp
 * state.
 */
#include "StateStoreTestSupport.h"

Q_META_CLASS_REGISTER(qCTestLampState, qIGoState, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCTestDimmerState, qCTestLampState, MetaClassOption_None, nullptr)
