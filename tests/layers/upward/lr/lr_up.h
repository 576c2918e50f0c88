// A header of the compile folder that reaches up into the runtime: scripts/layers.sh must name it.
#pragma once

#include "support/m.h"
#include "runtime/lr_parse.h"
