// The commando display's spinning prop; see SpinningProp.
#pragma once

#include "effects/SpinningProp.h"

namespace sf {

class DoRoze_commando_AutoRotate : public SpinningProp {};

}  // namespace sf
