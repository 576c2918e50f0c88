// The stepping interface: the sequence of break points reached, stopping and resuming (also in
// the middle of a counted run of reductions and in the final reductions), the end and error
// break points, the whole-parse calls and the report names.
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

using Trace = std::vector<std::string>;

// One line per break point reached: which one, the node's non terminal and name, the three
// positions as offsets, the phase and the count.
std::string describe(const LR_BPT* b) {
  // The positions are pointers into the parsed text; taking its start away gives offsets that can
  // be compared between runs.
  const char* text = b->bp->text;
  std::string s = b->isstart ? "start" : b->iseof ? "eof" : b->iserr ? "err" : "";
  // The start, eof and err points carry no node here, so their lines go straight from the word to
  // the positions, as in "eof C4".
  if (b->pt != nullptr) s += std::string(b->pt->rc->nt->name) + "/" + lr_pt_name(b->pt);
  s += " C" + std::to_string(b->C - text) + " c" + std::to_string(b->c - text) + " Cc" +
       std::to_string(b->Cc - text) + " s" + std::to_string(b->state) + " n" + std::to_string(b->n);
  return s;
}

// Needs `user` to point to a Trace. A test that stores something else there has to replace this
// procedure and the one on `bpt_err` as well.
void record(LR_BPT* b) { static_cast<Trace*>(b->bp->user)->push_back(describe(b)); }

// lr_bp_error is what counts the error and writes the report, so an own error procedure has to
// call it to keep both.
void record_error(LR_BPT* b) {
  record(b);
  lr_bp_error(b);
}

// A stepping record for `t` whose break points all record into `trace`; the table stays with
// the test.
struct Stepper {
  // `bp->user` holds the address of this object's own `trace`, so a Stepper must stay where it was
  // built.
  LR_BP* bp;
  Trace trace;
  explicit Stepper(LR2* t) : bp(lr_bp_create(t)) {
    bp->user = &trace;
    bp->cmd = record;
    bp->bpt_err->cmd = record_error;
    // Break points of non terminals start out inactive. The start, eof and err points lie behind
    // these `bpts` entries and are active from the beginning.
    for (int32_t i = 0; i < bp->bpts; ++i) bp->bpt_set[i].isactive = 1;
  }
  // Release, not lr_bp_free, which would free the table that the test's TablePtr still owns.
  ~Stepper() { lr_bp_release(bp); }
  // Break point i belongs to non terminal i of the table. An unknown name gives null, and the
  // tests use the result unchecked, so the name must be in the grammar.
  LR_BPT* at(const char* nt) {
    for (int32_t i = 0; i < bp->bpts; ++i) {
      if (std::string(bp->lr->NT[i].name) == nt) return &bp->bpt_set[i];
    }
    return nullptr;
  }
  // Runs to the end, resuming at every stop; `stops` receives the break points returned.
  void run(const char* text, Trace* stops = nullptr) {
    for (LR_BPT* b = lr_bp_start(bp, text); b; b = lr_bp_next(b)) {
      if (stops) stops->push_back(describe(b));
      // Needed to end the loop: lr_bp_next on an end or error point runs the end phase again and
      // returns the same point, not null.
      if (b->iseof || b->iserr) break;
    }
  }
};

// The trace of "1+2;". A token runs from C to c, so "+" is C1 c2, while PLUS_TERM reads nothing
// further and has C and c both at 3. n counts the reductions still due in a run: the second NUMBER
// shows n1, the PLUS_TERM after it n0.
const Trace kSumsTrace = {
    "start C0 c0 Cc0 s1 n0",
    "NUMBER/NUMBER C0 c1 Cc1 s1 n0",
    "PLUS/PLUS C1 c2 Cc2 s1 n0",
    "NUMBER/NUMBER C2 c3 Cc3 s3 n1",
    "PLUS_TERM/PLUS_TERM C3 c3 Cc3 s1 n0",
    "END/END C3 c4 Cc4 s1 n0",
    "SUM/SUM C4 c4 Cc4 s0 n0",
    "SUMS/SUMS C4 c4 Cc4 s0 n0",
    "eof C4 c4 Cc4 s0 n0",
};

TEST(Stepping, ExampleTrace) {
  ScratchDir dir;
  TablePtr t = rt_test::compile(rt_test::kExampleGrammar);
  ASSERT_TRUE(t);
  Stepper s(t.get());
  Trace stops;
  s.run(" xy", &stops);
  // The leading blank is skipped before the start point is reached, so c is already 1 there while
  // C is still 0.
  EXPECT_EQ(s.trace, (Trace{"start C0 c1 Cc1 s1 n0", "A/A C1 c2 Cc2 s1 n0", "B/B C2 c3 Cc3 s1 n0",
                            "S/S C3 c3 Cc3 s0 n0", "eof C3 c3 Cc3 s0 n0"}));
  // No stop was asked for, yet the end point is returned, because it has `stop_here` set from
  // creation.
  EXPECT_EQ(stops, (Trace{"eof C3 c3 Cc3 s0 n0"}));
  EXPECT_EQ(s.bp->lp->errors, 0);
  ASSERT_NE(s.bp->lp->parse_tree, nullptr);
  EXPECT_EQ(lr_linearize_tree(s.bp->lp)->count, 2);
  EXPECT_EQ(s.bp->bpt_eof->S, t->end_state);
}

TEST(Stepping, SumsTraceWithoutStops) {
  ScratchDir dir;
  TablePtr t = rt_test::compile(rt_test::kSumsGrammar);
  ASSERT_TRUE(t);
  Stepper s(t.get());
  s.at("DIGIT")->stop_here = 1;  // a string part never reaches its break point
  s.run("1+2;");
  // DIGIT is active like the others, so reaching it would have added a line to the trace.
  EXPECT_EQ(s.trace, kSumsTrace);
}

TEST(Stepping, StopsAndResumesExactlyWhereTheParseStood) {
  ScratchDir dir;
  TablePtr t = rt_test::compile(rt_test::kSumsGrammar);
  ASSERT_TRUE(t);
  struct Row {
    int line;
    std::vector<const char*> stop_at;
    Trace stops;
  };
  const Row rows[] = {
      // The second NUMBER is the first of a counted run of two reductions.
      {__LINE__,
       {"NUMBER"},
       {"NUMBER/NUMBER C0 c1 Cc1 s1 n0", "NUMBER/NUMBER C2 c3 Cc3 s3 n1", "eof C4 c4 Cc4 s0 n0"}},
      // SUM is reduced in the final reductions: resuming goes to the end phase.
      {__LINE__, {"SUM"}, {"SUM/SUM C4 c4 Cc4 s0 n0", "eof C4 c4 Cc4 s0 n0"}},
      {__LINE__,
       {"PLUS_TERM", "SUMS", "END"},
       {"PLUS_TERM/PLUS_TERM C3 c3 Cc3 s1 n0", "END/END C3 c4 Cc4 s1 n0",
        "SUMS/SUMS C4 c4 Cc4 s0 n0", "eof C4 c4 Cc4 s0 n0"}},
  };
  for (const Row& r : rows) {
    // A fresh record per row, since `stop_here` flags stay set on the record.
    Stepper s(t.get());
    s.bp->bpt_start->stop_here = 1;  // changes nothing
    for (const char* nt : r.stop_at) s.at(nt)->stop_here = 1;
    Trace stops;
    s.run("1+2;", &stops);
    EXPECT_EQ(stops, r.stops) << "row at line " << r.line;
    // The full trace must come out whatever the stops: resuming may neither skip a procedure call
    // nor repeat one.
    EXPECT_EQ(s.trace, kSumsTrace) << "row at line " << r.line;
    EXPECT_EQ(s.bp->lp->errors, 0) << "row at line " << r.line;
  }
}

TEST(Stepping, RepetitionItemsReachTheBreakPointWithTheListNode) {
  ScratchDir dir;
  TablePtr t = rt_test::compile(rt_test::kSumsGrammar);
  ASSERT_TRUE(t);
  Stepper s(t.get());
  std::vector<LR_PT*> lists;
  // `user` changes its type here, so the recording procedures must go too: this one replaces
  // `record`, and the error procedure is cleared below.
  s.bp->cmd = [](LR_BPT* b) {
    if (b->pt && std::string(b->pt->rc->nt->name) == "SUM") {
      static_cast<std::vector<LR_PT*>*>(b->bp->user)->push_back(b->pt);
    }
  };
  s.bp->user = &lists;
  s.bp->bpt_err->cmd = nullptr;
  s.run("1;2;3;");
  ASSERT_EQ(lists.size(), 3u);
  // The items of a repetition share one list node, so the first and third calls get the same
  // pointer. The items are counted after the run, when all three hang under it.
  EXPECT_EQ(lists[0], lists[2]);
  EXPECT_STREQ(lr_pt_name(lists[0]), "SUM");
  int32_t items = 0;
  for (const LR_PT* c = lr_pt_first(lists[0]); c != nullptr; c = lr_pt_next(c)) ++items;
  EXPECT_EQ(items, 3);
}

TEST(Stepping, SecondaryRunStopsAndResumes) {
  ScratchDir dir;
  TablePtr t = rt_test::compile(rt_test::kSecondaryGrammar);
  ASSERT_TRUE(t);
  const Trace want = {
      "start C0 c0 Cc0 s1 n0",   "WORD/WORD C0 c3 Cc3 s6 n1", "ITEM/ITEM C3 c3 Cc3 s1 n0",
      "ANY/ANY C3 c4 Cc4 s1 n0", "ITEM/ITEM C4 c4 Cc4 s0 n0", "S/S C4 c4 Cc4 s0 n0",
      "eof C4 c4 Cc4 s0 n0",
  };
  for (bool stop : {false, true}) {
    Stepper s(t.get());
    // WORD is reached with n1, so a stop here leaves one reduction of the run due, and resuming
    // has to go on with ITEM at n0.
    s.at("WORD")->stop_here = stop;
    Trace stops;
    s.run("ab x", &stops);
    EXPECT_EQ(s.trace, want) << stop;
    EXPECT_EQ(stops.front(), stop ? "WORD/WORD C0 c3 Cc3 s6 n1" : "eof C4 c4 Cc4 s0 n0");
  }
}

TEST(Stepping, ErrorBreakPointAndRepeatedEnds) {
  ScratchDir dir;
  TablePtr t = rt_test::compile(rt_test::kExampleGrammar);
  ASSERT_TRUE(t);
  Stepper s(t.get());
  // "x" becomes A, then "z" at offset 1 fits nothing, so the first stop is the error point.
  LR_BPT* b = lr_bp_start(s.bp, "xz");
  ASSERT_EQ(b, s.bp->bpt_err);
  EXPECT_EQ(s.trace,
            (Trace{"start C0 c0 Cc0 s1 n0", "A/A C0 c1 Cc1 s1 n0", "err C1 c1 Cc1 s0 n0"}));
  EXPECT_EQ(s.bp->lp->errors, 1);
  EXPECT_EQ(s.bp->lp->error_state->states, 2);
  EXPECT_EQ(s.bp->lp->error_text - s.bp->lp->text, 1);
  EXPECT_TRUE(rt_test::file_exists(dir.file("EX.ERR")));
  // Resuming an end runs the end phase again and calls the same procedure again.
  EXPECT_EQ(lr_bp_next(b), s.bp->bpt_err);
  // The count rises to 2 for one bad text because record_error, and with it lr_bp_error, ran a
  // second time.
  EXPECT_EQ(s.bp->lp->errors, 2);
  EXPECT_EQ(s.trace.back(), "err C1 c1 Cc1 s0 n0");
  s.trace.clear();
  // A new start replaces the parse record.
  LR_BPT* e = lr_bp_start(s.bp, "xy");
  ASSERT_EQ(e, s.bp->bpt_eof);
  EXPECT_EQ(s.bp->lp->errors, 0);
  EXPECT_EQ(lr_bp_next(e), s.bp->bpt_eof);
  EXPECT_EQ(s.trace, (Trace{"start C0 c0 Cc0 s1 n0", "A/A C0 c1 Cc1 s1 n0", "B/B C1 c2 Cc2 s1 n0",
                            "S/S C2 c2 Cc2 s0 n0", "eof C2 c2 Cc2 s0 n0", "eof C2 c2 Cc2 s0 n0"}));
}

TEST(Stepping, WithoutAnErrorProcedureNothingIsRecorded) {
  ScratchDir dir;
  TablePtr t = rt_test::compile(rt_test::kExampleGrammar);
  ASSERT_TRUE(t);
  LR_BP* bp = lr_bp_create(t.get());
  LR_BPT* b = lr_bp_start(bp, "xz");
  EXPECT_TRUE(b->iserr);
  // Errors are counted by the error procedure, not by the parse loop. Without one, a count of 0
  // does not mean success; `iserr` and the null tree tell the failure.
  EXPECT_EQ(bp->lp->errors, 0);
  EXPECT_EQ(bp->lp->parse_tree, nullptr);
  EXPECT_FALSE(rt_test::file_exists(dir.file("EX.ERR")));
  lr_bp_release(bp);
}

// Records over one table that the caller keeps: each is released with its parse (none when it
// never started), and the table outlives them all and parses afterwards.
TEST(Stepping, ReleaseLeavesTheTableToItsOwner) {
  ScratchDir dir;
  TablePtr t = rt_test::compile(rt_test::kSumsGrammar);
  ASSERT_TRUE(t);
  lr_bp_release(nullptr);
  lr_bp_release(lr_bp_create(t.get()));
  // The middle text ends at the error point, the other two at the end point, so records are
  // released after both outcomes.
  for (const char* text : {"1+2;", "1+;", "3;"}) {
    LR_BP* bp = lr_bp_create(t.get());
    LR_BPT* b = lr_bp_start(bp, text);
    while (!b->iseof && !b->iserr) b = lr_bp_next(b);
    lr_bp_release(bp);
  }
  Stepper s(t.get());
  s.run("1+2;");
  EXPECT_EQ(s.trace, kSumsTrace);
}

TEST(Stepping, ReportNamesFromTheTextFileName) {
  ScratchDir dir;
  TablePtr t = rt_test::compile(rt_test::kExampleGrammar);
  ASSERT_TRUE(t);
  const std::string cwd = dir.path() + "/";
  struct Row {
    int line;
    const char* file;
    std::string parse;
  };
  // Without a file the table's name is used. A name without a directory gets the current one in
  // front; a given directory is kept as it is. The last part is cut at its first dot, so
  // "sub/t.a.b" gives "sub/t", but a leading dot stays, as in ".hidden", and dots in directories
  // do not count.
  const Row rows[] = {
      {__LINE__, nullptr, cwd + "EX.PRS"},        {__LINE__, "t.txt", cwd + "t.PRS"},
      {__LINE__, "noext", cwd + "noext.PRS"},     {__LINE__, "sub/t.a.b", "sub/t.PRS"},
      {__LINE__, "a.b/c", "a.b/c.PRS"},           {__LINE__, "/x.y", "/x.PRS"},
      {__LINE__, ".hidden", cwd + ".hidden.PRS"}, {__LINE__, "d//e.f", "d//e.PRS"},
  };
  for (const Row& r : rows) {
    LR_BP* bp = lr_bp_create(t.get());
    // Has to be set before the start, which creates the parse record holding the report names.
    bp->file = r.file;
    (void)lr_bp_start(bp, "xy");
    EXPECT_EQ(std::string(bp->lp->parse), r.parse) << "row at line " << r.line;
    // Swaps the four characters of ".PRS", so "sub/t.PRS" becomes "sub/t.ERR".
    std::string err = r.parse.substr(0, r.parse.size() - 4) + ".ERR";
    EXPECT_EQ(std::string(bp->lp->error), err) << "row at line " << r.line;
    lr_bp_release(bp);
  }
}

void count_calls(LR_BPT* b) { ++*static_cast<int*>(b->bp->user); }

TEST(Stepping, WholeParses) {
  ScratchDir dir;
  std::string table;
  TablePtr t = rt_test::compile(rt_test::kSumsGrammar, &table);
  ASSERT_TRUE(t);
  // One procedure per non terminal, all active: 2 NUMBER, PLUS, PLUS_TERM, END, SUM, SUMS.
  std::vector<LR_BPT_CMD> cmd(static_cast<size_t>(t->NTs), count_calls);
  int calls = 0;
  LR_P* p = nullptr;
  lr_bp_parse(&p, cmd.data(), t.get(), "1+2;", &calls);
  ParsePtr parsed(p);
  // These are the nine lines of kSumsTrace without start and eof, which call none of the
  // procedures in `cmd`.
  EXPECT_EQ(calls, 7);
  EXPECT_EQ(p->errors, 0);
  EXPECT_NE(p->parse_tree, nullptr);
  // The result pointer and the procedures may both be null; a failing text still gets its report,
  // named after the table.
  lr_bp_parse(nullptr, nullptr, t.get(), "1+", nullptr);
  EXPECT_TRUE(rt_test::file_exists(dir.file("SUMS.ERR")));

  EXPECT_EQ(lr_bp_parse_open(table.c_str(), nullptr, "x.txt"), nullptr);
  EXPECT_EQ(lr_bp_parse_open("missing.LRS", "1;", "x.txt"), nullptr);
  LR_P* q = lr_bp_parse_open(table.c_str(), "1;+", "in/x.txt");
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->errors, 1);
  EXPECT_EQ(std::string(q->error), "in/x.ERR");
  // The table was loaded by the call and outlives the parse, so its pointer is taken before `q` is
  // freed and it is freed separately.
  LR2* loaded = q->lr;
  lr_parse_free(q);
  lr2_free(loaded);
}

TEST(Stepping, InitLoadsTheTableOrSaysWhy) {
  ScratchDir dir;
  std::string table;
  TablePtr t = rt_test::compile(rt_test::kExampleGrammar, &table);
  ASSERT_TRUE(t);
  int32_t rc = -1;
  const char* why = nullptr;
  EXPECT_EQ(lr_bp_init("missing.LRS", &rc, &why), nullptr);
  EXPECT_EQ(rc, LR2_CANNOT_OPEN);
  // The length is given because the bytes contain zeros; without it the string would end at the
  // first one.
  rt_test::write_file("bad.LRS", std::string("\x40\0\0\0\x08\0\0\0garbage!", 16));
  EXPECT_EQ(lr_bp_init("bad.LRS", &rc, &why), nullptr);
  EXPECT_NE(rc, LR2_OK);
  EXPECT_NE(rc, LR2_CANNOT_OPEN);
  LR_BP* bp = lr_bp_init(table.c_str(), &rc, &why);
  ASSERT_NE(bp, nullptr);
  EXPECT_EQ(rc, LR2_OK);
  EXPECT_EQ(bp->bpts, bp->lr->NTs);
  EXPECT_EQ(bp->bptc, bp->bpts);
  // The break points form one array: with N non terminals, start is at index N, eof at N + 1 and
  // err at N + 2.
  EXPECT_EQ(bp->bpt_set + bp->bpts, bp->bpt_start);
  EXPECT_EQ(bp->bpt_start + 1, bp->bpt_eof);
  EXPECT_EQ(bp->bpt_eof + 1, bp->bpt_err);
  EXPECT_EQ(bp->bpt_err->bp, bp);
  EXPECT_TRUE(bp->bpt_start->isactive && !bp->bpt_start->stop_here);
  EXPECT_TRUE(bp->bpt_eof->isactive && bp->bpt_eof->stop_here && bp->bpt_eof->iseof);
  EXPECT_TRUE(bp->bpt_err->isactive && bp->bpt_err->stop_here && bp->bpt_err->iserr);
  EXPECT_FALSE(bp->bpt_set[0].isactive);
  bp->file = "t.txt";
  LR_BPT* b = lr_bp_start(bp, "xy");
  EXPECT_TRUE(b->iseof);
  // The table was loaded for this record and has no other owner, so lr_bp_free is used here
  // instead of lr_bp_release.
  lr_bp_free(bp);
}

TEST(Stepping, TableFaultReachesTheErrorBreakPoint) {
  ScratchDir dir;
  rt_test::ExampleTable e;
  e.b.reaction(e.s3, e.rule_A, 0, e.over_A);
  e.b.reaction(e.s5, e.rule_B, 9, e.over_B);  // never uncovered
  e.b.reaction(e.s4, e.rule_S, 0, e.over_S);
  LR_BP* bp = lr_bp_create(e.finish());
  bp->bpt_err->cmd = lr_bp_error;
  LR_BPT* b = lr_bp_start(bp, "xy");
  EXPECT_TRUE(b->iserr);
  // "xy" is valid text for this grammar, so `fault` has to show that the table was the cause.
  EXPECT_NE(bp->lp->fault, nullptr);
  EXPECT_EQ(bp->lp->errors, 1);
  EXPECT_TRUE(rt_test::file_exists(dir.file("EX.ERR")));
  lr_bp_free(bp);  // frees the hand-built table too
}

TEST(Stepping, DeeplyNestedTextThroughTheStack) {
  ScratchDir dir;
  TablePtr t = rt_test::compile(
      "LR (NAME (N) RULES (E 'nest' (LP E RP) 'leaf' (X) LP ('(') RP (')') X ('x')))");
  ASSERT_TRUE(t);
  // As many E stay open at once before the "x" is reached, in a text of 600001 bytes. Parsing,
  // linearizing and releasing all have to cope with this depth.
  const int depth = 300000;
  std::string text = std::string(depth, '(') + "x" + std::string(depth, ')');
  LR_BP* bp = lr_bp_create(t.get());
  LR_BPT* b = lr_bp_start(bp, text.c_str(), text.size());
  EXPECT_TRUE(b->iseof);
  // A nesting adds E, LP and RP, and the innermost leaf adds E and X, which makes 3 * depth + 2
  // nodes. The count is one less, just as S, A and B give 2 in ExampleTrace.
  EXPECT_EQ(lr_linearize_tree(bp->lp)->count, 3 * depth + 1);
  lr_bp_release(bp);
}

}  // namespace
