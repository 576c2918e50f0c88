// Generated grammars (bench/compile_gen.py, with PRINT, STRUCT and CODE added) of the two shapes
// the compile benchmark measures: the expression language with its precedence levels, and the
// statement language with optional clauses. Their table, listing and C files were recorded with
// the program before state expansion summarised closure replays and indexed kernels by hash;
// every one must come out byte for byte the same, state numbers, action numbers, counts and
// messages included. Small grammars are compared whole, large ones by length and FNV-1a hash
// (golden/large/HASHES), so the repository keeps no megabytes of them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "lr/open_util.h"
#include "support/x.h"
#include "support/u.h"

namespace {

using tavo_test::compile;
using tavo_test::golden;
using tavo_test::read_file;
using tavo_test::ScratchDir;

const char* const kOutputs[] = {"G.LR", "G.LRS", "G.STR", "G.N", "G.CC"};

uint64_t fnv1a(const std::string& bytes) {
  uint64_t h = 0xcbf29ce484222325u;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 0x100000001b3u;
  }
  return h;
}

std::string hex(uint64_t h) {
  char b[17];
  std::snprintf(b, sizeof b, "%016llx", static_cast<unsigned long long>(h));
  return b;
}

// The counters of a compile as golden/large/COUNTS records them: what the files show only in
// part (created states and actions, removed ones, identifications, bundles).
std::string counts(const tavo::LR* lr) {
  std::ostringstream o;
  o << "STATES " << lr->STATES << " ACTIONS " << lr->ACTIONS << " eS " << lr->eS << " eA "
    << lr->eA << " eAt " << lr->eAt << " ISTATES " << lr->ISTATES << " ACTIONS_NT "
    << lr->ACTIONS_NT << " ACTIONS_T " << lr->ACTIONS_T << " nBUNDLES " << lr->nBUNDLES;
  return o.str();
}

std::string recorded_counts(const std::string& grammar_dir) {
  std::istringstream in(read_file(golden("large/COUNTS")));
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(grammar_dir + " ", 0) == 0) return line.substr(grammar_dir.size() + 1);
  }
  return "<not recorded: " + grammar_dir + ">";
}

// Compiles golden/large/DIR/G.GR in the current (scratch) directory, as the driver hands it
// over, and checks its counters and what the lists hold after pruning.
void compile_in(const std::string& grammar_dir) {
  std::string text = read_file(golden("large/" + grammar_dir + "/G.GR"));
  ASSERT_NE(text.rfind("<missing: ", 0), 0u) << text;
  tavo::u_strip_comments(text.data());
  auto lr = compile("G", text);
  ASSERT_NE(lr, nullptr);
  EXPECT_EQ(lr->errors.severe, 0);
  EXPECT_EQ(counts(lr.get()), recorded_counts(grammar_dir));
  EXPECT_EQ(tavo::x_list_count(&lr->STATE), lr->STATES - lr->eS);
  EXPECT_EQ(tavo::x_list_count(&lr->LR_A), lr->ACTIONS - lr->eA);
  EXPECT_EQ(tavo::x_list_count(&lr->LR_At), lr->ACTIONS_T - lr->eAt);
}

TEST(CompileGolden, SmallGrammarsWhole) {
  for (const char* g : {"expr_8x10x12", "clause_30x3"}) {
    SCOPED_TRACE(g);
    ScratchDir dir;
    compile_in(g);
    for (const char* f : kOutputs) {
      SCOPED_TRACE(f);
      const std::string want = read_file(golden(std::string("large/") + g + "/" + f));
      const std::string got = read_file(dir.file(f));
      EXPECT_EQ(got.size(), want.size());
      EXPECT_TRUE(got == want);  // not printed: the files are large
    }
  }
}

// One line per output: grammar directory, file, length, hash.
struct Recorded {
  size_t size;
  std::string hash;
};

std::map<std::string, std::map<std::string, Recorded>> recorded_hashes() {
  std::map<std::string, std::map<std::string, Recorded>> r;
  std::istringstream in(read_file(golden("large/HASHES")));
  std::string g, f, hash;
  size_t size = 0;
  while (in >> g >> f >> size >> hash) r[g][f] = Recorded{size, hash};
  return r;
}

TEST(CompileGolden, LargeGrammarsByHash) {
  const auto recorded = recorded_hashes();
  ASSERT_EQ(recorded.size(), 4u);
  for (const auto& [g, files] : recorded) {
    SCOPED_TRACE(g);
    ScratchDir dir;
    compile_in(g);
    ASSERT_EQ(files.size(), std::size(kOutputs));
    for (const auto& [f, want] : files) {
      SCOPED_TRACE(f);
      const std::string got = read_file(dir.file(f));
      EXPECT_EQ(got.size(), want.size);
      EXPECT_EQ(hex(fnv1a(got)), want.hash);
    }
  }
}

// The expression grammar with one change that makes the closures of equal kernels raise a
// message in their terminal chains (two operators of a level with one string: 0017), or end a
// chain in a state that has a terminal table (an operator that is the prefix of the others of
// its level). Their states whose kernels were already indexed must build their chains as every
// state does; the files were recorded before such states could leave them out.
TEST(CompileGolden, ChainsOfEqualKernelsThatMustBeBuilt) {
  struct Case {
    const char* name;
    const char* from;
    const char* to;
    bool severe;
    std::map<std::string, Recorded> files;
  };
  const Case cases[] = {
      {"prefix operator",
       "O3_9 ('+<~')",
       "O3_9 ('+<')",
       false,
       {{"G.LR", {288105, "9dea02dcb2d88ee3"}},
        {"G.LRS", {120950, "ac4a468424e6cc99"}},
        {"G.STR", {24960, "e09c63d1c9d05baf"}},
        {"G.N", {384, "a58f3dc694a9fa9b"}},
        {"G.CC", {13541, "dcb802bba92bf8c6"}}}},
      {"one string for two operators",
       "O2_8 ('+-?')",
       "O2_8 ('+-!')",
       true,
       {{"G.LR", {288842, "44c8b204f260cc2c"}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = read_file(golden("large/expr_8x10x12/G.GR"));
    const size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::strlen(c.from), c.to);
    tavo::u_strip_comments(text.data());
    ScratchDir dir;
    auto lr = compile("G", text);
    ASSERT_NE(lr, nullptr);
    EXPECT_EQ(lr->errors.severe != 0, c.severe);
    for (const auto& [f, want] : c.files) {
      SCOPED_TRACE(f);
      const std::string got = read_file(dir.file(f));
      EXPECT_EQ(got.size(), want.size);
      EXPECT_EQ(hex(fnv1a(got)), want.hash);
    }
  }
}

}  // namespace
