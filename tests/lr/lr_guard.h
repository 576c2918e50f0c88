// Owners of the records the compile tests make outside a grammar model: a compact table and a
// parse, released when the owner goes, so that a failing ASSERT releases them too.
#pragma once

#include <memory>

#include "table/lr2.h"
#include "runtime/lr_parse.h"

namespace tavo {

struct LR2_FREE {
  void operator()(LR2* t) const { lr2_free(t); }
};
using LR2_PTR = std::unique_ptr<LR2, LR2_FREE>;

struct LR_P_FREE {
  void operator()(LR_P* p) const { lr_parse_free(p); }
};
using LR_P_PTR = std::unique_ptr<LR_P, LR_P_FREE>;

}  // namespace tavo
