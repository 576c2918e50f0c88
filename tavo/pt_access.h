// Node accessors of the parse tree for the C++ interface, over the node record of
// runtime/lr_parse.h.
//
// Temporary: the parse tree node is being reduced to accessor functions with these names and
// signatures (lr_pt_first, lr_pt_next, lr_pt_text, lr_pt_name, lr_pt_rc, lr_pt_chars,
// lr_pt_lines in runtime/lr_parse.h). Each one here is a template that only exists while the
// node still has the field it reads, and a plain function of the same name wins over it, so
// this header changes nothing once those functions are there; delete it then.
#pragma once

#include <cstdint>

#include "runtime/lr_parse.h"

namespace tavo {

template <class P>
inline auto lr_pt_first(const P* pt) -> decltype(static_cast<LR_PT*>(pt->PL.f->d)) {
  return pt->PL.f != nullptr ? static_cast<LR_PT*>(pt->PL.f->d) : nullptr;
}

template <class P>
inline auto lr_pt_next(const P* pt) -> decltype(static_cast<LR_PT*>(pt->Pl.n->d)) {
  return pt->Pl.n != nullptr ? static_cast<LR_PT*>(pt->Pl.n->d) : nullptr;
}

template <class P>
inline auto lr_pt_text(const P* pt) -> decltype(static_cast<const char*>(pt->t)) {
  return pt->t;
}

template <class P>
inline auto lr_pt_name(const P* pt) -> decltype(static_cast<const char*>(pt->k)) {
  return pt->k;
}

template <class P>
inline auto lr_pt_rc(const P* pt) -> decltype(static_cast<LR2_RC*>(pt->rc)) {
  return pt->rc;
}

template <class P>
inline auto lr_pt_chars(const P* pt) -> decltype(static_cast<int32_t>(pt->chars)) {
  return static_cast<int32_t>(pt->chars);
}

template <class P>
inline auto lr_pt_lines(const P* pt) -> decltype(static_cast<int32_t>(pt->lines)) {
  return static_cast<int32_t>(pt->lines);
}

}  // namespace tavo
