// The pointers of a native table as offsets, for comparing two tables' layouts.
#pragma once

#include <cstdint>
#include <vector>

#include "table/lr2.h"

namespace tavo {

// Every pointer field of a native table as its offset from the set base (0 for null), in a
// fixed walk; the table must be in address form.
inline std::vector<int64_t> t_pointer_offsets(const LR2* t) {
  const char* base = m_base(t->mc);
  std::vector<int64_t> v;
  auto off = [&](const void* p) { v.push_back(p ? static_cast<const char*>(p) - base : 0); };
  off(t->name), off(t->title), off(t->start_state), off(t->end_state);
  off(t->S), off(t->A), off(t->At), off(t->R), off(t->RC), off(t->NT);
  for (int32_t i = 0; i < t->Ss; ++i) {
    const LR2_S& s = t->S[i];
    off(s.reduce);
    for (const XV* x : {s.NT, s.t[0], s.t[1], s.REACTION}) {
      off(x);
      for (int32_t j = 0; x && j < x->count; ++j) off(x->d[j]);
    }
  }
  for (int32_t i = 0; i < t->As; ++i) off(t->A[i].rc), off(t->A[i].to);
  for (int32_t i = 0; i < t->Ats; ++i) off(t->At[i].to);
  for (int32_t i = 0; i < t->Rs; ++i) off(t->R[i].rule_name);
  for (int32_t i = 0; i < t->RCs; ++i) off(t->RC[i].nt);
  for (int32_t i = 0; i < t->NTs; ++i) off(t->NT[i].name), off(t->NT[i].describe);
  return v;
}

}  // namespace tavo
