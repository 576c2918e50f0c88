// The generated C interface: the structure, number and code files of the SUMS grammar checked
// line by line against golden files, the numbering and naming rules, the append to an existing
// structure file, and the generated files compiled with g++ against "lrx.inc".
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "lr/lr.h"
#include "lr/open_util.h"
#include "runtime/lr_cgen.h"

namespace {

using tavo_test::compile;
using tavo_test::golden;
using tavo_test::read_file;
using tavo_test::ScratchDir;

const char kSums[] =
    "LR\n"
    "(NAME (SUMS)\n"
    " TITLE ('Sums of decimal numbers')\n"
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
    " STRING   (NUMBER)\n"
    " DESCRIBE (NUMBER ('a decimal number'))\n"
    " STRUCT\n"
    " CODE\n"
    ")\n";

std::vector<std::string> lines_of(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Compares line by line, so that a difference names its line.
void expect_same_lines(const std::string& actual, const std::string& expected) {
  std::vector<std::string> a = lines_of(actual);
  std::vector<std::string> e = lines_of(expected);
  for (size_t i = 0; i < a.size() && i < e.size(); ++i) {
    EXPECT_EQ(a[i], e[i]) << "line " << i + 1;
  }
  EXPECT_EQ(a.size(), e.size());
  EXPECT_EQ(actual, expected);
}

TEST(Cgen, SumsGeneratedFiles) {
  ScratchDir dir;
  auto lr = compile("X", kSums);
  ASSERT_NE(lr, nullptr);
  ASSERT_EQ(lr->errors.severe, 0);
  for (const char* f : {"SUMS.STR", "SUMS.N", "SUMS.CC"}) {
    SCOPED_TRACE(f);
    expect_same_lines(read_file(dir.file(f)), read_file(golden(std::string("sums/") + f)));
  }
}

// "#define", a blank, the name right-aligned in 32 positions, then `rest`.
std::string define_line(const std::string& name, const std::string& rest) {
  std::string pad = name.size() < 32 ? std::string(32 - name.size(), ' ') : "";
  return "#define " + pad + name + rest;
}

std::string count_line(const std::string& name, long n) {
  return define_line(name, "_n                      " + std::to_string(n) + "  \n");
}

TEST(Cgen, IgnoredNonTerminalsAreCountedButGetNoMacro) {
  ScratchDir dir;
  auto lr = compile("G", "LR (TITLE ('t') RULES (A (C b) C ('c') b ('b')) IGNORE (C) STRUCT CODE)");
  ASSERT_NE(lr, nullptr);
  ASSERT_EQ(lr->errors.severe, 0);
  std::string st = read_file(dir.file("G.STR"));
  EXPECT_NE(st.find("  LR_PT *key[3];\n"), std::string::npos);
  EXPECT_NE(st.find(define_line(" G_A", "(_T) ((_T).l = (_T).key[0])\n") + count_line(" G_A", 0) +
                    define_line(" G_b", "(_T) ((_T).l = (_T).key[2])\n") + count_line(" G_b", 2) +
                    count_line("G", 4) + "\n#endif\n"),
            std::string::npos)
      << st;
  EXPECT_EQ(st.find("G_C"), std::string::npos);
  // The structure of A holds b only (C is ignored), under the field name B.
  EXPECT_NE(st.find("typedef struct G_NT_A {\n  LR_PT *B;\n } G_NT_A;\n"), std::string::npos);
  std::string n = read_file(dir.file("G.N"));
  EXPECT_NE(n.find("  LR_PT *key[3];\n"), std::string::npos);
  EXPECT_NE(n.find("\n" + count_line("G", 3) + "\n#endif\n"), std::string::npos) << n;
  std::string cc = read_file(dir.file("G.CC"));
  EXPECT_NE(cc.find("  S->B                =   G_b(NPS);\n  return S;\n"), std::string::npos) << cc;
}

TEST(Cgen, MembersOnceInFirstUseOrderAndLongNames) {
  ScratchDir dir;
  const std::string longname(40, 'q');
  auto lr = compile("G", "LR (TITLE ('t') RULES (top (expr " + longname + ") (" + longname +
                             " expr) expr ('e') " + longname + " ('l')) STRUCT CODE)");
  ASSERT_NE(lr, nullptr);
  ASSERT_EQ(lr->errors.severe, 0);
  std::string st = read_file(dir.file("G.STR"));
  EXPECT_NE(st.find("typedef struct G_NT_top {\n  LR_PT *Expr;\n  LR_PT *Q" + longname.substr(1) +
                    ";\n } G_NT_top;\n"),
            std::string::npos)
      << st;
  // A name of 32 characters or more gets no blanks before it.
  EXPECT_NE(st.find("#define  G_" + longname + "(_T) ((_T).l = (_T).key[1])\n"), std::string::npos);
  EXPECT_NE(st.find("#define  G_" + longname + "_n                      1  \n"), std::string::npos);
  std::string cc = read_file(dir.file("G.CC"));
  EXPECT_NE(cc.find("  S->Expr             =   G_expr(NPS);\n  S->Q" + longname.substr(1) +
                    " =   G_" + longname + "(NPS);\n  return S;\n"),
            std::string::npos)
      << cc;
}

TEST(Cgen, CodeAloneAppendsToTheStructureFile) {
  for (bool existing : {true, false}) {
    SCOPED_TRACE(existing);
    ScratchDir dir;
    if (existing) tavo_test::write_file(dir.file("G.STR"), "/* kept */\n");
    auto lr = compile("G", "LR (TITLE ('t') RULES (S (A) A ('a')) CODE)");
    ASSERT_NE(lr, nullptr);
    ASSERT_EQ(lr->errors.severe, 0);
    std::string st = read_file(dir.file("G.STR"));
    EXPECT_EQ(st.rfind(std::string(existing ? "/* kept */\n" : "") + "#ifndef G_STRUCT\n", 0), 0u)
        << st;
    EXPECT_FALSE(tavo_test::file_exists(dir.file("G.N")));
    EXPECT_EQ(read_file(dir.file("G.CC")).rfind("#include \"lrx.inc\"\n", 0), 0u);
  }
}

TEST(Cgen, CommentBoxAndStructName) {
  char buf[256];
  FILE* f = fmemopen(buf, sizeof buf, "w");
  ASSERT_NE(f, nullptr);
  tavo::lr_comment(f, "Load ", "two", " parts", nullptr);
  std::fclose(f);
  std::string bar(80, '_');
  EXPECT_EQ(std::string(buf), "/*\n" + bar + "\nLoad two parts\n" + bar + "\n*/\n");

  tavo::LR_NT nt{};
  nt.name = "expr";
  int32_t i = 0;
  char name[8];
  EXPECT_STREQ(tavo::lr_struct_name(&nt, name, sizeof name, &i), "Expr");
  nt.ignore = 1;
  EXPECT_STREQ(tavo::lr_struct_name(&nt, name, sizeof name, &i), "Ignore_");  // cut, terminated
  EXPECT_EQ(i, 1);
  EXPECT_STREQ(tavo::lr_struct_name(&nt, buf, sizeof buf, &i), "Ignore_2");
}

// The generated files of SUMS compile with g++ against the project's "lrx.inc".
TEST(Cgen, GeneratedCodeCompiles) {
  if (!tavo_test::file_exists(std::string(TAVO_SOURCE_DIR) + "/runtime/lr_parse.h")) {
    GTEST_SKIP() << "the parse runtime's header is not there yet";
  }
  ScratchDir dir;
  auto lr = compile("X", kSums);
  ASSERT_NE(lr, nullptr);
  ASSERT_EQ(lr->errors.severe, 0);
  tavo_test::write_file(dir.file("use.cc"),
                        "#include \"lrx.inc\"\n"
                        "#include \"SUMS.STR\"\n"
                        "#include \"SUMS.CC\"\n"
                        "static_assert(SUMS_SUM_n == 5 && SUMS_n == 8);\n"
                        "int main() { SUMS_cmd c{}; (void)c; SUMS_NT_SUM s{}; "
                        "return s.NUMBER == nullptr ? 0 : 1; }\n");
  std::string src = TAVO_SOURCE_DIR;
  std::string cmd = "g++ -std=c++20 -Wall -Wextra -Werror -fsyntax-only -I'" + src + "' -I'" + src +
                    "/runtime' -I'" + dir.path() + "' '" + dir.file("use.cc") + "' 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  // The same code file compiled on its own, with the structure file named by LRX_STRUCT.
  cmd = "g++ -std=c++20 -Wall -Wextra -Werror -fsyntax-only -I'" + src + "' -I'" + src +
        "/runtime' -I'" + dir.path() + "' -DLRX_STRUCT='\"SUMS.STR\"' -x c++ '" +
        dir.file("SUMS.CC") + "' 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

}  // namespace
