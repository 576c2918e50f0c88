// Random tables that no compile produces (but that are sound as records: what loading checks
// holds) and random texts: every parse, plain or stepped, ends, and either accepts or fails
// with its report; nothing is read or written out of bounds (the sanitizers watch).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/runtime_fixture.h"
#include "runtime/table_builder.h"

using namespace tavo;
using rt_test::ParsePtr;
using rt_test::ScratchDir;
using rt_test::TablePtr;

namespace {

// Builds random tables and short random texts, and parses each text twice: in one go, and stepped
// with stops at random. Tables, texts and stops draw from one generator with a fixed seed, so one
// more draw anywhere changes all that follows. Both parses must agree on whether the text is
// accepted.
struct Rng {
  uint64_t s;
  uint32_t below(uint32_t n) {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    // The high bits are taken because the low bits of such a generator repeat after short periods;
    // n must not be 0.
    return static_cast<uint32_t>(s >> 33) % n;
  }
};

LR2* random_table(Rng& r) {
  auto* b = new rt_test::TableBuilder("F");
  static const char* names[] = {"A", "B", "C", "D"};
  int nts = 1 + static_cast<int>(r.below(4));
  std::vector<LR2_NT*> nt;
  std::vector<LR2_RC*> rc;
  for (int i = 0; i < nts; ++i) {
    nt.push_back(b->nt(names[i], static_cast<int32_t>(r.below(3))));
    rc.push_back(b->rc(nt.back()));
    if (r.below(4) == 0) rc.back()->ignore = 1;
  }
  std::vector<LR2_R*> rules;
  for (int i = 0, n = 1 + static_cast<int>(r.below(4)); i < n; ++i) {
    // A rule claims 0 to 3 stack entries, whatever the stack really holds when a state reduces by
    // it.
    rules.push_back(b->rule(names[r.below(static_cast<uint32_t>(nts))], r.below(4)));
  }
  int ns = 2 + static_cast<int>(r.below(7));
  std::vector<LR2_S*> st;
  for (int i = 0; i < ns; ++i) st.push_back(b->state(i * 2));  // numbers with gaps
  for (LR2_S* s : st) {
    for (int j = 0; j < 2; ++j) {
      std::string chars;
      for (char c : std::string("abcd ")) {
        if (r.below(3) == 0) chars += c;
      }
      for (char c : chars) b->shift(s, std::string(1, c).c_str(), st[r.below(ns)], j);
    }
    std::vector<LR2_A*> acts;
    for (int i = 0, n = static_cast<int>(r.below(3)); i < n; ++i) {
      acts.push_back(b->action(s, rc[r.below(static_cast<uint32_t>(nts))], st[r.below(ns)],
                               r.below(2), r.below(3)));
    }
    if (r.below(3) != 0) {
      LR2_R* rule = rules[r.below(static_cast<uint32_t>(rules.size()))];
      // The keys k * 2 match the state numbers given above: with ns = 3 they are 0, 2 and 4, and
      // each is left out about half the time.
      for (int k = 0; k < ns; ++k) {
        if (r.below(2) == 0) continue;
        LR2_A* a = b->action(st[r.below(ns)], rc[r.below(static_cast<uint32_t>(nts))],
                             st[r.below(ns)], r.below(2), r.below(3));
        b->reaction(s, rule, k * 2, a);
      }
      if (r.below(5) == 0) s->reduce = nullptr;  // reactions without a rule
    }
  }
  // st[1] exists because ns is at least 2.
  LR2* t = b->finish(st[0], st[r.below(2)]);
  delete b;  // the table lives in its own set
  return t;
}

std::string random_text(Rng& r) {
  std::string s;
  // No state shifts / or *, so outside a skipped comment they cannot be read.
  for (int n = static_cast<int>(r.below(14)); n > 0; --n) s += "abcd /*"[r.below(7)];
  return s;
}

void stop_sometimes(LR_BPT* b) {
  Rng* r = static_cast<Rng*>(b->bp->user);
  b->stop_here = r->below(2);
}

TEST(Faults, RandomTablesNeverCrashOrHang) {
  ScratchDir dir;
  Rng r{7};
  int accepted = 0;
  int faults = 0;
  for (int i = 0; i < 400; ++i) {
    TablePtr t(random_table(r));
    for (int k = 0; k < 6; ++k) {
      std::string text = random_text(r);
      ParsePtr p = rt_test::parse(t.get(), text);
      ASSERT_TRUE(p->errors == 0 || p->errors == 1);
      accepted += p->errors == 0;
      faults += p->fault != nullptr;
      if (p->errors == 0) {
        EXPECT_EQ(lr_print_parse(p.get()), 0);
      }
      LR_BP* bp = lr_bp_create(t.get());
      bp->cmd = stop_sometimes;
      bp->user = &r;
      bp->bpt_err->cmd = lr_bp_error;
      for (int32_t n = 0; n < bp->bpts; ++n) bp->bpt_set[n].isactive = 1;
      LR_BPT* b = lr_bp_start(bp, text.c_str());
      // A parse that hangs leaves the loop with steps at exactly 100000, which the check after it
      // reports as a failure instead of blocking the test run.
      int steps = 0;
      while (!b->iseof && !b->iserr && ++steps < 100000) b = lr_bp_next(b);
      EXPECT_LT(steps, 100000) << i << " " << k;
      EXPECT_EQ(b->iseof, p->errors == 0) << i << " " << k << " '" << text << "'";
      // lp is reached through bp, so it has to be freed first.
      lr_parse_free(bp->lp);
      m_free_area(bp);
    }
  }
  // A total of zero would mean that the random tables never reached one of the two outcomes, and
  // the test would prove little.
  EXPECT_GT(accepted, 0);
  EXPECT_GT(faults, 0);
}

}  // namespace
