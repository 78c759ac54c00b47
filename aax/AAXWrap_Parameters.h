#pragma once
// The effect-parameters object of one instance.

#include "platform/aax/AAXEffectParameters.h"

class AAXWrap_Parameters : public AAX_CEffectParameters {
 public:
  // Create procedure 0: a new object, or null when it cannot be made.
  static AAX_IUnknown* Create();
};
