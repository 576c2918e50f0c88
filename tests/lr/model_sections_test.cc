// SetupRead of a compile: sections, output directory and file names, and the message counts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "lr/lr.h"
#include "lr/lr_fixture.h"
#include "lr/lr_mess.h"

namespace tavo {
namespace {

// Checks what lr_setup makes of a grammar text before any phase runs, and how messages are counted
// and recorded. The Sections tests parse a text, hand it with a caller's name to lr_setup and
// compare the resulting names, section pointers and counters. The ErrorCount tests take a model
// from lr_fixture_model instead, and either set the counters by hand or read the records the model
// left. The last test compares the message catalogue with the separately named text constants.
std::string cwd() {
  char buf[PATH_MAX];
  return getcwd(buf, sizeof buf) != nullptr ? buf : ".";
}

// Owns the LR: the destructor closes lr->m, so whatever a test reads through lr must be read while
// this object is in scope.
struct SetupRead {
  LR* lr;
  explicit SetupRead(const char* text, const char* name = "CALC")
      : lr(lr_setup(name, void_parse(text))) {}
  ~SetupRead() { m_close(lr->m); }
};

// With neither NAME nor PATH, the caller's CALC and the current directory plus a slash form the
// names. The missing TITLE is counted, yet setup still fills in the file names.
TEST(Sections, DefaultNamesUseTheCallersNameInTheCurrentDirectory) {
  SetupRead s("LR (RULES (S ('s')))");
  const std::string dir = cwd() + "/";
  EXPECT_STREQ(s.lr->name, "CALC");
  EXPECT_EQ(s.lr->path, dir);
  EXPECT_EQ(s.lr->save_file, dir + "CALC.LRS");
  EXPECT_EQ(s.lr->print_file, dir + "CALC.LR");
  EXPECT_EQ(s.lr->struct_file, dir + "CALC.STR");
  EXPECT_EQ(s.lr->struct_file_n, dir + "CALC.N");
  EXPECT_EQ(s.lr->code_file, dir + "CALC.CC");
  EXPECT_EQ(s.lr->title, nullptr);
  EXPECT_EQ(s.lr->errors.title, 1);
  EXPECT_EQ(s.lr->errors.rules, 0);
  EXPECT_EQ(s.lr->print, nullptr);
  EXPECT_EQ(s.lr->structs, nullptr);
  // Before a message is given the list already holds one record, and PERROR points to it.
  EXPECT_EQ(s.lr->PERROR, x_data<LR_ERROR>(s.lr->ERROR.f));
  EXPECT_EQ(s.lr->ERROR.d, s.lr);
}

TEST(Sections, NamedSectionsAndPathFormTheNames) {
  struct Row {
    int line;
    const char* grammar;
    const char* save;
    const char* print;
    const char* structs;
    const char* structs_n;
    const char* code;
  };
  // PATH gets a slash added even if it ends in one, so /out/ gives /out//G.LRS. A file name
  // written in a section is used as it stands, without PATH, while an empty section such as SAVE
  // falls back to the default name. STRUCT (G.N) gives G.N.N, which keeps the number file apart
  // from the struct file.
  const Row rows[] = {
      {__LINE__, "LR (NAME (G) PATH (/out) RULES (S ('s')))", "/out/G.LRS", "/out/G.LR",
       "/out/G.STR", "/out/G.N", "/out/G.CC"},
      {__LINE__, "LR (NAME (G) PATH (/out/) RULES (S ('s')))", "/out//G.LRS", "/out//G.LR",
       "/out//G.STR", "/out//G.N", "/out//G.CC"},
      {__LINE__,
       "LR (name (G) path ('/o') save (X.TAB) Print ('l.txt') STRUCT (inc/g.h) code (c.cc)"
       " RULES (S ('s')))",
       "X.TAB", "l.txt", "inc/g.h", "inc/g.N", "c.cc"},
      {__LINE__, "LR (NAME (G) PATH (/o) SAVE PRINT STRUCT CODE RULES (S ('s')))", "/o/G.LRS",
       "/o/G.LR", "/o/G.STR", "/o/G.N", "/o/G.CC"},
      {__LINE__, "LR (NAME (G) PATH (/o) STRUCT (G.N) RULES (S ('s')))", "/o/G.LRS", "/o/G.LR",
       "G.N", "G.N.N", "/o/G.CC"},
      // Of two sections with one word the first counts; other top items are ignored.
      {__LINE__, "X (NAME (Y)) lr (NAME (G) NAME (H) PATH (/a) PATH (/b)) LR (NAME (Z))",
       "/a/G.LRS", "/a/G.LR", "/a/G.STR", "/a/G.N", "/a/G.CC"},
  };
  for (const Row& row : rows) {
    SetupRead s(row.grammar);
    SCOPED_TRACE("row at line " + std::to_string(row.line));
    EXPECT_STREQ(s.lr->save_file, row.save);
    EXPECT_STREQ(s.lr->print_file, row.print);
    EXPECT_STREQ(s.lr->struct_file, row.structs);
    EXPECT_STREQ(s.lr->struct_file_n, row.structs_n);
    EXPECT_STREQ(s.lr->code_file, row.code);
  }
}

TEST(Sections, NumberFileTakesTheExtensionOfTheLastPathComponent) {
  // Only a dot after the last slash, and not at the start of that component, begins an extension:
  // dir.v2/a gives dir.v2/a.N and .hidden gives .hidden.N. A name that already ends in .N gets a
  // second one, as replacing it would give the input name again.
  const char* rows[][2] = {
      {"a.h", "a.N"},
      {"a", "a.N"},
      {"a.N", "a.N.N"},
      {"a.b.c", "a.b.N"},
      {"dir.v2/a", "dir.v2/a.N"},
      {".hidden", ".hidden.N"},
      {"d/.h", "d/.h.N"},
      {"x.", "x.N"},
      {"dir/", "dir/.N"},
  };
  M* m = m_open(0);
  for (const auto& row : rows) {
    // Reset for each row, so the second check proves that this call set the out parameter as well
    // as the return value.
    char* o = nullptr;
    EXPECT_STREQ(lr_file_name_n(row[0], &o, m), row[1]) << row[0];
    EXPECT_STREQ(o, row[1]);
  }
  m_close(m);
}

TEST(Sections, SectionsAreFoundByKeyWithoutRegardToCase) {
  SetupRead s(
      "lr ('TITLE' ('T') 'rules' (S (A)) Optional (A) zero (A) Ignore (A) REPEAT (A)"
      " choice (A) secondary (A) String (A) describe (A) SAVE PRINT STRUCT CODE)");
  EXPECT_STREQ(s.lr->title, "T");
  ASSERT_NE(s.lr->rules, nullptr);
  // The key keeps the spelling of the grammar; only the lookup ignores case.
  EXPECT_STREQ(s.lr->rules->k, "rules");
  // Pointers to members let one loop check every listed section; a new section field has to be
  // added here by hand.
  VOID_ITEM* LR::*lists[] = {&LR::optional, &LR::zero,      &LR::ignore,  &LR::repeat,
                             &LR::choice,   &LR::secondary, &LR::string,  &LR::describe,
                             &LR::save,     &LR::print,     &LR::structs, &LR::code};
  for (auto field : lists) EXPECT_NE(s.lr->*field, nullptr);
  EXPECT_EQ(s.lr->printf, nullptr);
  EXPECT_EQ(s.lr->errors.title + s.lr->errors.rules, 0);
}

TEST(Sections, MissingRulesTitleAndSyntaxErrorsAreCounted) {
  {
    // An empty text is no syntax error: parse stays 0 while the missing rules and title are each
    // counted.
    SetupRead s("");
    EXPECT_EQ(s.lr->errors.rules, 1);
    EXPECT_EQ(s.lr->errors.title, 1);
    EXPECT_EQ(s.lr->errors.parse, 0);
    EXPECT_EQ(s.lr->rules, nullptr);
  }
  {
    // The stray parenthesis and the open quote come after the complete LR item, so its RULES
    // section is still found.
    SetupRead s("LR (TITLE ('t') RULES (S ('s'))) ) 'open");
    EXPECT_EQ(s.lr->errors.parse, 1);  // two syntax errors, one count
    EXPECT_EQ(s.lr->errors.rules, 0);
  }
}

TEST(ErrorCount, SumsTheClassesAndCountsAFailedSaveOnce) {
  LR_FIXTURE f = lr_fixture_model("LR (TITLE ('t') RULES (S ('s')))");
  ASSERT_EQ(f.stopped, 0);
  LR_ERRORS& e = f.lr->errors;
  // The info class sums to 1 + 2 + 3 = 6, and the function returns 0 because it reports severe
  // messages only.
  e.rhss = 1;
  e.zeros = 2;
  e.reduce_shift.count = 3;
  e.sub_choices = 7;  // belongs to no class
  EXPECT_EQ(lr_error_count(f.lr), 0);
  EXPECT_EQ(e.info, 6);
  // The severe sum is 1 for the save, 2 for final and 1 for lhss, which makes 4. A save code of 1
  // or 2 adds one either way, since it is a code and not a count.
  e.save = 2;
  e.final.count = 2;
  e.lhss = 1;
  EXPECT_EQ(lr_error_count(f.lr), 4);
  // A second call gives the same result, so the totals are computed afresh and not added to the
  // earlier ones.
  EXPECT_EQ(lr_error_count(f.lr), 4);
  e.save = 1;
  EXPECT_EQ(lr_error_count(f.lr), 4);
  EXPECT_EQ(e.severe, 4);
}

TEST(ErrorCount, RecordingKeepsTheBlankPendingRecordLast) {
  LR_FIXTURE f = lr_fixture_model("LR (TITLE ('t') RULES (S ('s')) ZERO (X Y))");
  LR* lr = f.lr;
  EXPECT_EQ(lr->errors.zeros, 2);
  // Two filled records, for X and Y, plus the blank one that waits for the next message.
  EXPECT_EQ(x_list_count(&lr->ERROR), 3);
  EXPECT_EQ(x_data<LR_ERROR>(lr->ERROR.l), lr->PERROR);
  EXPECT_EQ(lr->PERROR->zero, nullptr);
  EXPECT_EQ(lr->PERROR->line_number, 0);
  // A record points back to its own list item, here the last one.
  EXPECT_EQ(lr->PERROR->error, lr->ERROR.l);
  EXPECT_STREQ(lr_fixture_messages(lr, LR_MESS_ZERO),
               "Line 1   : 0106 Undefined zero 'X'\nLine 1   : 0106 Undefined zero 'Y'\n");
}

TEST(MessageTexts, CatalogueAndProgressTextsStayInStep) {
  for (int32_t i = 0; i < LR_MESS_COUNT; ++i) {
    char number[8];
    std::snprintf(number, sizeof number, "%04d", lr_mess_numbers[i]);
    EXPECT_NE(std::string(lr_mess_texts[i]).find(number), std::string::npos) << i;
  }
  // EXPECT_EQ on C strings compares addresses, so the catalogue must hold the very same constant;
  // a copy with equal wording would fail.
  EXPECT_EQ(lr_mess_texts[LR_MESS_REQUIRED], lr_error_required_text);
  EXPECT_EQ(lr_mess_texts[LR_MESS_REDUCE_SHIFT], lr_error_reduce_shift_text);
  EXPECT_EQ(lr_mess_texts[LR_MESS_STATUS_INACTIVE], lr_status_inactive_text);
  EXPECT_EQ(lr_mess_texts[LR_MESS_STATUS_ABORT], lr_status_abort_text);
  // Pins the abort text as the last catalogue entry; a message added behind it breaks this check.
  EXPECT_EQ(LR_MESS_STATUS_ABORT + 1, LR_MESS_COUNT);
  EXPECT_STREQ(lr_status_remove_states_text, "0208 Removing unreachable states and actions");
}

}  // namespace
}  // namespace tavo
