// Compact tables built by hand, for the parse runtime tests: the table of the state expansion
// example (S = A B, A = x, B = y) exactly as the compile describes it, and variants of it that
// no compile produces (missing reactions, impossible pops, reduction cycles), which the engine
// must refuse cleanly.
#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

#include "table/lr2.h"
#include "support/m.h"
#include "support/x.h"

namespace rt_test {

class TableBuilder {
 public:
  static constexpr int kCap = 64;  // records of each kind a hand-built table may have

  explicit TableBuilder(const char* name) {
    m_ = tavo::m_open(1 << 16);
    lr_ = tavo::m_new<tavo::LR2>(m_);
    lr_->mc = m_;
    lr_->name = tavo::m_text(m_, name);
    lr_->separator = tavo::lr_separator;
    lr_->S = tavo::m_new_array<tavo::LR2_S>(m_, kCap);
    lr_->A = tavo::m_new_array<tavo::LR2_A>(m_, kCap);
    lr_->At = tavo::m_new_array<tavo::LR2_At>(m_, kCap);
    lr_->R = tavo::m_new_array<tavo::LR2_R>(m_, kCap);
    lr_->RC = tavo::m_new_array<tavo::LR2_RC>(m_, kCap);
    lr_->NT = tavo::m_new_array<tavo::LR2_NT>(m_, kCap);
  }

  // Non terminals must be made in name order (their numbers are their places).
  tavo::LR2_NT* nt(const char* name, int32_t reduce_action, const char* describe = nullptr) {
    tavo::LR2_NT* n = &lr_->NT[lr_->NTs];
    n->name = tavo::m_text(m_, name);
    n->describe = describe ? tavo::m_text(m_, describe) : nullptr;
    n->nts = lr_->NTs++;
    n->reduce_action = reduce_action;
    lr_->NTS = lr_->NTs;
    return n;
  }
  tavo::LR2_R* rule(const char* name, int32_t nt) {
    tavo::LR2_R* r = &lr_->R[lr_->Rs++];
    r->rule_name = tavo::m_text(m_, name);
    r->nt = nt;
    return r;
  }
  tavo::LR2_RC* rc(tavo::LR2_NT* nt) {
    tavo::LR2_RC* c = &lr_->RC[lr_->RCs++];
    c->nt = nt;
    return c;
  }
  // States must be made in ascending number.
  tavo::LR2_S* state(int32_t number) {
    tavo::LR2_S* s = &lr_->S[lr_->Ss++];
    s->states = number;
    lr_->STATES = number + 1;
    pending_.push_back({s, {}, {{}, {}}, {}});
    return s;
  }
  // Terminal actions of `from` for every byte of `chars`, in table `j`.
  void shift(tavo::LR2_S* from, const char* chars, tavo::LR2_S* to, int j = 0) {
    for (const char* c = chars; *c; ++c) {
      tavo::LR2_At* at = &lr_->At[lr_->Ats++];
      at->k = static_cast<unsigned char>(*c);
      at->to = to;
      of(from).t[j].push_back(at);
    }
  }
  // A non-terminal action of `from` (listed in its NT vector in the order made).
  tavo::LR2_A* action(tavo::LR2_S* from, tavo::LR2_RC* rc, tavo::LR2_S* to, unsigned push = 1,
                      unsigned repeat = 0) {
    tavo::LR2_A* a = &lr_->A[lr_->As++];
    a->push = push;
    a->repeat = repeat;
    a->required = 1;
    a->rc = rc;
    a->to = to;
    lr_->ACTIONS = lr_->As;
    of(from).nt.push_back(a);
    return a;
  }
  // `s` reduces by `r`; `a` is taken when the state numbered `key` is uncovered.
  void reaction(tavo::LR2_S* s, tavo::LR2_R* r, int32_t key, tavo::LR2_A* a) {
    s->reduce = r;
    a->k = key;
    of(s).reaction.push_back(a);
  }

  tavo::LR2* finish(tavo::LR2_S* start, tavo::LR2_S* end) {
    lr_->start_state = start;
    lr_->end_state = end;
    for (Pending& p : pending_) {
      p.s->NT = vec(p.nt);
      for (int j = 0; j < 2; ++j) {
        std::sort(p.t[j].begin(), p.t[j].end(),
                  [](const tavo::LR2_At* a, const tavo::LR2_At* b) { return a->k < b->k; });
        p.s->t[j] = vec(p.t[j]);
      }
      std::sort(p.reaction.begin(), p.reaction.end(),
                [](const tavo::LR2_A* a, const tavo::LR2_A* b) { return a->k < b->k; });
      p.s->REACTION = vec(p.reaction);
    }
    return lr_;
  }

 private:
  struct Pending {
    tavo::LR2_S* s;
    std::vector<tavo::LR2_A*> nt;
    std::vector<tavo::LR2_At*> t[2];
    std::vector<tavo::LR2_A*> reaction;
  };
  Pending& of(tavo::LR2_S* s) {
    for (Pending& p : pending_) {
      if (p.s == s) return p;
    }
    return pending_.front();
  }
  template <class T>
  tavo::XV* vec(const std::vector<T*>& v) {
    if (v.empty()) return nullptr;
    tavo::XV* x = tavo::x_vector_new(m_, static_cast<int32_t>(v.size()));
    for (T* e : v) x->d[x->count++] = e;
    return x;
  }

  tavo::M* m_;
  tavo::LR2* lr_;
  std::vector<Pending> pending_;
};

// The records of the example table, for tests that change one of them before finishing.
struct ExampleTable {
  TableBuilder b{"EX"};
  tavo::LR2_NT* A = b.nt("A", 1);
  tavo::LR2_NT* B = b.nt("B", 1);
  tavo::LR2_NT* S = b.nt("S", 0);
  tavo::LR2_R* rule_S = b.rule("S", 2);
  tavo::LR2_R* rule_A = b.rule("A", 0);
  tavo::LR2_R* rule_B = b.rule("B", 0);
  tavo::LR2_R* rule_start = b.rule("S", 1);
  tavo::LR2_RC* rc_start = b.rc(S);
  tavo::LR2_RC* rc_A = b.rc(A);
  tavo::LR2_RC* rc_B = b.rc(B);
  tavo::LR2_S* s0 = b.state(0);
  tavo::LR2_S* s1 = b.state(1);
  tavo::LR2_S* s2 = b.state(2);
  tavo::LR2_S* s3 = b.state(3);
  tavo::LR2_S* s4 = b.state(4);
  tavo::LR2_S* s5 = b.state(5);
  tavo::LR2_A* over_A = b.action(s0, rc_A, s2);  // NT vector of state 0 in name order: A, S
  tavo::LR2_A* over_S = b.action(s0, rc_start, s1);
  tavo::LR2_A* over_B = b.action(s2, rc_B, s4);

  ExampleTable() {
    b.shift(s0, "x", s3);
    b.shift(s2, "y", s5);
  }
  // The reactions of the example: state 3 by A keyed 0, state 5 by B keyed 2, state 4 by S
  // keyed 0.
  void reactions() {
    b.reaction(s3, rule_A, 0, over_A);
    b.reaction(s5, rule_B, 2, over_B);
    b.reaction(s4, rule_S, 0, over_S);
  }
  tavo::LR2* finish() { return b.finish(s0, s1); }
};

}  // namespace rt_test
