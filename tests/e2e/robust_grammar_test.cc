// Hostile grammar files through the real binary: random void-language texts, random grammars
// that are well formed in notation, and grammars that are large where the input decides a
// depth, a length or a count. Every run must end by itself, without a sanitizer report, with
// exit code 0 and either the table or the listing that explains the errors (or exit code 12 and
// a "cannot be written" line where a grammar names an output that cannot be written); what a
// compile writes must stay in proportion to what it read.
#include <gtest/gtest.h>

#include <string>

#include "e2e/robust_gen.h"
#include "e2e/robust_util.h"

namespace robust {
namespace {

// What every compile of `G.GR` in `d` must show: a clean end, the outcome line, and the file
// the outcome line names.
void expect_compiled(const Dir& d, const Outcome& r, const std::string& what) {
  ASSERT_EQ(r.trouble(), "") << what;
  EXPECT_EQ(r.code, 0) << what << "\n" << r.out;
  bool loaded = r.out.find(" loaded to ") != std::string::npos;
  bool failed = r.out.find(" errors in ") != std::string::npos;
  EXPECT_TRUE(loaded || failed) << what << "\n" << r.out;
  if (loaded) {
    EXPECT_TRUE(exists(d / "G.LRS")) << what;
  }
  if (failed) {
    EXPECT_TRUE(exists(d / "G.LR")) << what << "\n" << r.out;
  }
}

TEST(RobustGrammar, RandomVoidTexts) {
  Dir d;
  for (uint64_t seed = 1; seed <= 150; ++seed) {
    Rng r(seed);
    std::string text = random_void_text(r);
    d.clear();
    write_file(d / "G.GR", text);
    Outcome run = run_tavo(d.path(), {"G.GR"});
    std::string what = "seed " + std::to_string(seed);
    ASSERT_EQ(run.trouble(), "") << what;
    // A grammar may name its listing or table where no file can be written: that is said.
    bool unwritable = run.out.find(" cannot be written\n") != std::string::npos;
    EXPECT_EQ(run.code, unwritable ? 12 : 0) << what;
    EXPECT_TRUE(unwritable || run.out.find(" errors in ") != std::string::npos ||
                run.out.find(" loaded to ") != std::string::npos)
        << what << "\n"
        << run.out;
  }
}

TEST(RobustGrammar, RandomGrammarsCompileAndParse) {
  Dir d;
  int compiled = 0;
  for (uint64_t seed = 1; seed <= 150; ++seed) {
    Rng r(seed);
    RandomGrammar g = random_grammar(r);
    d.clear();
    write_file(d / "G.GR", g.text);
    std::string what = "seed " + std::to_string(seed) + "\n" + g.text;
    Outcome run = run_tavo(d.path(), {"G.GR"});
    expect_compiled(d, run, what);
    if (!exists(d / "G.LRS")) continue;
    ++compiled;
    for (size_t i = 0; i < g.texts.size(); ++i) {
      write_file(d / "T.TXT", g.texts[i]);
      Outcome p = run_tavo(d.path(), {"G.LRS", "T.TXT"});
      ASSERT_EQ(p.trouble(), "") << what << "text " << i;
      EXPECT_EQ(p.code, 0) << what << "text " << i << "\n" << p.out;
      bool printed = p.out.find("T.TXT printed to ") != std::string::npos;
      bool errors = p.out.find("T.TXT errors in ") != std::string::npos;
      EXPECT_TRUE(printed ? exists(d / "T.PRS") : errors && exists(d / "T.ERR"))
          << what << "text " << i << "\n"
          << p.out;
    }
  }
  // The generator is meant to reach the state machine, not only the front end's messages.
  EXPECT_GE(compiled, 10);
}

std::string repeat(const std::string& s, size_t n) {
  std::string t;
  t.reserve(s.size() * n);
  for (size_t i = 0; i < n; ++i) t += s;
  return t;
}

// A chain N0 (N1) N1 (N2) ... of `n` non terminals down to one terminal.
std::string chain_grammar(size_t n) {
  std::string g = "LR (NAME (G) RULES (\n";
  for (size_t i = 0; i < n; ++i) {
    g += "N" + std::to_string(i) + " (N" + std::to_string(i + 1) + ")\n";
  }
  return g + "N" + std::to_string(n) + " ('x')))\n";
}

// A rule of `k` optional components before one required one.
std::string optional_grammar(size_t k) {
  std::string comps, rules;
  for (size_t i = 0; i < k; ++i) {
    comps += "B" + std::to_string(i) + " (OPTIONAL) ";
    rules += "B" + std::to_string(i) + " ('" + std::string(1, static_cast<char>('a' + i % 26)) +
             std::to_string(i) + "')\n";
  }
  return "LR (NAME (G) RULES (A (" + comps + "Z) Z ('z')\n" + rules + "))\n";
}

TEST(RobustGrammar, LargeGrammars) {
  struct Case {
    int line;
    std::string what;
    std::string grammar;
    std::string text;  // parsed with the table when the compile gives one; empty: no parse
  };
  const size_t big = 100000;
  const Case cases[] = {
      {__LINE__, "chain of 100,000 non terminals", chain_grammar(big), "y"},
      {__LINE__, "terminal of 100,000 characters",
       "LR (NAME (G) RULES (A (B) B ('" + std::string(big, 'x') + "')))", std::string(big, 'x')},
      {__LINE__, "MIXED terminal of 100,000 characters",
       "LR (NAME (G) RULES (A (B) B ('" + std::string(big, 'q') + "' (MIXED))))",
       std::string(big / 2, 'q') + std::string(big / 2, 'Q')},
      {__LINE__, "NOT terminal of 100,000 characters",
       "LR (NAME (G) RULES (A (B) B ('" + std::string(big, 'q') + "' (NOT))))", "r"},
      {__LINE__, "rule of 100,000 components",
       "LR (NAME (G) RULES (A (" + repeat("B ", big) + ") B ('b')) IGNORE (B))",
       std::string(big, 'b')},
      {__LINE__, "100,000 rules of one non terminal",
       "LR (NAME (G) RULES (A (B) B " + repeat("('b') ", big) + "))", "b"},
      {__LINE__, "100,000 unused non terminals",
       "LR (NAME (G) RULES (A (B) B ('b') " + repeat("C ('c') ", 1) +
           [&] {
             std::string s;
             for (size_t i = 0; i < big; ++i) s += "U" + std::to_string(i) + " ('u') ";
             return s;
           }() +
           "))",
       "b"},
      {__LINE__, "word of 100,000 characters as a non terminal",
       "LR (NAME (G) RULES (" + std::string(big, 'W') + " (B) B ('b')))", "b"},
      {__LINE__, "title and description of 100,000 characters",
       "LR (NAME (G) TITLE ('" + std::string(big, 't') + "') RULES (A (B) B ('b')) DESCRIBE (B ('" +
           std::string(big, 'd') + "')) PRINT)",
       "c"},
      {__LINE__, "100,000 unbalanced opening parentheses", "LR " + std::string(big, '('), ""},
      {__LINE__, "100,000 stray closing parentheses", std::string(big, ')'), ""},
      {__LINE__, "100,000 empty lists", "LR (RULES (A (B) B ('b'))" + repeat("() ", big) + ")",
       "b"},
      {__LINE__, "100,000 option words",
       "LR (RULES (A (B (" + repeat("REPEAT ", big) + ")) B ('b')))", "bbb"},
      {__LINE__, "unterminated string of 100,000 characters",
       "LR (RULES (A ('" + std::string(big, 's'), ""},
  };
  Dir d;
  for (const Case& c : cases) {
    SCOPED_TRACE("line " + std::to_string(c.line) + ": " + c.what);
    d.clear();
    write_file(d / "G.GR", c.grammar);
    Outcome run = run_tavo(d.path(), {"G.GR"});
    expect_compiled(d, run, c.what);
    if (c.text.empty() || !exists(d / "G.LRS")) continue;
    write_file(d / "T.TXT", c.text);
    Outcome p = run_tavo(d.path(), {"G.LRS", "T.TXT"});
    ASSERT_EQ(p.trouble(), "");
    EXPECT_EQ(p.code, 0) << p.out;
  }
}

// The listing prints the item tree of the grammar source; a deeply nested source must not
// make it grow with the square of its depth (20,000 levels in a 20 KB file gave a listing of
// 400 MB, 100,000 levels one of 10 GB).
TEST(RobustGrammar, DeepNestingKeepsTheListingInProportion) {
  Dir d;
  const size_t depth = 20000;
  std::string g = "LR (RULES (A (B) B ('b')) X " + std::string(depth, '(') + ")";
  write_file(d / "G.GR", g);
  Outcome run = run_tavo(d.path(), {"G.GR"});
  expect_compiled(d, run, "nesting");
  int64_t listing = file_size(d / "G.LR");
  EXPECT_GT(listing, 0);
  EXPECT_LE(listing, static_cast<int64_t>(g.size()) * 400 + (1 << 20));
}

// The optional expansion makes 2^k - 1 copies of a rule with k optional components: a 500-byte
// grammar must not take the machine's memory or run without end; it is compiled or refused
// with a message in the listing.
// Every combination of left-out optional components is a rule of its own: 14 of them give
// 16,383 copies, which compile to a table that parses. (Thirty would need more memory than
// the budget allows; that end, "Fatal error: out of memory" with exit code 20, is shown by
// the library tests with a small budget.)
TEST(RobustGrammar, ManyOptionalComponentsCompile) {
  Dir d;
  write_file(d / "G.GR", optional_grammar(14));
  Outcome run = run_tavo(d.path(), {"G.GR"});
  expect_compiled(d, run, "14 optional components");
  ASSERT_TRUE(exists(d / "G.LRS")) << run.out;
  write_file(d / "T.TXT", "a0 c2 n13 z");
  Outcome p = run_tavo(d.path(), {"G.LRS", "T.TXT"});
  ASSERT_EQ(p.trouble(), "");
  EXPECT_NE(p.out.find("T.TXT printed to "), std::string::npos) << p.out;
}

}  // namespace
}  // namespace robust
