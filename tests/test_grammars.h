// Grammar texts that tests of several folders compile.
#pragma once

#include <string>

namespace test_grammars {

// The rules of the sums grammar and its STRING section.
inline constexpr const char kSumsRules[] =
    " RULES\n"
    " (SUMS      (SUM (REPEAT))\n"
    "  SUM       'plain' (NUMBER PLUS_TERM (ZERO) END)\n"
    "            'empty' (END)\n"
    "  PLUS_TERM (PLUS NUMBER)\n"
    "  PLUS      ('+')\n"
    "  END       (';')\n"
    "  NUMBER    (DIGIT (REPEAT))\n"
    "  DIGIT     ('0123456789' (CHOICE))\n"
    " )\n"
    " STRING   (NUMBER)\n";

inline constexpr const char kSumsDescribe[] = " DESCRIBE (NUMBER ('a decimal number'))\n";

// Sums of decimal numbers, one section a line: `head` up to and including the NAME section's
// line, the TITLE `title`, the rules and STRING, then the sections `tail`.
inline std::string sums(const std::string& tail,
                        const std::string& title = "Sums of decimal numbers",
                        const std::string& head = "LR\n(NAME (SUMS)\n") {
  return head + " TITLE ('" + title + "')\n" + kSumsRules + tail + ")\n";
}

// Sums of products of numbers and groups, a non terminal per level (for COLLAPSE and the views
// of single-child chains); `extra` is put after the rules.
inline std::string levels(const std::string& extra) {
  return "LR (NAME (E) TITLE ('levels') RULES\n"
         " (EXPR    (SUM)\n"
         "  SUM     (TERM MORE (ZERO))\n"
         "  MORE    (PLUS TERM)\n"
         "  TERM    (FACTOR TIMES_F (ZERO))\n"
         "  TIMES_F (TIMES FACTOR)\n"
         "  FACTOR  'number' (NUMBER)\n"
         "          'group' (OPEN SUM CLOSE)\n"
         "  PLUS    ('+')\n"
         "  TIMES   ('*')\n"
         "  OPEN    ('(')\n"
         "  CLOSE   (')')\n"
         "  NUMBER  (DIGIT (REPEAT))\n"
         "  DIGIT   ('0123456789' (CHOICE))\n"
         " )\n"
         " STRING (NUMBER)\n" +
         extra + ")\n";
}

// Expressions with nested parentheses: 1+(2+(3+4))+5.
inline constexpr const char kExpressions[] = R"(LR
(NAME (E)
 RULES
 (EXPR      (TERM PLUS_TERM (ZERO))
  PLUS_TERM (PLUS TERM)
  TERM 'num' (NUMBER)
       'paren' (OPEN EXPR CLOSE)
  OPEN ('(')
  CLOSE (')')
  PLUS ('+')
  NUMBER    (DIGIT (REPEAT))
  DIGIT     ('0123456789' (CHOICE))
 )
 STRING   (NUMBER)
)
)";

// S = A B, A = x, B = y, one rule a line: states 0 to 5, actions 1 S 0->1, 2 A 0->2, 3 B 2->4.
inline constexpr const char kWorked[] =
    "LR (RULES (\n"
    "S (A B)\n"
    "A ('x')\n"
    "B ('y')\n"
    "))\n";

}  // namespace test_grammars
