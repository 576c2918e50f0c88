// The step functions of the stepping interface (runtime/lr_parse.h): one engine step each, on
// the engine form, as the parse loop takes it.
#include "runtime/lr_engine.h"

namespace tavo {

// note [look-ahead memo]: a look-ahead that finds a string walks, at its chosen depth, exactly
// the terminals that matching walks after the reductions it counted, from the same state and
// position. The result of a walk depends on the state, the position and the table alone, so it
// is kept and matching takes it instead of walking the same characters again.
int32_t lr_locate_string(LR_P* p, LR2_S** S, const char** C, int32_t R) {
  lr2_prepare(p->lr);
  lr__eng e(p);
  bool found = e.lr->words != nullptr ? lr__locate<true>(e, S, C, R) : lr__locate<false>(e, S, C, R);
  e.store();
  return found ? 1 : 0;
}

int32_t lr_reduce_1(LR_P* p, LR2_S** STATE, LR_PS** CURRENT, LR2_A** ACTION, int64_t step) {
  lr2_prepare(p->lr);
  const lr__eng e(p);
  const LR2_S* s = *STATE;
  const LR2_RX* a = lr__reduce_1(e, &s, CURRENT, step);
  if (a == nullptr) return 0;
  *STATE = const_cast<LR2_S*>(s);
  *ACTION = a->a;
  return 1;
}

int64_t lr_reduce_search(LR_P* p, LR2_S* S, const char* C, int32_t j) {
  lr2_prepare(p->lr);
  lr__eng e(p);
  return e.lr->words != nullptr ? lr__search<true>(e, S, C, j) : lr__search<false>(e, S, C, j);
}

LR_PT* lr_create_pt(LR_P* p, const LR2_S* s, LR2_RC* rc) {
  lr__eng e(p);
  LR_PT* pt = lr__node(e, lr2_named_rc(p->m, rc, s->reduce ? s->reduce->rule_name : nullptr, false));
  e.store();
  return pt;
}

LR_PT* lr_create_string_pt(LR_P* p, const LR2_S* s, LR2_RC* rc, const char** C, const char* c) {
  LR2_RC* named = lr2_named_rc(p->m, rc, s->reduce ? s->reduce->rule_name : nullptr, true);
  lr__eng e(p);
  LR_PT* pt = lr__string_node(e, named, C, c);
  e.store();
  return pt;
}

int32_t lr_reduce(LR_P* p, LR2_S** S, const char** C, const char** c) {
  lr2_prepare(p->lr);
  lr__eng e(p);
  bool done = e.lr->words != nullptr ? lr__reduce<true>(e, S, C, c) : lr__reduce<false>(e, S, C, c);
  e.store();
  return done ? 1 : 0;
}

}  // namespace tavo
