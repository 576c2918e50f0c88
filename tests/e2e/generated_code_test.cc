// Every grammar shipped under examples/ gives C files that compile with every warning an error:
// the grammar is compiled by tavo with STRUCT and CODE added (when it lacks them), then its code
// file with its structure file, and its number file on its own, go through the compiler.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/e2e_util.h"

namespace tavo_e2e {
namespace {

// The grammar with the sections STRUCT and CODE before its last ")".
std::string with_c_files(std::string grammar) {
  bool has = grammar.find("\n STRUCT") != std::string::npos;
  size_t last = grammar.rfind(')');
  if (!has && last != std::string::npos) grammar.insert(last, " STRUCT\n CODE\n");
  return grammar;
}

TEST(GeneratedCode, EveryExampleGrammarCompiles) {
  std::string examples = std::string(TAVO_SOURCE_DIR) + "/examples";
  int grammars = 0;
  for (auto& e : std::filesystem::recursive_directory_iterator(examples)) {
    if (e.path().extension() != ".GR") continue;
    ++grammars;
    SCOPED_TRACE(e.path().string());
    TempDir d;
    write_file(d / "G.GR", with_c_files(read_file(e.path().string())));
    RunResult r = run_tavo(d.path(), {"G.GR"});
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    std::string name;
    for (const std::string& f : test_files::dir_names(d.path())) {
      if (f.size() > 3 && f.ends_with(".CC")) name = f.substr(0, f.size() - 3);
    }
    ASSERT_NE(name, "") << r.out;
    write_file(d / "n.cc", "#include \"lrx.inc\"\n#include \"" + name + ".N\"\n");
    EXPECT_EQ(test_files::run_cxx(
                  d.path(),
                  {"-fsyntax-only", "-DLRX_STRUCT=\"" + name + ".STR\"", "-x", "c++", name + ".CC"},
                  "code.out"),
              0)
        << read_file(d / "code.out");
    EXPECT_EQ(test_files::run_cxx(d.path(), {"-fsyntax-only", "n.cc"}, "n.out"), 0)
        << read_file(d / "n.out");
    if (name == "JSON") {
      // Its non terminal NULL is the field NULL_; the macro keeps the grammar's prefix.
      std::string st = read_file(d / "JSON.STR");
      EXPECT_NE(st.find("  LR_PT *NULL_;\n"), std::string::npos);
      EXPECT_NE(st.find(" JSON_NULL(_T)"), std::string::npos);
      EXPECT_NE(read_file(d / "JSON.LR").find("NULL"), std::string::npos);
    }
  }
  EXPECT_GE(grammars, 4);
}

}  // namespace
}  // namespace tavo_e2e
