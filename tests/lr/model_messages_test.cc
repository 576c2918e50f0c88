// Each small grammar raises one message of the front end: its counter, the gate it stops at,
// and the line as the listing prints it (number, line and values).
#include <gtest/gtest.h>

#include <string>

#include "lr/lr_fixture.h"
#include "lr/lr_mess.h"

namespace tavo {
namespace {

// Runs small grammars through the front end and checks that each raises exactly the message meant
// for it. A table holds one grammar per row with the expected catalogue entry, counter, gate and
// printed text, and a single test walks the table. For each row it builds a new model, then
// compares the counter, the entry's link to that counter, the gate and the listing text. Last come
// the totals by severity, which show that no second message of that weight came along. A new case
// therefore needs only a new row, with a grammar that is faultless apart from the one point under
// test.
struct Row {
  // Filled with __LINE__ in the table, so a failure can name the row itself; the checks sit in one
  // loop and would otherwise report the same place for every row.
  int line;
  const char* grammar;
  // Used twice: to look up the entry's counter and to pick out its printed lines. Rows may share
  // an entry, as the SKIP item rows do, each reaching it by another path.
  int32_t mess;                 // catalogue entry raised
  // A pointer to member, not to a counter: it names a field of LR_ERRORS and is applied to the
  // errors of whichever model the loop has just built. The field must be an int32_t.
  int32_t LR_ERRORS::*counter;  // its counter
  // Also selects the severity check at the end of the loop: a gate number means one severe
  // message, 0 means one informational message and nothing severe.
  int32_t stopped;              // gate that ends the model (0: none)
  // Must match in full, final line break included. "Global" stands where the message has no line,
  // even if the grammar has several. A number after a rule's name is its place among all rules,
  // from 1: with S (A), A (C) and C (B), the last is 'C(3)'. An empty string means the entry holds
  // no line though its counter still rises, as in the LR_MESS_QUOTE row.
  const char* printed;          // every line held for the entry
};

// The order of the rows doesn't matter, since no model is carried from one to the next.
// Initializers are positional, so their order must follow the fields of Row.
const Row kRows[] = {
    {__LINE__, "LR\n(TITLE ('t'))", LR_MESS_RULES, &LR_ERRORS::rules, 202,
     "Global   : 0005 RULES missing\n"},
    {__LINE__, "LR (RULES (S ('a')))", LR_MESS_TITLE, &LR_ERRORS::title, 0,
     "Global   : 0101 TITLE missing\n"},
    {__LINE__, "LR (TITLE ('t') RULES ('x' (A) A ('a')))", LR_MESS_START_SYMBOL,
     &LR_ERRORS::start_symbol, 203, "Global   : 0006 No start symbol\n"},
    {__LINE__, "LR (TITLE ('t') RULES (\n(A) A ('a')))", LR_MESS_START_SYMBOL,
     &LR_ERRORS::start_symbol, 203, "Global   : 0006 No start symbol\n"},
    {__LINE__, "LR (TITLE ('t') RULES (S (X)\n X ('x')\n T (S)) STRING (T))", LR_MESS_START_SUBSTR,
     &LR_ERRORS::start_substr, 205, "Line 1   : 0007 Start rule is a substring 'S'\n"},
    {__LINE__, "LR (TITLE ('t') RULES (S\n ('ab' (CHOICE BAD))))", LR_MESS_TERMINAL,
     &LR_ERRORS::terminals, 204,
     "Line 2   : 0009 Invalid terminal option 'BAD' for terminal 'ab'\n"},
    {__LINE__, "LR (TITLE ('t') RULES (S (A\n (REPEATS)) A ('a')))", LR_MESS_NON_TERMINAL,
     &LR_ERRORS::non_terminals, 204,
     "Line 2   : 0010 Invalid non terminal option 'REPEATS' for non terminal 'A'\n"},
    {__LINE__, "LR (TITLE ('t') RULES (S (A)\n A (B) B ('b')) SECONDARY (A))", LR_MESS_SEC_NT,
     &LR_ERRORS::sec_nts, 204, "Line 2   : 0011 Secondary rule 'A(2)' contains a non terminal\n"},
    {__LINE__, "LR (TITLE ('t') RULES (S\n (A (SECONDARY))\n A (B) B ('b')))", LR_MESS_RC_SEC_NT,
     &LR_ERRORS::rc_sec_nts, 205,
     "Line 2   : 0012 Rule 'S(1)' specifies 'A' as a secondary non terminal, but 'A' contains "
     "a non terminal\n"},
    {__LINE__, "LR (TITLE ('t') RULES (S (A\n Q) A ('a')))", LR_MESS_LHS, &LR_ERRORS::lhss, 204,
     "Line 2   : 0013 Undefined non terminal 'Q'\n"},
    {__LINE__, "LR (TITLE ('t') RULES (S (A)\n A (B) B ('b')) STRING (A B))", LR_MESS_STR_STR,
     &LR_ERRORS::str_strs, 205, "Line 2   : 0014 String 'A' over string 'B' in rule 'A(2)'\n"},
    {__LINE__, "LR (TITLE ('t') RULES (S (A)\n A (C)\n C (B) B ('b')) STRING (A B))",
     LR_MESS_SUBSTR_STR, &LR_ERRORS::substr_strs, 205,
     "Line 3   : 0015 Substring 'C' over string 'B' in rule 'C(3)'\n"},
    {__LINE__, "LR (TITLE ('t') RULES (S (A\n B) A (B) B ('b')) STRING (A))", LR_MESS_NORMAL_SUBSTR,
     &LR_ERRORS::normal_substrs, 205,
     "Line 2   : 0016 Normal 'S' over substring 'B' in rule 'S(1)'\n"},
    {__LINE__, "LR (TITLE ('t') RULES (S (A) A ('a')\n (S)))", LR_MESS_MIXED, &LR_ERRORS::mixeds,
     204, "Line 2   : 0018 Mixed rule 'A(3)'\n"},
    {__LINE__, "LR (TITLE ('t') RULES (S (A)\n A ('')))", LR_MESS_ZERO_PRODUCTION,
     &LR_ERRORS::zero_productions, 204, "Line 2   : 0019 Zero production in rule 'A(2)'\n"},
    // A rule that can only be empty, where no rule of its non terminal matches text.
    {__LINE__, "LR (TITLE ('t') RULES (S (A B) B ('b')\n A 'opt' (A (OPTIONAL))))",
     LR_MESS_ZERO_PRODUCTION, &LR_ERRORS::zero_productions, 204,
     "Line 2   : 0019 Zero production in rule 'opt(3)'\n"},
    {__LINE__, "LR (TITLE ('t') RULES (S 'pair' (A\n A) A ('a')))", LR_MESS_REUSE,
     &LR_ERRORS::reuses, 204, "Line 2   : 0020 Re-use of non terminal 'A' in rule 'pair(1)'\n"},
    {__LINE__, "LR (TITLE ('t') RULES (S (A) A ('a')\n U ('u')))", LR_MESS_RHS, &LR_ERRORS::rhss, 0,
     "Line 2   : 0102 Unused non terminal 'U'\n"},
    // A zero byte from an escape in a terminal other than NOT: named as written, with its line.
    {__LINE__, "LR (TITLE ('t') RULES (S (A)\n A ('a\\x00z')))", LR_MESS_NUL_TERMINAL,
     &LR_ERRORS::nul_terminals, 204,
     "Line 2   : 0037 Terminal 'a\\x00z' holds a zero byte, which no text can match (only NOT "
     "may list it)\n"},
    {__LINE__, "LR (TITLE ('t') RULES (S (A B) A ('a')\n B) EMPTY (B))", LR_MESS_ONLY_EMPTY,
     &LR_ERRORS::only_empties, 204,
     "Line 2   : 0038 Non terminal 'B' in EMPTY has no rule that matches text, so it can only be "
     "empty\n"},
    {__LINE__, "LR (TITLE ('t') RULES (S ('s')) EMPTY (\n Q))", LR_MESS_FORM_NAME,
     &LR_ERRORS::form_names, 0, "Line 2   : 0113 Undefined non terminal 'Q' in EMPTY\n"},
    {__LINE__, "LR (TITLE ('t') RULES (S ('s')) reuse (\n Q))", LR_MESS_FORM_NAME,
     &LR_ERRORS::form_names, 0, "Line 2   : 0113 Undefined non terminal 'Q' in reuse\n"},
    {__LINE__, "LR (TITLE ('t') RULES (S ('s')) OPTIONAL (\n Q))", LR_MESS_OPTIONAL,
     &LR_ERRORS::optionals, 0, "Line 2   : 0103 Undefined optional 'Q'\n"},
    {__LINE__, "LR (TITLE ('t') RULES (S ('s')) SECONDARY (\n Q))", LR_MESS_SECONDARY,
     &LR_ERRORS::secondarys, 0, "Line 2   : 0104 Undefined secondary 'Q'\n"},
    {__LINE__, "LR (TITLE ('t') RULES (S ('s')) STRING (\n Q))", LR_MESS_STRING,
     &LR_ERRORS::strings, 0, "Line 2   : 0105 Undefined string 'Q'\n"},
    {__LINE__, "LR (TITLE ('t') RULES (S ('s')) ZERO (\n Q))", LR_MESS_ZERO, &LR_ERRORS::zeros, 0,
     "Line 2   : 0106 Undefined zero 'Q'\n"},
    {__LINE__, "LR (TITLE ('t') RULES (S ('s')) REPEAT (\n Q))", LR_MESS_REPEAT,
     &LR_ERRORS::repeats, 0, "Line 2   : 0107 Undefined repeat 'Q'\n"},
    {__LINE__, "LR (TITLE ('t') RULES (S ('s')) CHOICE (\n Q))", LR_MESS_CHOICE,
     &LR_ERRORS::choices, 0, "Line 2   : 0108 Undefined choice 'Q'\n"},
    {__LINE__, "LR (TITLE ('t') RULES (S ('s')) IGNORE (\n Q))", LR_MESS_IGNORE,
     &LR_ERRORS::ignores, 0, "Line 2   : 0109 Undefined ignore 'Q'\n"},
    {__LINE__, "LR (TITLE ('t') RULES (S 'x' (A)\n 'x' (A) A ('a')))", LR_MESS_DUP_RULE_NAME,
     &LR_ERRORS::dup_rule_names, 0,
     "Line 2   : 0110 Duplicate rule name 'x' within non terminal 'S'\n"},
    // SKIP: empty, invalid and contradicting definitions stop the compile at the first gate.
    {__LINE__, "LR (TITLE ('t') RULES (S ('s'))\n SKIP)", LR_MESS_SKIP_EMPTY,
     &LR_ERRORS::skip_empties, 202, "Line 2   : 0028 Empty SKIP section\n"},
    {__LINE__, "LR (TITLE ('t') RULES (S ('s'))\n SKIP ( ))", LR_MESS_SKIP_EMPTY,
     &LR_ERRORS::skip_empties, 202, "Line 2   : 0028 Empty SKIP section\n"},
    {__LINE__, "LR (TITLE ('t') RULES (S ('s')) SKIP (' '\n BLANKS))", LR_MESS_SKIP_ITEM,
     &LR_ERRORS::skip_items, 202, "Line 2   : 0029 Invalid SKIP item 'BLANKS'\n"},
    {__LINE__, "LR (TITLE ('t') RULES (S ('s')) SKIP (\n (' ')))", LR_MESS_SKIP_ITEM,
     &LR_ERRORS::skip_items, 202, "Line 2   : 0029 Invalid SKIP item ''\n"},
    {__LINE__, "LR (TITLE ('t') RULES (S ('s')) SKIP ('/*' (\n END)))", LR_MESS_SKIP_ITEM,
     &LR_ERRORS::skip_items, 202, "Line 2   : 0029 Invalid SKIP item 'END'\n"},
    {__LINE__, "LR (TITLE ('t') RULES (S ('s')) SKIP ('/*' ('*/'\n '--')))", LR_MESS_SKIP_ITEM,
     &LR_ERRORS::skip_items, 202, "Line 2   : 0029 Invalid SKIP item '--'\n"},
    {__LINE__, "LR (TITLE ('t') RULES (S ('s')) SKIP ('/*' ('*/' (\n X))))", LR_MESS_SKIP_ITEM,
     &LR_ERRORS::skip_items, 202, "Line 2   : 0029 Invalid SKIP item 'X'\n"},
    {__LINE__, "LR (TITLE ('t') RULES (S ('s')) SKIP (NONE (\n ALL)))", LR_MESS_SKIP_ITEM,
     &LR_ERRORS::skip_items, 202, "Line 2   : 0029 Invalid SKIP item 'ALL'\n"},
    {__LINE__, "LR (TITLE ('t') RULES (S ('s')) SKIP (' '\n none))", LR_MESS_SKIP_NONE,
     &LR_ERRORS::skip_nones, 202, "Line 2   : 0030 NONE with other items in SKIP\n"},
    {__LINE__, "LR (TITLE ('t') RULES (S ('s')) SKIP (' '\n '#'))", LR_MESS_SKIP_WHITE,
     &LR_ERRORS::skip_whites, 202, "Line 2   : 0031 Second white-space text '#' in SKIP\n"},
    {__LINE__, "LR (TITLE ('t') RULES (S ('s')) SKIP (\n ''))", LR_MESS_SKIP_NO_WHITE,
     &LR_ERRORS::skip_no_whites, 202, "Line 2   : 0032 Empty white-space text in SKIP\n"},
    {__LINE__, "LR (TITLE ('t') RULES (S ('s')) SKIP (' '\n '' ('x')))", LR_MESS_SKIP_NO_OPEN,
     &LR_ERRORS::skip_no_opens, 202, "Line 2   : 0033 Empty comment opening in SKIP\n"},
    {__LINE__, "LR (TITLE ('t') RULES (S ('s')) SKIP (' '\n '#' ('')))", LR_MESS_SKIP_NO_CLOSE,
     &LR_ERRORS::skip_no_closes, 202,
     "Line 2   : 0034 Empty closing text for comment '#' in SKIP\n"},
    {__LINE__, "LR (TITLE ('t') RULES (S ('s')) SKIP (' \t'\n ' #' ('\\n')))",
     LR_MESS_SKIP_WHITE_OPEN, &LR_ERRORS::skip_white_opens, 202,
     "Line 2   : 0035 Comment opening ' #' begins with white space\n"},
    // The white-space text may come after the opening it hides.
    {__LINE__, "LR (TITLE ('t') RULES (S ('s')) SKIP (\n '--' ('\\n') '-'))",
     LR_MESS_SKIP_WHITE_OPEN, &LR_ERRORS::skip_white_opens, 202,
     "Line 2   : 0035 Comment opening '--' begins with white space\n"},
    {__LINE__, "LR (TITLE ('t') RULES (S ('s')) SKIP ('#' ('\\n')\n '#' ('#')))",
     LR_MESS_SKIP_DUP_OPEN, &LR_ERRORS::skip_dup_opens, 202,
     "Line 2   : 0036 Duplicate comment opening '#' in SKIP\n"},
    {__LINE__, "LR (TITLE ('t') RULES (S (A) A ('a')) NAME ('bad'\n) x (y)", LR_MESS_QUOTE,
     &LR_ERRORS::parse, 202, ""},
};

// Uses EXPECT checks throughout, so one failing row doesn't keep the later ones from being tested.
TEST(FrontEndMessages, EachGrammarRaisesItsMessage) {
  for (const Row& row : kRows) {
    // Lasts for one pass of the loop, so each failure is tagged with its own row.
    SCOPED_TRACE("row at line " + std::to_string(row.line));
    // No last phase is passed, so the model runs on through phase 0205 unless a gate ends it
    // sooner; the rows that expect 205 depend on this.
    LR_FIXTURE f = lr_fixture_model(row.grammar);
    LR* lr = f.lr;
    // Exactly 1, so a message raised twice fails too. In rule 'pair' (A A) the first A is free and
    // the second counts, giving 1; a third A would give 2.
    EXPECT_EQ(lr->errors.*row.counter, 1);
    // Compares addresses, not values: two different counters could both hold 1, but only the right
    // field has this address. The parentheses are needed because & binds tighter than .* does.
    EXPECT_EQ(lr_mess_counter(&lr->errors, row.mess), &(lr->errors.*row.counter));  // its row
    // Shows where the message takes effect: a string over a string passes the 204 gate and ends
    // the model at 205, while an unused non terminal ends it nowhere and gives 0.
    EXPECT_EQ(f.stopped, row.stopped);
    // Compares the characters, and tells a null pointer from "", so an entry without lines has to
    // come back as an empty string.
    EXPECT_STREQ(lr_fixture_messages(lr, row.mess), row.printed);
    // It is the only severe message, or the only message at all when it is informational.
    if (row.stopped != 0) {
      // The informational count is left open here, so a grammar stopped at a gate may also hold,
      // say, an unused non terminal.
      EXPECT_EQ(lr->errors.severe, 1);
    } else {
      EXPECT_EQ(lr->errors.severe, 0);
      // Together with the counter check above, a total of 1 means that this row's message is the
      // whole of it.
      EXPECT_EQ(lr->errors.info, 1);
    }
  }
}

}  // namespace
}  // namespace tavo
