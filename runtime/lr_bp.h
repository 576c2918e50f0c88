// Stepping parse interface: runs the parse engine (runtime/lr_parse.h) in resumable phases with
// break points. Every non terminal has a break point, reached after a reduction of it that
// produces a node while the break point is active; three more mark the start, the end of the
// text and the failure of a parse. Reaching a break point calls its procedure; a break point
// with `stop_here` returns control to the caller, who resumes the parse with lr_bp_next.
//
// Ownership: the record and all its break points are one block of system memory
// (m_alloc_area): the record, the `bpts` per-non-terminal break points, then the start,
// end-of-text and error break points; released by lr_bp_free (or at the end of lr_bp_parse and
// lr_bp_parse_open). The parse record `lp` has its own areas; the table is the caller's unless
// lr_bp_init loaded it, and lr_bp_free frees it in both cases.
//
// Between a returned break point and the next lr_bp_next the parse stands still: the break point
// holds the positions, the state, the phase and the count, and the stack is the parse record's.
// Procedures run on the caller's thread in the middle of the parse and must not start or free
// the parse of the same record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "table/lr2.h"
#include "runtime/lr_parse.h"

namespace tavo {

struct LR_BP;
struct LR_BPT;

// A break point's procedure.
using LR_BPT_CMD = void (*)(LR_BPT* bpt);


// One break point.
struct LR_BPT {
  LR_BP* bp;               // the owning record
  LR_PT* pt;               // per-non-terminal break points: the node just produced; else null
  LR_BPT_CMD cmd;          // the procedure; when null the record's `cmd` is used
  unsigned isactive : 1;   // a per-non-terminal break point is reached only when set (start,
                           // end-of-text and error break points are always reached)
  unsigned stop_here : 1;  // stepping returns when the break point is reached
  unsigned isstart : 1;    // the start break point
  unsigned iseof : 1;      // the end-of-text break point
  unsigned iserr : 1;      // the error break point
  const char* C;           // the scan position at the previous break point reached in this
                           // stepping call (or where the call began): C to c was consumed since;
                           // the start break point: the start of the text
  const char* c;           // the scan position
  const char* Cc;          // the string start
  LR2_S* S;                // the current state
  LR_BPTS state;           // the phase in which to resume
  int64_t n;               // reductions still to perform in phase 3 or 6
};

// The stepping record.
struct LR_BP {
  LR2* lr;            // the compact table
  const char* text;   // the text being parsed (the caller's buffer)
  const char* file;   // the text file's name, used to name the report files; may be null
  LR_P* lp;           // the current parse record; null before the first start
  int32_t bpts;       // number of per-non-terminal break points: the table's NTs
  int32_t bptc;       // per-non-terminal break points set up (bpts once created)
  LR_BPT* bpt_start;  // start break point
  LR_BPT* bpt_eof;    // end-of-text break point
  LR_BPT* bpt_err;    // error break point
  LR_BPT* bpt_set;    // `bpts` break points indexed by non-terminal number (LR2_NT::nts)
  LR_BPT_CMD cmd;     // default procedure for break points without their own; may be null
  void* user;         // the client's datum, for its procedures
  int32_t box;        // tree drawings of the parse records it creates (LR_P::box)
};

// Loads the compact table file `grammar2` (lr2_open) and creates the record for it; null when
// the table cannot be loaded. `result` receives lr2_open's result and `reason` its text naming
// the fault (both optional).
LR_BP* lr_bp_init(const char* grammar2, int32_t* result = nullptr, const char** reason = nullptr);

// Creates the record for a loaded table: start break point (active), end-of-text and error
// break points (active, stop_here), per-non-terminal break points inactive without procedures.
LR_BP* lr_bp_create(LR2* lr);

// Starts a parse of `text` (`length` bytes followed by a NUL, or up to its first NUL), after
// freeing the previous parse record, and steps it until a break point stops it; returns that
// break point. The text is not copied (nor written to): it must stay valid while the parse
// record is used. Report names: from `file`
// (its directory, and its base name cut at the first "."), else the current directory and the
// grammar's name.
LR_BPT* lr_bp_start(LR_BP* bp, const char* text, size_t length = LR_TEXT_NUL);

// Resumes the parse from a break point that stepping returned, until the next stop.
LR_BPT* lr_bp_next(LR_BPT* bpt);

// Performs one reduction and reaches the break point of the non terminal produced: `sc` is the
// position reported as `C`, `s` and `n` the phase and count reported for resumption. Null when
// the reduction produced no node, its break point is inactive, or the table faulted (then the
// parse record's `fault` is set).
LR_BPT* lr_bp_reduce(LR_BP* bp, LR2_S** S, const char** C, const char** c, const char* sc,
                     LR_BPTS s, int64_t n);

// The standard error procedure: records the failure in the parse record (error_state,
// errors + 1, error_text) and writes the error report (lr_expected, lr_print_stack).
void lr_bp_error(LR_BPT* bpt);

// Frees the parse record if there is one, then the table (lr2_free), then the block.
void lr_bp_free(LR_BP* bp);

// Frees the parse record if there is one, then the block, and leaves the table to its owner:
// the release of a record made with lr_bp_create over a table that someone else keeps (a
// tavo::Table's, or one shared by several records). Null is ignored.
void lr_bp_release(LR_BP* bp);

// A whole parse: `cmd` (may be null) is an array of `NTs` procedures indexed by non-terminal
// number, each given to its break point, which becomes active (also for a null procedure);
// lr_bp_error is the error procedure; `sysp` becomes `user`. Afterwards the parse record is
// stored in `*p` (when `p` is not null) or freed; the table stays with the caller.
void lr_bp_parse(LR_P** p, const LR_BPT_CMD* cmd, LR2* lr, const char* text, void* sysp);

// A whole parse from a table file, with the error report: null if `text` is null or the table
// cannot be loaded; else the parse record, which keeps the loaded table in `lr` (the caller
// frees the record with lr_parse_free and the table with lr2_free).
LR_P* lr_bp_parse_open(const char* grammar2, const char* text, const char* file);

}  // namespace tavo
