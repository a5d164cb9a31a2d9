// The ranger display's spinning prop; see SpinningProp.
#pragma once

#include "effects/SpinningProp.h"

namespace sf {

class DoRoze_ranger_AutoRotate : public SpinningProp {};

}  // namespace sf
