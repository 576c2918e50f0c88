// A client of the TAVO library: parses a text of the SUMS grammar with a break point on SUM and
// adds up every sum as soon as it has been read, filling the structures of the generated C
// interface (SUMS.STR, SUMS.CC) from the parse tree.
//
// Build (build.sh does these steps), in one line:
//   tavo SUMS.GR                      -> SUMS.LRS, SUMS.STR, SUMS.N, SUMS.CC
//   g++ -std=c++20 -I<tavo> -I<tavo>/runtime -I. -DLRX_STRUCT='"SUMS.STR"'
//       sums_client.cc -x c++ SUMS.CC -x none <build>/libtavo.a -lpthread -o sums_client
// Run:
//   sums_client SUMS.LRS TEXT
#include <cstdio>
#include <cstdlib>

#include "lrx.inc"
#include "runtime/lr_bp.h"
#include "support/u.h"

#include "SUMS.STR"

namespace {

struct Totals {
  int sums;                 // sums read so far
  unsigned long long all;   // their total
};

unsigned long long value(const LR_PT* number) {
  return number && number->t ? std::strtoull(number->t, nullptr, 10) : 0;
}

// Reached after every SUM: the break point holds the list of all sums read so far, whose last
// item is the one just read.
void on_sum(tavo::LR_BPT* b) {
  Totals* totals = static_cast<Totals*>(b->bp->user);
  LR_PT* item = static_cast<LR_PT*>(b->pt->PL.l->d);
  SUMS_NT_SUM sum;
  SUMS_LOAD_NT_SUM(&sum, item);
  unsigned long long total = value(sum.NUMBER);
  std::printf("sum %d: %llu", ++totals->sums, total);
  if (sum.PLUS_TERM != nullptr) {
    Xl* l;
    LR_PT* term;
    lrx_list_do(sum.PLUS_TERM, l, term) {
      SUMS_NT_PLUS_TERM plus;
      SUMS_LOAD_NT_PLUS_TERM(&plus, term);
      std::printf(" + %llu", value(plus.NUMBER));
      total += value(plus.NUMBER);
    }
  }
  std::printf(" = %llu\n", total);
  totals->all += total;
}

void on_end(tavo::LR_BPT* b) {
  Totals* totals = static_cast<Totals*>(b->bp->user);
  std::printf("%d sums, total %llu\n", totals->sums, totals->all);
}

void on_error(tavo::LR_BPT* b) {
  tavo::lr_bp_error(b);
  std::printf("error at offset %ld, see %s\n", static_cast<long>(b->c - b->bp->text),
              b->bp->lp->error);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::printf("usage: sums_client SUMS.LRS TEXT\n");
    return 2;
  }
  size_t length = 0;
  char* text = tavo::u_load_ds(argv[2], &length);
  if (text == nullptr) {
    std::printf("%s cannot be read\n", argv[2]);
    return 1;
  }
  const char* why = nullptr;
  tavo::LR_BP* bp = tavo::lr_bp_init(argv[1], nullptr, &why);
  if (bp == nullptr) {
    std::printf("%s cannot be loaded: %s\n", argv[1], why ? why : "cannot be opened");
    tavo::u_free_ds(text);
    return 1;
  }
  Totals totals{0, 0};
  bp->user = &totals;
  bp->file = argv[2];
  bp->bpt_set[SUMS_SUM_n].cmd = on_sum;
  bp->bpt_set[SUMS_SUM_n].isactive = 1;
  bp->bpt_eof->cmd = on_end;
  bp->bpt_err->cmd = on_error;
  tavo::LR_BPT* end = tavo::lr_bp_start(bp, text, length);
  int rc = end->iseof ? 0 : 1;
  tavo::lr_bp_free(bp);
  tavo::u_free_ds(text);
  return rc;
}
