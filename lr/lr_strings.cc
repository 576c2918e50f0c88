// Phase 0205: how each non terminal is reduced, properties onto components, the checks that tie
// strings, substrings and secondary non terminals together, and the optional expansion.
#include <functional>
#include <new>
#include <queue>
#include <vector>

#include "lr/lr.h"
#include "lr/lr_mess.h"

namespace tavo {

namespace {

LR_R* lr__rule(const Xl* l) { return x_data<LR_R>(l); }
LR_RC* lr__rc(const Xl* l) { return x_data<LR_RC>(l); }

// Calls `f(c)` for every non-terminal component `c` of every rule of `N`, rules from the front.
template <class F>
void lr__each_nt_component(LR_NT* N, F f) {
  for (LR_R* r : x_list_items<LR_R>(&N->R)) {
    for (LR_RC* c : x_list_items<LR_RC>(&r->RC)) {
      if (c->nt != nullptr) f(r, c);
    }
  }
}

// Non terminals indexed by their number.
std::vector<LR_NT*> lr__by_number(LR* lr) {
  std::vector<LR_NT*> v(static_cast<size_t>(lr->NTS), nullptr);
  LR_NT* n = nullptr;
  for (Xt* q = x_tree_do_first(&lr->NT, &n); q != nullptr; q = x_tree_do_next(q, &n)) {
    v[static_cast<size_t>(n->nts)] = n;
  }
  return v;
}

void lr__copy_properties(LR_RC* c, const LR_NT* M) {
  c->zero |= M->zero;
  c->repeat |= M->repeat;
  c->optional |= M->optional;
  c->choice |= M->choice;
  c->ignore |= M->ignore;
  c->secondary |= M->secondary;
}

// note [empty non terminals]: a non terminal may match the empty text (it is `nullable`) when
// a rule of it can: a rule without components, or one whose components are all optional or
// uses of nullable non terminals; or when the grammar lists it in EMPTY. Such rules were zero
// productions (0019); now they are one only where the non terminal matches no text at all (it
// is not `solid`), and for a non terminal listed in EMPTY that is 0038 instead (phase 0204
// decides, once every rule is known). The machine is LR(0) and its parse reduces no rule
// without components except right after a terminal string, so a nullable non terminal never
// reduces empty inside a text: every use of it is optional (a use that was required gets the
// `optional` bit here, before the expansion), the expansion makes the copies of the rules that
// leave it out, and an empty text of it leaves no node. Its rules without components (written
// so, or the expansion's copies that leave out every component) stay in its rule list and take
// no part in the machine, whose closures start from first components. The start symbol is the
// one exception: its empty rule is what the start state reduces by at the end of an empty text
// (or one of white space and comments only), as the last step of phase 0206 records. A grammar
// whose rules all need text has no nullable non terminal, so its model, machine and table are
// those it always had.

// First pass, per non terminal: usage, properties onto its components, 0012, the substrings of
// a declared string (0014), and the rules that the section properties made zero productions.
void lr__usage_and_properties(LR* lr, LR_NT* N) {
  if (N->refs == 0 && N != lr->start_nt) {
    lr->PERROR->rhs = N->name;
    lr_error_record(lr, &lr->errors.rhss, N->line_number);
  }
  for (LR_R* r : x_list_items<LR_R>(&N->R)) {
    bool all_optional = r->RC.f != nullptr;
    for (LR_RC* c : x_list_items<LR_RC>(&r->RC)) {
      LR_NT* M = c->nt;
      if (M != nullptr) {
        lr__copy_properties(c, M);
        if (c->secondary && M->rc_nts != 0) {
          lr->PERROR->rc_sec_nt = c;
          lr_error_record(lr, &lr->errors.rc_sec_nts, c->line_number);
        }
        if (N->string) {
          if (M->reduce_action == LR_REDUCE_NORMAL) {
            M->reduce_action = LR_REDUCE_SUBSTR;
            M->set_substr = N;
          } else if (M->reduce_action == LR_REDUCE_STRING) {
            lr->PERROR->str_str = c;
            lr_error_record(lr, &lr->errors.str_strs, c->line_number);
          }
        }
      }
      if (!c->optional) all_optional = false;
      if (M != nullptr && M->nullable) c->optional = 1;  // note [empty non terminals]
    }
    // note [zero production by section]: a rule whose components are all optional only
    // through the sections' properties would be expanded into a copy without components; that
    // is a zero production where its non terminal matches no text (note [empty non terminals]).
    if (all_optional && !N->solid && !N->empty) {
      lr->PERROR->zero_production = r;
      lr_error_record(lr, &lr->errors.zero_productions, r->line_number);
    }
  }
}

// Then the substring closure, in passes over the substrings in name order until a pass
// changes nothing or records 0015. A substring handled once has no normal component left, so
// each pass visits only the substrings not yet handled: those made in an earlier pass, and
// those made in this pass that come later in name order.
void lr__substring_closure(LR* lr) {
  std::vector<LR_NT*> by_number = lr__by_number(lr);
  using Queue = std::priority_queue<int32_t, std::vector<int32_t>, std::greater<int32_t>>;
  Queue pass;
  for (LR_NT* n : by_number) {
    if (n->reduce_action == LR_REDUCE_SUBSTR) pass.push(n->nts);
  }
  for (;;) {
    int32_t changes = 0;
    bool error = false;
    Queue later;
    while (!pass.empty()) {
      LR_NT* N = by_number[static_cast<size_t>(pass.top())];
      pass.pop();
      lr__each_nt_component(N, [&](LR_R*, LR_RC* c) {
        LR_NT* M = c->nt;
        if (M->reduce_action == LR_REDUCE_NORMAL) {
          M->reduce_action = LR_REDUCE_SUBSTR;
          M->set_substr = N;
          ++changes;
          (M->nts > N->nts ? pass : later).push(M->nts);
        } else if (M->reduce_action == LR_REDUCE_STRING) {
          lr->PERROR->substr_str = c;
          lr_error_record(lr, &lr->errors.substr_strs, c->line_number);
          error = true;
        }
      });
    }
    if (changes == 0 || error) return;
    pass = std::move(later);
  }
}

// Last pass, per non terminal: implicit strings (0016) and the optional expansion of the rules
// it has when the step begins (copies go to the front and are not visited).
void lr__strings_and_options(LR* lr, LR_NT* N) {
  if (N->reduce_action == LR_REDUCE_NORMAL) {
    lr__each_nt_component(N, [&](LR_R*, LR_RC* c) {
      LR_NT* M = c->nt;
      if (M->reduce_action == LR_REDUCE_NORMAL && M->rc_ts != 0) {
        M->reduce_action = LR_REDUCE_STRING;
      } else if (M->reduce_action == LR_REDUCE_SUBSTR) {
        lr->PERROR->normal_substr = c;
        lr_error_record(lr, &lr->errors.normal_substrs, c->line_number);
      }
    });
  }
  if (N->rc_nts == 0) return;
  for (Xl* q = N->R.f; q != nullptr; q = q->n) {
    LR_RC* last = lr__rc(lr__rule(q)->RC.l);
    if (last == nullptr) continue;
    LR_RCN node{last, nullptr, 1};
    lr_optional(lr, N, &node, 0);
    if (last->optional) {
      node.in = 0;
      lr_optional(lr, N, &node, 1);
    }
  }
}

void lr__process_strings(LR* lr) {
  LR_NT* N = nullptr;
  for (Xt* q = x_tree_do_first(&lr->NT, &N); q != nullptr; q = x_tree_do_next(q, &N)) {
    lr__usage_and_properties(lr, N);
  }
  lr__substring_closure(lr);
  for (Xt* q = x_tree_do_first(&lr->NT, &N); q != nullptr; q = x_tree_do_next(q, &N)) {
    lr__strings_and_options(lr, N);
  }
  if (lr->start_nt != nullptr && lr->start_nt->reduce_action == LR_REDUCE_SUBSTR) {
    lr->errors.start_substr += 1;
  }
  // note [empty non terminals]: a nullable start symbol keeps a rule without components.
  LR_NT* start = lr->start_nt;
  if (start != nullptr && start->nullable && lr_empty_rule(start) == nullptr) {
    LR_R* r = lr_create_rule(lr, start->line_number);
    r->rule_name = start->name;
    x_list_append(&start->R, &r->r);
  }
}

}  // namespace

LR_R* lr_empty_rule(const LR_NT* N) {
  for (LR_R* r : x_list_items<LR_R>(&N->R)) {
    if (r->RC.f == nullptr) return r;
  }
  return nullptr;
}

void lr_optional(LR* lr, LR_NT* NT, LR_RCN* RCN, int32_t x) {
  // The components before RCN's, nearest first; chain[j] is the node of before[j].
  std::vector<LR_RC*> before;
  for (Xl* q = RCN->rc->rc.p; q != nullptr; q = q->p) before.push_back(lr__rc(q));
  if (before.empty()) {
    if (x != 0) lr_optional_chain(lr, NT, RCN);
    return;
  }
  size_t n = before.size();
  std::vector<LR_RCN> chain(n);
  for (size_t j = 0; j < n; ++j) chain[j] = {before[j], j == 0 ? RCN : &chain[j - 1], 1};
  // Depth first over the choices, the nearest component deciding first and "kept" coming
  // before "left out": the choices run like a counter whose lowest digit is the first
  // component of the rule.
  int64_t left_out = x;
  for (;;) {
    if (left_out != 0) lr_optional_chain(lr, NT, &chain[n - 1]);
    size_t j = n;
    while (j > 0 && !(chain[j - 1].in == 1 && chain[j - 1].rc->optional)) {
      if (chain[j - 1].in == 0) {
        chain[j - 1].in = 1;
        --left_out;
      }
      --j;
    }
    if (j == 0) return;
    chain[j - 1].in = 0;
    ++left_out;
  }
}

void lr_optional_chain(LR* lr, LR_NT* NT, LR_RCN* RCN) {
  const LR_R* copied = lr_rc_rule(RCN->rc);
  LR_R* r = lr_create_rule(lr, copied->line_number);
  r->rule_name = copied->rule_name;
  x_list_prepend(&NT->R, &r->r);
  for (const LR_RCN* node = RCN; node != nullptr; node = node->next) {
    if (node->in != 1) continue;
    const LR_RC* c = node->rc;
    LR_RC* rc = lr_create_rule_comp(lr, r, 1, 0, c->line_number);
    rc->nt = c->nt;
    rc->zero = c->zero;
    rc->repeat = c->repeat;
    rc->optional = c->optional;
    rc->choice = c->choice;
    rc->ignore = c->ignore;
    rc->secondary = c->secondary;
  }
}

void lr_process_strings(LR* lr) {
  lr_status = lr_status_process_strs_text;
  try {
    lr__process_strings(lr);
  } catch (const std::bad_alloc&) {
    m_fatal_out_of_memory();
  }
}

}  // namespace tavo
