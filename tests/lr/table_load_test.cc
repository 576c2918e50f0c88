// Loading compact table files: a hand-made table written by the independent writer of
// table_image.h, the native table built from it, relocation, and a table of damaged files that
// lr2_open must refuse without reading outside what it loaded.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "table/lr2.h"
#include "lr/lr_guard.h"
#include "lr/table_image.h"
#include "lr/table_offsets.h"
#include "test_files.h"

namespace tavo {
namespace {

using table_test::t_sample;
using table_test::t_save;
using table_test::t_write;
using table_test::TFile;

// All callers share one directory, made on the first call. The same leaf therefore names the same
// file for the whole run, and an empty leaf gives the directory itself.
std::string t_path(const char* leaf) {
  static const test_files::TempDir dir;  // removed at the program's exit
  return dir.file(leaf);
}

// Saves `b` and loads it; `*lr` owns the table loaded, or nothing.
int32_t t_open(const std::vector<unsigned char>& b, LR2_PTR* lr, const char** reason) {
  // Each call writes over the file of the call before, so tests that use this helper must not run
  // at the same time in one process.
  std::string p = t_path("table.LRS");
  // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot stand in a
  // function that returns a code.
  EXPECT_TRUE(t_save(p, b));
  // Starts as null so that a refused file, for which the loader stores no table, leaves `*lr`
  // empty after the reset. The reset also releases a table that `*lr` held from an earlier call.
  LR2* t = nullptr;
  int32_t rc = lr2_open(&t, p.c_str(), reason);
  lr->reset(t);
  return rc;
}

// The writer places the sample's parts by set offset: name 148, title 151, S 160, A 304, At 352, R
// 376, RC 408, NT 448, vectors 496 to 592, then the remaining texts up to 630. Here the file's
// offsets must come back as pointers to the right elements, so most checks compare addresses
// rather than contents.
TEST(TableLoad, BuildsTheNativeTableOfAHandMadeFile) {
  LR2_PTR t;
  // A value that is not null, so that the check after the load shows that success clears the
  // reason rather than leaving it as it was.
  const char* why = "unset";
  ASSERT_EQ(t_open(t_write(t_sample()).b, &t, &why), LR2_OK) << why;
  EXPECT_EQ(why, nullptr);
  EXPECT_STREQ(t->name, "AB");
  EXPECT_STREQ(t->title, "A then B");
  EXPECT_EQ(t->separator, &lr_separator);
  // Unlike a table fresh from lr_condense, which carries the image it will be saved from, a loaded
  // table has none.
  EXPECT_EQ(t->image, nullptr);
  // STATES and ACTIONS count what was created, Ss and As what the arrays hold. They differ here, 8
  // against 6 and 4 against 3, and the loader must keep both. NTS has to equal NTs.
  EXPECT_EQ(t->STATES, 8);
  EXPECT_EQ(t->NTS, 3);
  EXPECT_EQ(t->ACTIONS, 4);
  // The counts are asserted because the checks below index the arrays; a short array would
  // otherwise be read past its end.
  ASSERT_EQ(t->Ss, 6);
  ASSERT_EQ(t->As, 3);
  ASSERT_EQ(t->Ats, 3);
  ASSERT_EQ(t->Rs, 4);
  ASSERT_EQ(t->RCs, 5);
  ASSERT_EQ(t->NTs, 3);
  EXPECT_EQ(t->start_state, &t->S[0]);
  EXPECT_EQ(t->end_state, &t->S[1]);
  // A state's number is not its index: the numbers run 0, 1, 2, 3, 4, 7, so index 5 holds state 7.
  EXPECT_EQ(t->S[5].states, 7);
  EXPECT_EQ(t->S[3].reduce, &t->R[1]);
  EXPECT_EQ(t->S[0].reduce, nullptr);

  // Vectors and the lookups the engine uses.
  ASSERT_NE(t->S[0].NT, nullptr);
  // The vector is in order of non-terminal name, not of action index. A[1] passes over "A" (RC[0]
  // to NT[0]) and A[0] over "S" (RC[4] to NT[2]), so A[1] comes first.
  ASSERT_EQ(t->S[0].NT->count, 2);
  EXPECT_EQ(t->S[0].NT->d[0], &t->A[1]);
  EXPECT_EQ(t->S[0].NT->d[1], &t->A[0]);
  // The second argument picks the vector, t[0] or t[1]. State 0 has 'w' and 'x' in t[0] and a null
  // t[1], so 'y' misses inside a vector, while 'x' in t[1] shows that a null vector gives null
  // too.
  EXPECT_EQ(lr2_terminal(&t->S[0], 0, 'w'), &t->At[0]);
  EXPECT_EQ(lr2_terminal(&t->S[0], 0, 'x'), &t->At[1]);
  EXPECT_EQ(lr2_terminal(&t->S[0], 0, 'y'), nullptr);
  EXPECT_EQ(lr2_terminal(&t->S[0], 1, 'x'), nullptr);
  EXPECT_EQ(lr2_terminal(&t->S[2], 1, 'y'), &t->At[2]);
  EXPECT_EQ(t->S[1].NT, nullptr);
  EXPECT_EQ(t->S[1].t[0], nullptr);
  EXPECT_EQ(t->S[1].REACTION, nullptr);
  // Reactions are found by the action's k. State 3 holds A[1] with k 0 and A[2] with k 2, so 1
  // falls between two present keys and must miss rather than return a neighbour.
  EXPECT_EQ(lr2_reaction(&t->S[3], 0), &t->A[1]);
  EXPECT_EQ(lr2_reaction(&t->S[3], 2), &t->A[2]);
  EXPECT_EQ(lr2_reaction(&t->S[3], 1), nullptr);
  EXPECT_EQ(lr2_reaction(&t->S[0], 0), nullptr);

  // Records.
  const LR2_A& a = t->A[2];
  EXPECT_EQ(a.k, 2);
  EXPECT_EQ(a.push, 1u);
  EXPECT_EQ(a.repeat, 1u);
  EXPECT_EQ(a.required, 1u);
  EXPECT_EQ(a.rc, &t->RC[1]);
  EXPECT_EQ(a.to, &t->S[4]);
  EXPECT_EQ(t->A[0].repeat, 0u);
  EXPECT_EQ(t->At[1].k, 'x');
  EXPECT_EQ(t->At[1].to, &t->S[3]);
  // Rule names may repeat: R[0] and R[3] are both "S" and are told apart by their component
  // counts, 2 and 1.
  EXPECT_STREQ(t->R[3].rule_name, "S");
  EXPECT_EQ(t->R[0].nt, 2);
  // RC[1] was written as 0x8, which is bit 3, and RC[3] as 0x2, which is bit 1. The sum shows that
  // no neighbouring option bit was set along with it.
  EXPECT_EQ(t->RC[1].repeat, 1u);
  EXPECT_EQ(t->RC[1].choice + t->RC[1].ignore + t->RC[1].zero + t->RC[1].optional, 0u);
  EXPECT_EQ(t->RC[3].ignore, 1u);
  // A component without a non terminal is legal in the array; it is refused when an action passes
  // over it.
  EXPECT_EQ(t->RC[2].nt, nullptr);
  EXPECT_EQ(t->RC[4].nt, &t->NT[2]);
  EXPECT_STREQ(t->NT[0].describe, "the letter x");
  EXPECT_EQ(t->NT[1].describe, nullptr);
  EXPECT_EQ(t->NT[1].reduce_action, 1);
  EXPECT_EQ(t->NT[2].nts, 2);
}

TEST(TableLoad, AcceptsTheOptionalParts) {
  table_test::TTable plain = t_sample();
  // Without the title's 9 bytes and the description's 13 each later part moves down, and the
  // writer works out all offsets again. The loader must follow the shorter layout rather than
  // expect fixed places.
  plain.title.reset();
  plain.NT[0].describe.reset();
  LR2_PTR t;
  const char* why = nullptr;
  ASSERT_EQ(t_open(t_write(plain).b, &t, &why), LR2_OK) << why;
  EXPECT_EQ(t->title, nullptr);
  EXPECT_EQ(t->NT[0].describe, nullptr);

  // An empty array may be null or point at the place the layout gives it.
  table_test::TTable bare = t_sample();
  // The state vectors are emptied along with the array, since their slots would otherwise refer to
  // terminal entries that no longer exist.
  bare.At.clear();
  for (auto& s : bare.S) s.t0.clear(), s.t1.clear();
  for (bool null_array : {false, true}) {
    TFile f = t_write(bare);
    // 64 + 68 is the header's pointer to the terminal array. Left alone it holds the place where
    // the array would start, which with no entries is also where the rules start.
    if (null_array) f.set(64 + 68, 0);
    ASSERT_EQ(t_open(f.b, &t, &why), LR2_OK) << why;
    EXPECT_EQ(t->Ats, 0);
  }
}

TEST(TableLoad, MissingFileIsCode3AndLeavesTheResultAlone) {
  // The variable's own address serves as a marker that is neither null nor a table. It is compared
  // and not followed, and shows that a failed open does not write to the result.
  LR2* t = reinterpret_cast<LR2*>(&t);
  EXPECT_EQ(lr2_open(&t, t_path("missing.LRS").c_str()), LR2_CANNOT_OPEN);
  EXPECT_EQ(t, reinterpret_cast<LR2*>(&t));
  EXPECT_EQ(lr2_open(&t, t_path("").c_str()), LR2_CANNOT_OPEN);  // a directory
}

TEST(TableLoad, RelocationTurnsEveryPointerIntoItsOffsetAndBack) {
  LR2_PTR t;
  ASSERT_EQ(t_open(t_write(t_sample()).b, &t, nullptr), LR2_OK);
  // Taken while the pointers are still real addresses; this list is the reference for both
  // directions of the move.
  std::vector<int64_t> offsets = t_pointer_offsets(t.get());
  const intptr_t base = reinterpret_cast<intptr_t>(m_base(t->mc));
  // A null pointer is listed as 0 and is let through; any other pointer must lie at or after the
  // start of the records.
  for (int64_t o : offsets) EXPECT_GE(o == 0 ? M_RECORDS : o, M_RECORDS);

  // These three are worked out before the move, because afterwards the chain from table to state
  // to vector can no longer be followed directly.
  const int64_t reduce3 = reinterpret_cast<const char*>(t->S[3].reduce) - m_base(t->mc);
  const int64_t vector0 = reinterpret_cast<const char*>(t->S[0].t[0]) - m_base(t->mc);
  const int64_t slot0 = static_cast<const char*>(t->S[0].t[0]->d[0]) - m_base(t->mc);
  // The shift is added to each pointer, so minus the base turns an address into an offset: with a
  // base of 1000, a pointer 1064 would become 64.
  lr_relocate(t.get(), -base);
  // In offset form every pointer field holds its target's offset; the arrays and vectors are
  // reached by adding the base back by hand. Null stays null; mc and separator are untouched.
  auto at = [base](const void* p) { return reinterpret_cast<intptr_t>(p) + base; };
  EXPECT_EQ(reinterpret_cast<intptr_t>(t->name), offsets[0]);
  // t->S is itself an offset now, so indexing it directly would read from a meaningless address.
  const LR2_S* S = reinterpret_cast<const LR2_S*>(at(t->S));
  EXPECT_EQ(reinterpret_cast<intptr_t>(S[3].reduce), reduce3);
  EXPECT_EQ(S[1].reduce, nullptr);
  EXPECT_EQ(S[1].NT, nullptr);
  EXPECT_EQ(reinterpret_cast<intptr_t>(S[0].t[0]), vector0);
  EXPECT_EQ(reinterpret_cast<intptr_t>(reinterpret_cast<const XV*>(at(S[0].t[0]))->d[0]), slot0);
  // The base is found through mc, so mc has to stay a real address or the table could not be moved
  // back.
  EXPECT_EQ(reinterpret_cast<intptr_t>(m_base(t->mc)), base);
  EXPECT_EQ(t->separator, &lr_separator);

  // Adding the same base restores the addresses, provided the set has not moved in between. The
  // lookup below then shows that the table is usable again, not merely equal in its offsets.
  lr_relocate(t.get(), base);
  EXPECT_EQ(t_pointer_offsets(t.get()), offsets);
  EXPECT_EQ(lr2_terminal(&t->S[0], 0, 'x'), &t->At[1]);
}

// --- Damaged files ---

struct TDamage {
  // Source line of the row, shown in the trace so that a failing row can be found.
  int line;
  const char* what;
  // Edits a copy of the good file. The offsets stored in TFile still describe the good layout,
  // even when the bytes no longer do.
  std::function<void(TFile&)> damage;
  // LR2_BAD_AREA when the area file itself cannot be read whole, LR2_INVALID when it was read but
  // its table breaks a rule.
  int32_t code;
  const char* reason;  // the loader's words for the first fault it finds
};

// Exchanges two slots so that each still holds a valid pointer, which leaves the order as the one
// thing wrong.
void t_swap_words(TFile& f, uint32_t a, uint32_t b) {
  uint32_t x = f.word(a);
  f.set(a, f.word(b));
  f.set(b, x);
}

// A row changes one thing and names the exact reason, so it also pins which check finds it.
// Changing the order of the loader's checks can alter the reason for a file that breaks several
// rules at once.
TEST(TableLoad, RefusesDamagedFiles) {
  constexpr uint32_t H = 64;  // set offset of the table header
  // Set offset of a state record, with the reduce pointer at +4 and the four vector pointers from
  // +8. State 3 is at 160 + 72 = 232, so its reduce pointer is at 236. Aiming that at RC, 408,
  // would be index 4 of the rules, just past their end.
  auto state = [](const TFile& f, int i) { return f.S + 24 * i; };
  // Set offset of an action record, with rc at +8 and the target at +12. Aiming a target at f.A,
  // 304, gives (304 - 160) / 24 = 6: a whole record step, but one past the six states, so the
  // range check has to catch it.
  auto action = [](const TFile& f, int i) { return f.A + 16 * i; };
  // Set offset of vector j of state s: 0 NT, 1 t[0], 2 t[1], 3 REACTION. It is 0 for an absent
  // vector, so rows may use it just for vectors the sample has. The count is at +0, the key offset
  // at +4 and the slots from +8. A count of 3 in state 0's NT vector at 496 makes the word at 512
  // a slot; that is the next vector's count, 2, and no action's offset.
  auto vec = [](const TFile& f, int s, int j) { return f.vectors[4 * s + j]; };
  // Rows that change the length call fix_length when the damage should get past the area header
  // and reach the table's own checks; without it a shortened file stops at LR2_BAD_AREA. The texts
  // are indexed in layout order: 0 name, 1 title, 2 to 5 rule names, 6 and 7 the name and
  // description of "A", 8 the name "B". Turning "B" into "Z" puts it after "S", and into "A" makes
  // a duplicate.
  const TDamage rows[] = {
      {__LINE__, "empty file", [](TFile& f) { f.b.clear(); }, LR2_BAD_AREA,
       "the file is shorter than its header says, or its header is impossible"},
      {__LINE__, "cut inside the area header", [](TFile& f) { f.b.resize(6); }, LR2_BAD_AREA,
       "the file is shorter than its header says, or its header is impossible"},
      {__LINE__, "cut inside the image", [](TFile& f) { f.b.resize(f.b.size() / 2); }, LR2_BAD_AREA,
       "the file is shorter than its header says, or its header is impossible"},
      {__LINE__, "last byte missing", [](TFile& f) { f.b.pop_back(); }, LR2_BAD_AREA,
       "the file is shorter than its header says, or its header is impossible"},
      {__LINE__, "image cut with its length word",
       [](TFile& f) { f.b.resize(f.b.size() - 5), f.fix_length(); }, LR2_INVALID,
       "a text is not terminated inside the file"},
      {__LINE__, "image shorter than the header",
       [](TFile& f) { f.b.resize(36 + 40), f.fix_length(); }, LR2_INVALID,
       "the file is shorter than the table header"},
      {__LINE__, "trailing bytes", [](TFile& f) { f.b.push_back(0); }, LR2_INVALID,
       "the file is longer than its table"},
      {__LINE__, "trailing bytes counted", [](TFile& f) { f.b.push_back(0), f.fix_length(); },
       LR2_INVALID, "bytes are left over after the table"},
      {__LINE__, "impossible length word", [](TFile& f) { f.b[7] = 0x80; }, LR2_BAD_AREA,
       "the file is shorter than its header says, or its header is impossible"},
      {__LINE__, "root not at 64", [](TFile& f) { f.b[0] = 68; }, LR2_INVALID,
       "the table record is not at offset 64"},
      {__LINE__, "negative state count", [](TFile& f) { f.set(H + 36, 0xFFFFFFFF); }, LR2_INVALID,
       "a count is negative"},
      {__LINE__, "state count one too large", [&](TFile& f) { f.set(H + 36, 7); }, LR2_INVALID,
       "an array is not where the layout puts it"},
      {__LINE__, "action count one too large", [&](TFile& f) { f.set(H + 40, 4); }, LR2_INVALID,
       "an array is not where the layout puts it"},
      {__LINE__, "huge terminal count", [&](TFile& f) { f.set(H + 44, 0x7FFFFFFF); }, LR2_INVALID,
       "an array is larger than the file"},
      {__LINE__, "more states than created", [](TFile& f) { f.set(H + 12, 5); }, LR2_INVALID,
       "the counts of the header do not agree with its arrays"},
      {__LINE__, "more actions than created", [](TFile& f) { f.set(H + 20, 2); }, LR2_INVALID,
       "the counts of the header do not agree with its arrays"},
      {__LINE__, "non-terminal count disagrees", [](TFile& f) { f.set(H + 16, 4); }, LR2_INVALID,
       "the counts of the header do not agree with its arrays"},
      {__LINE__, "name pointer moved", [](TFile& f) { f.set(H + 0, f.word(H) + 1); }, LR2_INVALID,
       "a text is not where the layout puts it"},
      {__LINE__, "name missing", [](TFile& f) { f.set(H + 0, 0); }, LR2_INVALID,
       "a name is missing"},
      {__LINE__, "array pointer out of range", [](TFile& f) { f.set(H + 64, 0x7FFFFF00); },
       LR2_INVALID, "an array is not where the layout puts it"},
      {__LINE__, "array pointer misplaced", [](TFile& f) { f.set(H + 60, f.S + 4); }, LR2_INVALID,
       "an array is not where the layout puts it"},
      {__LINE__, "start state null", [](TFile& f) { f.set(H + 28, 0); }, LR2_INVALID,
       "a required pointer is null"},
      {__LINE__, "end state null", [](TFile& f) { f.set(H + 32, 0); }, LR2_INVALID,
       "a required pointer is null"},
      {__LINE__, "start state misaligned", [](TFile& f) { f.set(H + 28, f.S + 8); }, LR2_INVALID,
       "a pointer is outside its array or not at a record"},
      {__LINE__, "end state past the array", [](TFile& f) { f.set(H + 32, f.A); }, LR2_INVALID,
       "a pointer is outside its array or not at a record"},
      {__LINE__, "target out of range", [&](TFile& f) { f.set(action(f, 0) + 12, 0xFFFFFFF0); },
       LR2_INVALID, "a pointer is outside its array or not at a record"},
      {__LINE__, "target misaligned", [&](TFile& f) { f.set(action(f, 0) + 12, f.S + 4); },
       LR2_INVALID, "a pointer is outside its array or not at a record"},
      {__LINE__, "target is an action", [&](TFile& f) { f.set(action(f, 0) + 12, f.A); },
       LR2_INVALID, "a pointer is outside its array or not at a record"},
      {__LINE__, "target null", [&](TFile& f) { f.set(action(f, 0) + 12, 0); }, LR2_INVALID,
       "a required pointer is null"},
      {__LINE__, "component null", [&](TFile& f) { f.set(action(f, 0) + 8, 0); }, LR2_INVALID,
       "a required pointer is null"},
      {__LINE__, "action over a terminal component",
       [&](TFile& f) { f.set(action(f, 0) + 8, f.RC + 16); }, LR2_INVALID,
       "an action passes over a component without a non terminal"},
      {__LINE__, "reduce points at a component", [&](TFile& f) { f.set(state(f, 3) + 4, f.RC); },
       LR2_INVALID, "a pointer is outside its array or not at a record"},
      {__LINE__, "terminal target null", [](TFile& f) { f.set(f.At + 4, 0); }, LR2_INVALID,
       "a required pointer is null"},
      {__LINE__, "component's non terminal misaligned", [](TFile& f) { f.set(f.RC + 4, f.NT + 4); },
       LR2_INVALID, "a pointer is outside its array or not at a record"},
      {__LINE__, "state numbers not ascending", [&](TFile& f) { f.set(state(f, 2), 1); },
       LR2_INVALID, "the state numbers are not ascending inside the state count"},
      {__LINE__, "state number beyond the count", [&](TFile& f) { f.set(state(f, 5), 8); },
       LR2_INVALID, "the state numbers are not ascending inside the state count"},
      {__LINE__, "character 0", [](TFile& f) { f.set(f.At, 0); }, LR2_INVALID,
       "a terminal character is outside 1 to 255"},
      {__LINE__, "character 256", [](TFile& f) { f.set(f.At + 16, 256); }, LR2_INVALID,
       "a terminal character is outside 1 to 255"},
      {__LINE__, "negative rule length", [](TFile& f) { f.set(f.R + 4, 0x80000000); }, LR2_INVALID,
       "a rule has a negative component count"},
      {__LINE__, "rule name null", [](TFile& f) { f.set(f.R, 0); }, LR2_INVALID,
       "a name is missing"},
      {__LINE__, "non-terminal number off its place", [](TFile& f) { f.set(f.NT + 8, 1); },
       LR2_INVALID, "a non terminal's number is not its place in the array"},
      {__LINE__, "unknown reduce action", [](TFile& f) { f.set(f.NT + 12, 3); }, LR2_INVALID,
       "a non terminal has an unknown reduce action"},
      {__LINE__, "vector moved", [&](TFile& f) { f.set(state(f, 0) + 8, vec(f, 0, 0) + 4); },
       LR2_INVALID, "a vector is not where the layout puts it"},
      {__LINE__, "vector out of range", [&](TFile& f) { f.set(state(f, 0) + 8, 0x40000000); },
       LR2_INVALID, "a vector is not where the layout puts it"},
      {__LINE__, "vector count too large", [&](TFile& f) { f.set(vec(f, 0, 0), 3); }, LR2_INVALID,
       "a pointer is outside its array or not at a record"},
      {__LINE__, "vector count huge", [&](TFile& f) { f.set(vec(f, 0, 0), 0x7FFFFFFF); },
       LR2_INVALID, "a vector is larger than the file"},
      {__LINE__, "vector count negative", [&](TFile& f) { f.set(vec(f, 0, 0), 0xFFFFFFFE); },
       LR2_INVALID, "a vector's count is negative"},
      {__LINE__, "vector key offset not 0", [&](TFile& f) { f.set(vec(f, 0, 1) + 4, 4); },
       LR2_INVALID, "a vector's key offset is not 0"},
      {__LINE__, "terminal slot points at a state", [&](TFile& f) { f.set(vec(f, 0, 1) + 8, f.S); },
       LR2_INVALID, "a pointer is outside its array or not at a record"},
      {__LINE__, "reaction slot misaligned", [&](TFile& f) { f.set(vec(f, 3, 3) + 8, f.A + 8); },
       LR2_INVALID, "a pointer is outside its array or not at a record"},
      {__LINE__, "reaction slot null", [&](TFile& f) { f.set(vec(f, 3, 3) + 8, 0); }, LR2_INVALID,
       "a required pointer is null"},
      {__LINE__, "terminals unsorted",
       [&](TFile& f) { t_swap_words(f, vec(f, 0, 1) + 8, vec(f, 0, 1) + 12); }, LR2_INVALID,
       "a vector is not sorted by its key"},
      {__LINE__, "terminal key twice", [&](TFile& f) { f.set(vec(f, 0, 1) + 12, f.At); },
       LR2_INVALID, "a vector is not sorted by its key"},
      {__LINE__, "reactions unsorted",
       [&](TFile& f) { t_swap_words(f, vec(f, 3, 3) + 8, vec(f, 3, 3) + 12); }, LR2_INVALID,
       "a vector is not sorted by its key"},
      {__LINE__, "actions unsorted by name",
       [&](TFile& f) { t_swap_words(f, vec(f, 0, 0) + 8, vec(f, 0, 0) + 12); }, LR2_INVALID,
       "a state's actions are not sorted by name"},
      {__LINE__, "non terminals unsorted", [](TFile& f) { f.b[f.texts[8] - 28] = 'Z'; },
       LR2_INVALID, "the non terminals are not sorted by name"},
      {__LINE__, "non terminal named twice", [](TFile& f) { f.b[f.texts[8] - 28] = 'A'; },
       LR2_INVALID, "the non terminals are not sorted by name"},
      {__LINE__, "last text unterminated", [](TFile& f) { f.b.back() = 'x'; }, LR2_INVALID,
       "a text is not terminated inside the file"},
      {__LINE__, "inner text unterminated", [](TFile& f) { f.b[f.texts[0] - 28 + 2] = 'x'; },
       LR2_INVALID, "a text is not where the layout puts it"},
      {__LINE__, "text pointer past the end",
       [](TFile& f) { f.set(f.NT + 4, static_cast<uint32_t>(f.b.size() + 28)); }, LR2_INVALID,
       "a text is not where the layout puts it"},
  };
  const TFile good = t_write(t_sample());
  for (const TDamage& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.what);
    // A fresh copy for each row, so that damage does not add up from one row to the next.
    TFile f = good;
    row.damage(f);
    LR2_PTR t;
    const char* why = nullptr;
    EXPECT_EQ(t_open(f.b, &t, &why), row.code);
    // A refusal must hand out no table, not even a partly built one.
    EXPECT_EQ(t.get(), nullptr);
    // A missing reason ends the whole test here, and the rows after it are not run.
    ASSERT_NE(why, nullptr);
    EXPECT_STREQ(why, row.reason);
  }
}

// Any single changed byte gives either a refusal or a table whose every pointer lies inside its
// set (the sanitizers catch a read outside what was loaded).
TEST(TableLoad, SingleByteChangesAreRefusedOrLoadSoundly) {
  const TFile good = t_write(t_sample());
  int refused = 0;
  // The sample's file has 602 bytes, so with four values each the loader is run 2408 times.
  for (size_t i = 0; i < good.b.size(); ++i) {
    // All bits clear, all bits set, the lowest bit flipped, and 16 added with wrap-around. Where a
    // byte already has the value, the file is unchanged and simply loads.
    for (int v : {0x00, 0xFF, good.b[i] ^ 0x01, (good.b[i] + 0x10) & 0xFF}) {
      std::vector<unsigned char> b = good.b;
      b[i] = static_cast<unsigned char>(v);
      LR2_PTR t;
      // Either outcome is allowed: a changed letter in the title or a changed mc word, which has
      // no meaning in the file, can still load. The reason is not wanted, so null is passed for
      // it.
      if (t_open(b, &t, nullptr) != LR2_OK) {
        ++refused;
        continue;
      }
      // Offset of the first place not handed out in the table's set, and so the exclusive upper
      // limit for its pointers.
      const int64_t used = m_offset(t->mc, t->mc->first.at);
      for (int64_t o : t_pointer_offsets(t.get())) {
        // 0 is a null pointer, which optional fields may hold.
        if (o != 0) {
          EXPECT_GE(o, M_RECORDS) << "byte " << i;
          EXPECT_LT(o, used) << "byte " << i;
        }
      }
    }
  }
  // Keeps the test from passing when the loader accepts everything.
  EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace tavo
