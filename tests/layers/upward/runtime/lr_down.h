// A runtime header that includes only what lies below: scripts/layers.sh must accept it.
#pragma once

#include "table/lr2.h"
#include "runtime/lr_bp.h"
