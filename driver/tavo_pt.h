// Temporary: the node accessors over the node fields of today's runtime, until the lean node
// lands in runtime/lr_parse.h.
#pragma once

#include "runtime/lr_parse.h"

namespace tavo {

inline LR_PT* lr_pt_first(const LR_PT* pt) {
  return pt->PL.f != nullptr ? static_cast<LR_PT*>(pt->PL.f->d) : nullptr;
}
inline LR_PT* lr_pt_next(const LR_PT* pt) {
  return pt->Pl.n != nullptr ? static_cast<LR_PT*>(pt->Pl.n->d) : nullptr;
}
inline const char* lr_pt_text(const LR_PT* pt) { return pt->t; }
inline const char* lr_pt_name(const LR_PT* pt) { return pt->k; }
inline LR2_RC* lr_pt_rc(const LR_PT* pt) { return pt->rc; }
inline int32_t lr_pt_chars(const LR_PT* pt) { return static_cast<int32_t>(pt->chars); }
inline int32_t lr_pt_lines(const LR_PT* pt) { return static_cast<int32_t>(pt->lines); }

}  // namespace tavo
