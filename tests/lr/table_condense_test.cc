// Condensing compiled machines: the saved file decoded field by field without the table
// module's loader, and the round trip through the file with every pointer landing at the same
// relative place.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "table/lr2.h"
#include "lr/lr_fixture.h"
#include "lr/lr_guard.h"
#include "lr/lr_print.h"
#include "lr/state_dump.h"
#include "lr/table_offsets.h"
#include "test_grammars.h"

namespace tavo {
namespace {

using test_grammars::kWorked;

// Sums with a title, a description, a repeated non terminal, a string with a substring, an
// optional component (a rule copy) and a CHOICE terminal.
constexpr const char* kSums =
    "LR (NAME (SUMS) TITLE ('Sums of decimal numbers')\n"
    " RULES (SUMS (SUM (REPEAT))\n"
    "  SUM 'plain' (NUMBER PLUS_TERM (ZERO) END) 'empty' (END)\n"
    "  PLUS_TERM (PLUS NUMBER)\n"
    "  PLUS ('+')\n"
    "  END (';')\n"
    "  NUMBER (DIGIT (REPEAT))\n"
    "  DIGIT ('0123456789' (CHOICE)))\n"
    " STRING (NUMBER)\n"
    " DESCRIBE (NUMBER ('a decimal number')))\n";

// Two paths to one kernel (an identified state is pruned: a gap in the state numbers), a
// repeated non terminal (loop action without push), and a secondary table.
constexpr const char* kShapes[] = {
    "LR (RULES (S (A N) (B N) N (P Q) A ('a') B ('b') P ('p') Q ('q')))",
    "LR (RULES (S (X (REPEAT)) X ('x')))",
    "LR (RULES (S (A) (C (SECONDARY)) A ('a') C ('c')))",
};

std::vector<unsigned char> t_read(const std::string& path) {
  std::vector<unsigned char> b;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return b;
  int c;
  while ((c = std::fgetc(f)) != EOF) b.push_back(static_cast<unsigned char>(c));
  std::fclose(f);
  return b;
}

// Owns a table condensed from the machine `*m` (declared after the machine, so released before
// it): the table holds the machine's scratch area `LR::mc`, so the table goes first and the
// machine then forgets the area, and the table too when it is the machine's `LR::lr2`.
struct T_TABLE {
  LR_TEST_MACHINE* m;
  LR2* lr2;
  T_TABLE(LR_TEST_MACHINE* machine, LR2* table) : m(machine), lr2(table) {}
  T_TABLE(const T_TABLE&) = delete;
  T_TABLE& operator=(const T_TABLE&) = delete;
  ~T_TABLE() {
    LR* lr = m->lr;
    M* mc = lr2 != nullptr ? lr2->mc : nullptr;
    if (lr != nullptr && lr2 != nullptr && lr->lr2 == lr2) lr->lr2 = nullptr;
    lr2_free(lr2);
    if (lr != nullptr && mc != nullptr && lr->mc == mc) lr->mc = nullptr;
  }
};

// Condenses the machine of `grammar` and saves it as the compile does; returns the table in
// offset form (for a T_TABLE to own) and leaves the machine in `*t`.
LR2* t_condense_and_save(const char* grammar, LR_TEST_MACHINE* t, const std::string& path) {
  *t = lr_test_machine(grammar);
  if (!t->lr) return nullptr;
  EXPECT_EQ(t->lr->errors.severe, 0);
  LR2* lr2 = lr_condense(t->lr);
  EXPECT_EQ(t->lr->mc, lr2->mc);
  lr_relocate(lr2, -reinterpret_cast<intptr_t>(m_base(lr2->mc)));
  EXPECT_EQ(m_put(lr2->image, lr2_image_root(lr2), path.c_str()), M_OK);
  return lr2;
}

// --- Independent reader: the worked example's file, word by word from the layout rules ---

struct TReader {
  std::vector<unsigned char> b;
  uint32_t word(uint32_t set_off) const {  // set offset v is file offset v - 28
    size_t f = set_off - 28;
    return f + 4 <= b.size()
               ? (b[f] | b[f + 1] << 8 | b[f + 2] << 16 | static_cast<uint32_t>(b[f + 3]) << 24)
               : 0xBADBAD;
  }
  std::vector<uint32_t> words(uint32_t set_off, int n) const {
    std::vector<uint32_t> v;
    for (int i = 0; i < n; ++i) v.push_back(word(set_off + 4 * i));
    return v;
  }
  std::string text(uint32_t set_off) const {
    std::string s;
    for (size_t f = set_off - 28; f < b.size() && b[f]; ++f) s += static_cast<char>(b[f]);
    return s;
  }
};

TEST(TableCondense, WorkedExampleFileDecodedFieldByField) {
  std::string path = std::string(lr_fixture_dir()) + "worked.LRS";
  LR_TEST_MACHINE m;
  LR2* lr2 = t_condense_and_save(kWorked, &m, path);
  T_TABLE own(&m, lr2);
  ASSERT_NE(lr2, nullptr);
  TReader r{t_read(path)};

  // Layout (set offsets): header 64, name 148, S 153, A 297, At 345, R 361, RC 393, NT 433,
  // vectors 481 to 569, rule names 569, non-terminal names 577, end 583.
  ASSERT_EQ(r.b.size(), 583u - 28u);
  EXPECT_EQ(r.word(28), 64u);         // file offset 0: the root's set offset
  EXPECT_EQ(r.word(32), 583u - 36u);  // file offset 4: U
  struct Row {
    int line;
    uint32_t at;
    std::vector<uint32_t> words;
  } rows[] = {
      // LR2: name, title, mc, STATES, NTS, ACTIONS, separator, start, end, six counts, arrays
      {__LINE__, 64, {148, 0, 0, 6, 3,   3,   0,   153, 177, 6,  3,
                      2,   4, 5, 3, 153, 297, 345, 361, 393, 433}},
      // states: states, reduce, NT, t0, t1, REACTION
      {__LINE__, 153, {0, 0, 481, 497, 0, 0}},
      {__LINE__, 177, {1, 0, 0, 0, 0, 0}},
      {__LINE__, 201, {2, 0, 509, 521, 0, 0}},
      {__LINE__, 225, {3, 369, 0, 0, 0, 533}},
      {__LINE__, 249, {4, 361, 0, 0, 0, 545}},
      {__LINE__, 273, {5, 377, 0, 0, 0, 557}},
      // actions: k, push | repeat << 1 | required << 3, rc, to
      {__LINE__, 297, {0, 9, 425, 177}},
      {__LINE__, 313, {0, 9, 393, 201}},
      {__LINE__, 329, {2, 9, 401, 249}},
      // terminal actions: character, to
      {__LINE__, 345, {'x', 225, 'y', 273}},
      // rules: name, non-terminal components (S, A, B, the start rule)
      {__LINE__, 361, {569, 2, 571, 0, 573, 0, 575, 1}},
      // components: option bits, non terminal
      {__LINE__, 393, {0, 433, 0, 449, 0, 0, 0, 0, 0, 465}},
      // non terminals: name, describe, nts, reduce_action (A and B strings, S normal)
      {__LINE__, 433, {577, 0, 0, 1, 579, 0, 1, 1, 581, 0, 2, 0}},
      // vectors: count, k, slots
      {__LINE__, 481, {2, 0, 313, 297}},  // state 0 actions: A before S
      {__LINE__, 497, {1, 0, 345}},       // state 0 primary: x
      {__LINE__, 509, {1, 0, 329}},       // state 2 actions: B
      {__LINE__, 521, {1, 0, 353}},       // state 2 primary: y
      {__LINE__, 533, {1, 0, 313}},       // state 3 reactions: 0 -> A
      {__LINE__, 545, {1, 0, 297}},       // state 4 reactions: 0 -> S
      {__LINE__, 557, {1, 0, 329}},       // state 5 reactions: 2 -> B
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    EXPECT_EQ(r.words(row.at, static_cast<int>(row.words.size())), row.words);
  }
  struct Text {
    uint32_t at;
    const char* s;
  } texts[] = {{148, "TEST"}, {569, "S"}, {571, "A"}, {573, "B"},
               {575, "S"},    {577, "A"}, {579, "B"}, {581, "S"}};
  for (const Text& t : texts) EXPECT_EQ(r.text(t.at), t.s) << t.at;

  // Condensing leaves the compile records and their lists as they were.
  EXPECT_EQ(x_data<LR_S>(m.lr->STATE.f), m.lr->start_state);
  EXPECT_EQ(x_data<LR_NT>(m.lr->NT.td)->nt.d, x_data<LR_NT>(m.lr->NT.td));
}

// A save that fails writes the listing again after condensing: the compile records must still
// read as before, so the second listing is the first one byte for byte.
TEST(TableCondense, ListingAfterCondensingIsUnchanged) {
  LR_TEST_MACHINE m = lr_test_machine(kSums);
  ASSERT_NE(m.lr, nullptr);
  lr_print(m.lr);
  std::vector<unsigned char> before = t_read(m.lr->print_file);
  ASSERT_FALSE(before.empty());
  LR2* lr2 = lr_condense(m.lr);
  T_TABLE own(&m, lr2);
  lr_relocate(lr2, -reinterpret_cast<intptr_t>(m_base(lr2->mc)));
  lr_print(m.lr);
  EXPECT_EQ(t_read(m.lr->print_file), before);
}

// A condensed table that fails the loader's own check is never saved: the save is 0008 naming
// the fault, and the listing shows it. The fault is made here in the compile records: a
// terminal action whose character is 0.
TEST(TableCondense, TableThatFailsTheLoadersCheckIsNotSaved) {
  LR_TEST_MACHINE m = lr_test_machine(kSums);
  ASSERT_NE(m.lr, nullptr);
  std::remove(m.lr->save_file);
  std::remove(m.lr->print_file);
  ASSERT_NE(m.lr->LR_At.f, nullptr);
  x_data<LR_At>(m.lr->LR_At.f)->k = 0;
  lr_save_table(m.lr);
  T_TABLE own(&m, m.lr->lr2);
  EXPECT_EQ(m.lr->errors.save, LR_SAVE_UNSOUND);
  EXPECT_EQ(m.lr->errors.severe, 1);
  EXPECT_STREQ(m.lr->table_fault, "a terminal character is outside 1 to 255");
  EXPECT_TRUE(t_read(m.lr->save_file).empty());
  std::vector<unsigned char> l = t_read(m.lr->print_file);
  EXPECT_NE(std::string(l.begin(), l.end())
                .find("Severe errors\nGlobal   : 0008 Unable to save as the condensed table fails "
                      "its check: a terminal character is outside 1 to 255\n"),
            std::string::npos);
}

// --- Round trip ---

// The native set's bytes with the three fields that differ between a condensed and a loaded
// table (mc, image, separator) blanked.
std::vector<unsigned char> t_native_bytes(const LR2* t) {
  const M* mc = t->mc;
  const unsigned char* from = reinterpret_cast<const unsigned char*>(m_base(mc) + M_RECORDS);
  std::vector<unsigned char> b(from, reinterpret_cast<const unsigned char*>(mc->first.at));
  LR2 h;
  std::memcpy(&h, from, sizeof h);
  h.mc = nullptr;
  h.image = nullptr;
  h.separator = nullptr;
  std::memcpy(b.data(), &h, sizeof h);
  return b;
}

TEST(TableCondense, RoundTripThroughTheFileKeepsEveryPointerInPlace) {
  for (const char* grammar : {kWorked, kSums, kShapes[0], kShapes[1], kShapes[2]}) {
    SCOPED_TRACE(grammar);
    std::string path = std::string(lr_fixture_dir()) + "round.LRS";
    LR_TEST_MACHINE m = lr_test_machine(grammar);
    ASSERT_NE(m.lr, nullptr);
    LR2* made = lr_condense(m.lr);
    T_TABLE own(&m, made);
    ASSERT_EQ(made->mc->alloc_areas, 1);
    ASSERT_EQ(made->image->alloc_areas, 1);
    std::vector<int64_t> before = t_pointer_offsets(made);

    // The compile's sequence: offsets, then the image.
    const intptr_t base = reinterpret_cast<intptr_t>(m_base(made->mc));
    lr_relocate(made, -base);
    ASSERT_EQ(m_put(made->image, lr2_image_root(made), path.c_str()), M_OK);
    EXPECT_EQ(reinterpret_cast<intptr_t>(made->name), before[0]);
    EXPECT_EQ(reinterpret_cast<intptr_t>(made->S), before[4]);
    // Sized exactly: the file holds every byte handed out from the image's block, no more.
    EXPECT_EQ(static_cast<int64_t>(t_read(path).size()),
              36 + m_offset(made->image, made->image->first.at) - M_RECORDS);

    LR2* loaded = nullptr;
    const char* why = nullptr;
    ASSERT_EQ(lr2_open(&loaded, path.c_str(), &why), LR2_OK) << why;
    LR2_PTR own_loaded(loaded);
    EXPECT_EQ(t_pointer_offsets(loaded), before);
    EXPECT_EQ(loaded->separator, &lr_separator);

    // Both tables in offset form are the same bytes.
    const intptr_t lbase = reinterpret_cast<intptr_t>(m_base(loaded->mc));
    lr_relocate(loaded, -lbase);
    EXPECT_EQ(t_native_bytes(made), t_native_bytes(loaded));
    lr_relocate(loaded, lbase);

    // The loaded table agrees with the compile records it came from.
    LR* lr = m.lr;
    EXPECT_STREQ(loaded->name, lr->name);
    EXPECT_EQ(loaded->title == nullptr, lr->title == nullptr);
    if (lr->title) {
      EXPECT_STREQ(loaded->title, lr->title);
    }
    EXPECT_EQ(loaded->Ss, lr->STATES - lr->eS);
    EXPECT_EQ(loaded->As, lr->ACTIONS - lr->eA);
    EXPECT_EQ(loaded->Ats, lr->ACTIONS_T - lr->eAt);
    EXPECT_EQ(loaded->RCs, lr->RCS);
    EXPECT_EQ(loaded->Rs, lr->RS);
    EXPECT_EQ(loaded->start_state, &loaded->S[0]);
    EXPECT_EQ(loaded->end_state, &loaded->S[1]);
    int32_t i = 0;
    for (LR_S* s : x_list_items<LR_S>(&lr->STATE)) {
      const LR2_S& c = loaded->S[i++];
      EXPECT_EQ(c.states, s->states);
      EXPECT_EQ(c.reduce == nullptr, s->reduce == nullptr);
      EXPECT_EQ(c.NT ? c.NT->count : 0, x_tree_count(s->NT));
      EXPECT_EQ(c.REACTION ? c.REACTION->count : 0, x_tree_count(s->REACTION));
      for (int j = 0; j < 2; ++j) EXPECT_EQ(c.t[j] ? c.t[j]->count : 0, x_tree_count(s->t[j]));
      if (s->reduce) {
        EXPECT_STREQ(c.reduce->rule_name, s->reduce->rule_name);
      }
      LR_A* r = nullptr;
      for (Xt* q = s->REACTION ? x_tree_do_first(s->REACTION, &r) : nullptr; q;
           q = x_tree_do_next(q, &r)) {
        LR2_A* got = lr2_reaction(&c, static_cast<uint32_t>(r->k));
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->to->states, r->to->states);
        EXPECT_STREQ(got->rc->nt->name, r->rc->nt->name);
      }
    }
    EXPECT_EQ(i, loaded->Ss);
    i = 0;
    LR_NT* nt = nullptr;
    for (Xt* q = x_tree_do_first(&lr->NT, &nt); q; q = x_tree_do_next(q, &nt), ++i) {
      EXPECT_STREQ(loaded->NT[i].name, nt->name);
      EXPECT_EQ(loaded->NT[i].nts, nt->nts);
      EXPECT_EQ(loaded->NT[i].reduce_action, nt->reduce_action);
      EXPECT_EQ(loaded->NT[i].describe == nullptr, nt->describe == nullptr);
      if (nt->describe) {
        EXPECT_STREQ(loaded->NT[i].describe, nt->describe);
      }
    }
  }
}

}  // namespace
}  // namespace tavo
