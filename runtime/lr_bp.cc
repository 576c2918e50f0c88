// Stepping parse interface: the parse engine's loop cut into resumable phases, break points per
// non terminal, and the whole-parse calls built on it.
#include "runtime/lr_bp.h"

#include <cstring>

#include "table/lr_files.h"

namespace tavo {

namespace {

// Calls the break point's procedure, or the record's, or none.
void lr__reach(LR_BPT* b) {
  LR_BPT_CMD cmd = b->cmd ? b->cmd : b->bp->cmd;
  if (cmd != nullptr) cmd(b);
}

void lr__fill(LR_BPT* b, LR_PT* pt, const char* C, const char* c, const char* Cc, LR2_S* S,
              LR_BPTS state, int64_t n) {
  b->pt = pt;
  b->C = C;
  b->c = c;
  b->Cc = Cc;
  b->S = S;
  b->state = state;
  b->n = n;
}

// The report names of a stepping parse: from the text file's name, its directory (up to its
// last "/"; a "/" in front counts too) and its base name cut at the first "." after that
// directory (a "." in front never cuts); without a file, the current directory and the
// grammar's name.
void lr__report_names(LR_BP* bp, LR_P* p) {
  const char* base = p->lr->name;
  p->path = nullptr;
  if (bp->file != nullptr) {
    char* copy = m_text(p->m, bp->file);
    size_t len = std::strlen(copy);
    size_t stop = 0;
    bool dir = false;
    for (size_t k = len; k-- > 1;) {
      if (copy[k] == '/') {
        stop = k;
        dir = true;
        break;
      }
      if (copy[k] == '.') copy[k] = '\0';
    }
    if (!dir && copy[0] == '/') dir = true;
    base = dir ? copy + stop + 1 : copy;
    if (dir) p->path = m_text(p->m, copy, stop + 1);
  }
  if (p->path == nullptr) lr_file_path(nullptr, &p->path, p->m);
  lr_file_name(nullptr, p->path, base, ".PRS", &p->parse, p->m);
  lr_file_name(nullptr, p->path, base, ".ERR", &p->error, p->m);
}

// What the parse loop's hook needs to reach break points: the record, the position of the
// previous break point reached, and the break point that stopped the loop.
struct lr__stepping {
  LR_BP* bp;
  const char* sc;
  LR_BPT* stopped;
};

// The break point of the non terminal of `pt`, when active: filled and reached.
LR_BPT* lr__reach_node(LR_BP* bp, LR_PT* pt, const char* sc, const char* c, const char* C,
                       LR2_S* S, LR_BPTS s, int64_t n) {
  if (pt == nullptr || pt->rc == nullptr || pt->rc->nt == nullptr) return nullptr;
  int32_t i = pt->rc->nt->nts;
  if (i < 0 || i >= bp->bpts) return nullptr;
  LR_BPT* b = bp->bpt_set + i;
  if (!b->isactive) return nullptr;
  lr__fill(b, pt, sc, c, C, S, s, n);
  lr__reach(b);
  return b;
}

bool lr__reached(void* ctx, const LR_RUN* r, LR_PT* pt) {
  lr__stepping* x = static_cast<lr__stepping*>(ctx);
  LR_BPT* b = lr__reach_node(x->bp, pt, x->sc, r->c, r->C, r->S,
                             static_cast<LR_BPTS>(r->phase), r->n);
  if (b == nullptr) return false;
  x->sc = r->c;
  if (!b->stop_here) return false;
  x->stopped = b;
  return true;
}

}  // namespace

LR_BP* lr_bp_create(LR2* lr) {
  int32_t n = lr->NTs > 0 ? lr->NTs : 0;
  size_t size = sizeof(LR_BP) + (static_cast<size_t>(n) + 3) * sizeof(LR_BPT);
  LR_BP* bp = static_cast<LR_BP*>(m_alloc_area(size));
  LR_BPT* set = reinterpret_cast<LR_BPT*>(bp + 1);
  static_assert(sizeof(LR_BP) % alignof(LR_BPT) == 0, "break points follow the record");
  bp->bpts = n;
  bp->lr = lr;
  bp->bpt_set = set;
  bp->bpt_start = set + n;
  bp->bpt_eof = set + n + 1;
  bp->bpt_err = set + n + 2;
  bp->lp = nullptr;
  bp->bpt_start->isactive = 1;
  bp->bpt_start->isstart = 1;
  bp->bpt_eof->isactive = 1;
  bp->bpt_eof->stop_here = 1;
  bp->bpt_eof->iseof = 1;
  bp->bpt_err->isactive = 1;
  bp->bpt_err->stop_here = 1;
  bp->bpt_err->iserr = 1;
  for (int32_t i = 0; i < n + 3; ++i) set[i].bp = bp;
  bp->bptc = n;
  return bp;
}

LR_BP* lr_bp_init(const char* grammar2, int32_t* result, const char** reason) {
  LR2* lr = nullptr;
  int32_t rc = lr2_open(&lr, grammar2, reason);
  if (result != nullptr) *result = rc;
  if (rc != LR2_OK) return nullptr;
  return lr_bp_create(lr);
}

LR_BPT* lr_bp_start(LR_BP* bp, const char* text, size_t length) {
  if (bp->lp != nullptr) {
    lr_parse_free(bp->lp);
    bp->lp = nullptr;
  }
  LR_P* p = lr_parse_create(bp->lr, text, length, false, LR_STACK_SIZE);
  lr__report_names(bp, p);
  bp->text = text;
  bp->lp = p;
  p->box = bp->box;
  const char* c = lr_skip(p, &p->space, p->text);
  LR_BPT* b = bp->bpt_start;
  lr__fill(b, nullptr, p->text, c, c, bp->lr->start_state, bp_shift_primary, 0);
  lr__reach(b);
  return lr_bp_next(b);
}

LR_BPT* lr_bp_reduce(LR_BP* bp, LR2_S** S, const char** C, const char** c, const char* sc,
                     LR_BPTS s, int64_t n) {
  LR_P* p = bp->lp;
  if (!lr_reduce(p, S, C, c)) return nullptr;
  return lr__reach_node(bp, p->current->pt, sc, *c, *C, *S, s, n);
}

LR_BPT* lr_bp_next(LR_BPT* bpt) {
  LR_BP* bp = bpt->bp;
  LR_P* p = bp->lp;
  LR_RUN r{bpt->S, bpt->Cc, bpt->c, bpt->state, bpt->n, bpt->state == bp_shift_primary, false};
  lr__stepping x{bp, bpt->c, nullptr};
  const LR_HOOK hook{lr__reached, &x};
  if (lr_parse_run(p, &r, &hook) != nullptr) return x.stopped;
  lr_parse_strings(p);
  LR_BPT* b;
  if (lr_parse_accepted(p, r.c)) {
    p->parse_tree = p->current->pt;
    b = bp->bpt_eof;
    lr__fill(b, nullptr, x.sc, r.c, r.C, bp->lr->end_state, bp_default, 0);
  } else {
    b = bp->bpt_err;
    lr__fill(b, nullptr, x.sc, r.c, r.C, r.S, bp_default, 0);
  }
  lr__reach(b);
  return b;
}

void lr_bp_error(LR_BPT* bpt) {
  LR_P* p = bpt->bp->lp;
  if (p == nullptr) return;
  lr_parse_failed(p, bpt->S, bpt->c);
}

void lr_bp_free(LR_BP* bp) {
  if (bp == nullptr) return;
  lr_parse_free(bp->lp);
  lr2_free(bp->lr);
  m_free_area(bp);
}

void lr_bp_release(LR_BP* bp) {
  if (bp == nullptr) return;
  lr_parse_free(bp->lp);
  m_free_area(bp);
}

void lr_bp_parse(LR_P** p, const LR_BPT_CMD* cmd, LR2* lr, const char* text, void* sysp) {
  LR_BP* bp = lr_bp_create(lr);
  bp->bpt_err->cmd = lr_bp_error;
  if (cmd != nullptr) {
    for (int32_t i = 0; i < bp->bpts; ++i) {
      bp->bpt_set[i].cmd = cmd[i];
      bp->bpt_set[i].isactive = 1;
    }
  }
  bp->user = sysp;
  (void)lr_bp_start(bp, text);
  lr_parse_strings(bp->lp);  // also when a procedure stopped the parse early
  if (p != nullptr) {
    *p = bp->lp;
  } else {
    lr_parse_free(bp->lp);
  }
  m_free_area(bp);
}

LR_P* lr_bp_parse_open(const char* grammar2, const char* text, const char* file) {
  if (text == nullptr) return nullptr;
  LR_BP* bp = lr_bp_init(grammar2);
  if (bp == nullptr) return nullptr;
  bp->file = file;
  bp->bpt_err->cmd = lr_bp_error;
  (void)lr_bp_start(bp, text);
  LR_P* p = bp->lp;
  lr_parse_strings(p);
  m_free_area(bp);
  return p;
}

}  // namespace tavo
