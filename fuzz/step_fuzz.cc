// Fuzz target: the stepping interface (runtime/lr_bp.h) with break points the input picks, on
// the tables of fuzz/tables.txt. Input: the table (first byte, by its line there), a 16-bit seed
// for the break points (two bytes), then the text.
//
// The seed makes each non terminal's break point active or not, stopping or not, with its own
// procedure or the record's. The text is parsed stepping with those stops, resumed with
// lr_bp_next at each one; stepping with the same break points and no stops; stepping with the
// stops while a few break points are switched on or off at each stop (as a client may while the
// parse stands still); whole with lr_parse_open_n; and, for a text without a NUL, with
// lr_bp_parse, the whole-parse call with a procedure per non terminal. Stops only hand control
// back, so the first two reach the same break points with the same positions, states, phases
// and counts, and all of them end alike: the same trees (nodes, names and texts in pre-order)
// or the same stop position, state and expected characters. A returned break point is one that
// stops and the last one reached, and every position lies in the text. Any difference ends the
// target with a message (a finding).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_util.h"
#include "table/lr2.h"
#include "runtime/lr_bp.h"
#include "runtime/lr_parse.h"

namespace {

bool same_text(const char* a, const char* b) {
  return a == nullptr ? b == nullptr : b != nullptr && std::strcmp(a, b) == 0;
}

// One break point reached, as the procedures see it.
struct Reach {
  const tavo::LR2_RC* rc;  // the node's component; null for start, end and error
  const char* name;
  const char* text;  // interned per parse: compared by content
  int64_t C, c, Cc;  // offsets in the text
  const tavo::LR2_S* S;
  int32_t state;
  int64_t n;
  int kind;  // 0 per non terminal, 1 start, 2 end of text, 3 error
  bool operator==(const Reach& o) const {
    return rc == o.rc && name == o.name && same_text(text, o.text) && C == o.C && c == o.c && Cc == o.Cc &&
           S == o.S && state == o.state && n == o.n && kind == o.kind;
  }
};

// What one stepping run saw.
struct Run {
  const char* text = nullptr;
  size_t length = 0;
  std::vector<Reach> reached;
};

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "==tavo-fuzz== stepping: %s\n", what);
  std::abort();
}

int64_t offset(const Run& r, const char* at) {
  if (at == nullptr || at < r.text || at > r.text + r.length) fail("a position outside the text");
  return at - r.text;
}

Reach describe(const tavo::LR_BPT* b) {
  const Run& r = *static_cast<const Run*>(b->bp->user);
  Reach x{};
  x.kind = b->isstart ? 1 : b->iseof ? 2 : b->iserr ? 3 : 0;
  if (x.kind == 0) {
    if (b->pt == nullptr) fail("a non terminal's break point without its node");
    x.rc = tavo::lr_pt_rc(b->pt);
    x.name = tavo::lr_pt_name(b->pt);
    x.text = tavo::lr_pt_text(b->pt);
    if (b != b->bp->bpt_set + b->pt->rc->nt->nts) fail("a node reached another's break point");
  } else if (b->pt != nullptr) {
    fail("start, end or error break point with a node");
  }
  x.C = offset(r, b->C);
  x.c = offset(r, b->c);
  x.Cc = offset(r, b->Cc);
  x.S = b->S;
  x.state = b->state;
  x.n = b->n;
  return x;
}

void record(tavo::LR_BPT* b) {
  static_cast<Run*>(b->bp->user)->reached.push_back(describe(b));
}

// A procedure of its own: also reads the node's name and text as a client would.
void record_own(tavo::LR_BPT* b) {
  record(b);
  if (const char* t = tavo::lr_pt_text(b->pt)) (void)std::strlen(t);
  if (const char* k = tavo::lr_pt_name(b->pt)) (void)std::strlen(k);
}

// The error procedure with the report (run with stops) or without it (run without).
void record_error_report(tavo::LR_BPT* b) {
  record(b);
  tavo::lr_bp_error(b);
}
void record_error(tavo::LR_BPT* b) {
  record(b);
  tavo::LR_P* p = b->bp->lp;
  p->error_state = b->S;
  ++p->errors;
  p->error_text = b->c;
  tavo::lr_expected(p);
}

uint32_t next_random(uint32_t* x) {
  *x ^= *x << 13;
  *x ^= *x >> 17;
  *x ^= *x << 5;
  return *x;
}

// The tree below `root` in pre-order: component, name and text of each node.
std::vector<Reach> tree_of(const tavo::LR_PT* root) {
  std::vector<Reach> nodes;
  for (const tavo::LR_PT* pt = root; pt != nullptr; pt = tavo::lr_pt_preorder_next(pt, root)) {
    Reach x{};
    x.rc = tavo::lr_pt_rc(pt);
    x.name = tavo::lr_pt_name(pt);
    x.text = tavo::lr_pt_text(pt);
    nodes.push_back(x);
  }
  return nodes;
}

bool same_tree(const std::vector<Reach>& a, const std::vector<Reach>& b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k) {
    if (!(a[k] == b[k])) return false;
  }
  return true;
}

std::string expected_characters(const tavo::LR_P* p) {
  return p->next != nullptr ? std::string(p->next) : std::string();
}

// Steps a parse started on `bp` to its end, resuming at every stop: each returned break point
// is one that stops and the last one reached. With `change`, each stop also switches the break
// points of a few non terminals on or off (as a client may while the parse stands still).
void step_to_end(tavo::LR_BP* bp, Run* run, uint32_t* change) {
  int64_t stops = 0;
  tavo::LR_BPT* b = tavo::lr_bp_start(bp, run->text, run->length);
  for (;;) {
    if (b == nullptr) fail("stepping returned no break point");
    if (run->reached.empty() || !(run->reached.back() == describe(b))) {
      fail("the break point returned is not the last one reached");
    }
    if (b->iseof || b->iserr) return;
    if (!b->stop_here || !b->isactive) fail("returned at a break point that does not stop");
    if (++stops > static_cast<int64_t>(run->reached.size())) fail("stops without reaches");
    if (change != nullptr && bp->bpts > 0) {
      for (int k = 0; k < 3; ++k) {
        uint32_t r = next_random(change);
        tavo::LR_BPT& c = bp->bpt_set[r % static_cast<uint32_t>(bp->bpts)];
        c.isactive = (r >> 16 & 1) != 0;
        c.stop_here = (r >> 17 & 1) != 0;
      }
    }
    b = tavo::lr_bp_next(b);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  tavo_fuzz::setup(argc, argv);
  (void)tavo_fuzz::listed_tables();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const std::vector<tavo::LR2*>& tables = tavo_fuzz::listed_tables();
  tavo_fuzz::begin(data, size);
  tavo::LR2* t = tables[data[0] % tables.size()];
  uint32_t seed = (uint32_t{data[1]} << 8 | data[2]) * 2654435761u + 1;
  const std::string text(reinterpret_cast<const char*>(data + 3), size - 3);

  Run with_stops, without_stops, changed;
  tavo::LR_BP* bp = tavo::lr_bp_create(t);
  tavo::LR_BP* plain = tavo::lr_bp_create(t);
  bp->cmd = plain->cmd = record;
  bp->user = &with_stops;
  plain->user = &without_stops;
  bp->bpt_start->cmd = plain->bpt_start->cmd = record;
  bp->bpt_eof->cmd = plain->bpt_eof->cmd = record;
  bp->bpt_err->cmd = record_error_report;
  plain->bpt_err->cmd = record_error;
  plain->bpt_eof->stop_here = plain->bpt_err->stop_here = 1;
  for (int32_t i = 0; i < bp->bpts; ++i) {
    uint32_t r = next_random(&seed);
    tavo::LR_BPT& b = bp->bpt_set[i];
    tavo::LR_BPT& q = plain->bpt_set[i];
    b.isactive = q.isactive = (r & 3) != 0;
    b.stop_here = (r >> 2 & 1) != 0;
    b.cmd = q.cmd = (r >> 3 & 1) ? record_own : nullptr;
  }
  for (Run* r : {&with_stops, &without_stops, &changed}) {
    r->text = text.c_str();
    r->length = text.size();
  }
  // A copy of the stepping record whose break points change at its stops.
  tavo::LR_BP* changing = tavo::lr_bp_create(t);
  changing->cmd = record;
  changing->user = &changed;
  changing->bpt_start->cmd = changing->bpt_eof->cmd = record;
  changing->bpt_err->cmd = record_error;
  for (int32_t i = 0; i < bp->bpts; ++i) {
    changing->bpt_set[i].isactive = bp->bpt_set[i].isactive;
    changing->bpt_set[i].stop_here = bp->bpt_set[i].stop_here;
    changing->bpt_set[i].cmd = bp->bpt_set[i].cmd;
  }

  // With stops: each returned break point stops, and is the last one reached.
  step_to_end(bp, &with_stops, nullptr);
  // Without stops: one call to the end.
  tavo::LR_BPT* e = tavo::lr_bp_start(plain, text.c_str(), text.size());
  if (e == nullptr || !(e->iseof || e->iserr)) fail("a run without stops stopped");
  if (with_stops.reached.size() != without_stops.reached.size()) {
    fail("stops changed the number of break points reached");
  }
  for (size_t k = 0; k < with_stops.reached.size(); ++k) {
    if (!(with_stops.reached[k] == without_stops.reached[k])) {
      fail("stops changed a break point reached");
    }
  }

  step_to_end(changing, &changed, &seed);

  // The whole parse ends as every stepping run.
  tavo::LR_P* whole = nullptr;
  tavo::lr_parse_open_n(&whole, t, text.data(), text.size(), tavo_fuzz::work_dir(),
                        tavo::LR_STACK_SIZE);
  // lr_bp_parse reads the text up to its NUL.
  Run called;
  called.text = text.c_str();
  called.length = text.size();
  tavo::LR_P* by_call = nullptr;
  if (text.find('\0') == std::string::npos) {
    std::vector<tavo::LR_BPT_CMD> cmds(static_cast<size_t>(bp->bpts));
    for (int32_t i = 0; i < bp->bpts; ++i) cmds[static_cast<size_t>(i)] = bp->bpt_set[i].cmd;
    tavo::lr_bp_parse(&by_call, cmds.empty() ? nullptr : cmds.data(), t, text.c_str(), &called);
  }
  std::vector<const tavo::LR_P*> runs = {bp->lp, plain->lp, changing->lp};
  if (by_call != nullptr) runs.push_back(by_call);
  for (const tavo::LR_P* p : runs) {
    if ((p->errors == 0) != (whole->errors == 0)) fail("stepping and the parse disagree");
    if (p->errors == 0) {
      if (p->parse_tree == nullptr || whole->parse_tree == nullptr) fail("accepted, no tree");
      if (!same_tree(tree_of(p->parse_tree), tree_of(whole->parse_tree))) {
        fail("stepping and the parse made different trees");
      }
    } else {
      if (p->error_text - p->text != whole->error_text - whole->text ||
          p->error_state != whole->error_state) {
        fail("stepping and the parse stopped at different places");
      }
      if (expected_characters(p) != expected_characters(whole)) {
        fail("stepping and the parse expect different characters");
      }
      if ((p->fault == nullptr) != (whole->fault == nullptr)) fail("one of them faulted");
    }
  }
  tavo::lr_parse_free(whole);
  tavo::lr_parse_free(by_call);
  for (tavo::LR_BP* r : {bp, plain, changing}) {
    tavo::lr_parse_free(r->lp);
    tavo::m_free_area(r);  // the table stays (listed_tables)
  }
  tavo_fuzz::end();
  return 0;
}
