// Test helpers for the state machine: a grammar model run through the state phases, lookups of
// states by number, closed message records, and a one-line-per-state dump of the machine.
//
// Dump of one state:  <n>[ C][ =<identity>][ R<rule>] [nt{...}] [t0{...}] [t1{...}] [re{...}]
// [k{...}], where C marks a complete (expanded) state, nt lists the non-terminal actions as
// name:target (a trailing * for an action that pushes nothing, the loop), t0 and t1 the terminal
// tables as chars:target per chain step in the order of their first character, re the
// reactions as key:target, and k the kernel components (`rc_expanded`) by number.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "lr/lr.h"
#include "lr/lr_fixture.h"
#include "lr/lr_state.h"

namespace tavo {

struct LR_TEST_MACHINE;
void lr_test_free(LR_TEST_MACHINE* t);

// A compiled machine; `all` holds every state created, by number, whatever pruning did. The
// machine owns its record: it is released with the machine (or by lr_test_free, earlier), so a
// failing ASSERT releases it too.
struct LR_TEST_MACHINE {
  LR* lr = nullptr;
  std::vector<LR_S*> all;

  LR_TEST_MACHINE() = default;
  LR_TEST_MACHINE(const LR_TEST_MACHINE&) = delete;
  LR_TEST_MACHINE& operator=(const LR_TEST_MACHINE&) = delete;
  LR_TEST_MACHINE(LR_TEST_MACHINE&& o) noexcept : lr(o.lr), all(std::move(o.all)) {
    o.lr = nullptr;
  }
  LR_TEST_MACHINE& operator=(LR_TEST_MACHINE&& o) noexcept {
    if (this != &o) {
      lr_test_free(this);
      lr = o.lr;
      all = std::move(o.all);
      o.lr = nullptr;
    }
    return *this;
  }
  ~LR_TEST_MACHINE() { lr_test_free(this); }

  LR_S* s(int32_t n) const {
    return n >= 0 && n < static_cast<int32_t>(all.size()) ? all[n] : nullptr;
  }
};

inline void lr_test_snapshot(LR_TEST_MACHINE* t) {
  t->all.clear();
  for (LR_S* s : x_list_items<LR_S>(&t->lr->STATE)) t->all.push_back(s);
}

// Builds the model of `text` (it must pass the gates of the front end) and runs the state
// phases up to `through`: 206, 207 or 208.
inline LR_TEST_MACHINE lr_test_machine(const char* text, int32_t through = 208) {
  LR_TEST_MACHINE t;
  LR_FIXTURE f = lr_fixture_model(text);
  EXPECT_EQ(f.stopped, 0) << "front end stopped with " << f.severe << " severe errors";
  t.lr = f.release();
  if (f.stopped) return t;
  lr_expand_states(t.lr);
  lr_test_snapshot(&t);
  if (through >= 207) lr_reduce_states(t.lr);
  if (through >= 208) lr_remove_states(t.lr);
  return t;
}

// Releases the record of `t` now; the machine is then empty.
inline void lr_test_free(LR_TEST_MACHINE* t) {
  if (t->lr) lr_fixture_free(t->lr);
  t->lr = nullptr;
  t->all.clear();
}

// The closed message records, in recording order (the pending record is left out).
inline std::vector<LR_ERROR*> lr_test_records(LR* lr) {
  std::vector<LR_ERROR*> v;
  for (LR_ERROR* e : x_list_items<LR_ERROR>(&lr->ERROR)) {
    if (e != lr->PERROR) v.push_back(e);
  }
  return v;
}

inline std::string lr_test_chars(const std::string& s) {
  std::string o;
  for (unsigned char c : s) {
    if (c > ' ' && c < 127) {
      o += static_cast<char>(c);
    } else {
      char b[8];
      std::snprintf(b, sizeof b, "\\x%02x", c);
      o += b;
    }
  }
  return o;
}

inline void lr_test_dump_terminals(std::string* o, const XT* t, int32_t table) {
  if (!t) return;
  std::vector<const LR_A*> steps;
  std::vector<std::string> chars;
  LR_At* at = nullptr;
  for (Xt* q = x_tree_do_first(t, &at); q; q = x_tree_do_next(q, &at)) {
    size_t i = 0;
    while (i < steps.size() && steps[i] != at->action) i++;
    if (i == steps.size()) {
      steps.push_back(at->action);
      chars.emplace_back();
    }
    chars[i] += static_cast<char>(at->k);
  }
  *o += " t" + std::to_string(table) + "{";
  for (size_t i = 0; i < steps.size(); i++) {
    if (i) *o += " ";
    *o += lr_test_chars(chars[i]) + ":" + std::to_string(steps[i]->to->states);
  }
  *o += "}";
}

inline std::string lr_test_dump_state(const LR_S* s) {
  std::string o = std::to_string(s->states);
  if (s->complete) o += " C";
  if (s->identify != s) o += " =" + std::to_string(s->identify->states);
  if (s->reduce) o += " R" + std::to_string(s->reduce->rs);
  if (s->NT->td) {
    o += " nt{";
    LR_A* a = nullptr;
    const char* sep = "";
    for (Xt* q = x_tree_do_first(s->NT, &a); q; q = x_tree_do_next(q, &a)) {
      o += sep;
      o += a->rc->nt->name;
      o += ":" + std::to_string(a->to->states);
      if (!a->push) o += "*";
      sep = " ";
    }
    o += "}";
  }
  lr_test_dump_terminals(&o, s->t[0], 0);
  lr_test_dump_terminals(&o, s->t[1], 1);
  if (s->REACTION) {
    o += " re{";
    LR_A* a = nullptr;
    const char* sep = "";
    for (Xt* q = x_tree_do_first(s->REACTION, &a); q; q = x_tree_do_next(q, &a)) {
      o += sep + std::to_string(x_tree_key_int(q)) + ":" + std::to_string(a->to->states);
      sep = " ";
    }
    o += "}";
  }
  if (s->rc_expanded) {
    o += " k{";
    for (int32_t i = 0; i < s->rc_expanded->count; i++) {
      if (i) o += " ";
      o += std::to_string(x_vector_at<LR_RC>(s->rc_expanded, i)->rcs);
    }
    o += "}";
  }
  return o;
}

// Every listed state, one line each, in list order.
inline std::string lr_test_dump(LR* lr) {
  std::string o;
  for (LR_S* s : x_list_items<LR_S>(&lr->STATE)) o += lr_test_dump_state(s) + "\n";
  return o;
}

}  // namespace tavo
