// The command line of the real binary: extensions, messages, exit codes and the files a run
// leaves behind, with standard input that is not a terminal.
#include <gtest/gtest.h>

#include "e2e/e2e_util.h"

namespace tavo_e2e {
namespace {

// Compared by value with a row's file content, so no row can make a file holding exactly this
// text.
const std::string kDir = "<dir>";  // file content that makes a directory instead

// Parses under the sums grammar: two sums, with a comment between them and white space before the
// second ";". Rows that get as far as parsing it expect a .PRS file.
const std::string kNums = "12+3;\n/* a comment */ 4 ;\n";
// No number follows the "+", so the parse fails; the row using it expects a .ERR file and still
// exit code 0.
const std::string kBadNums = "12+;";
// Longer than the 4095 characters a file name may have. The messages count the extension too: 5003
// with ".GR", 5004 with ".TXT", 5000 bare.
const std::string kLong(5000, 'a');

// One run of the program and all it should leave behind. The rows of kCases fill the fields by
// position, so a new or moved field means changing every row.
struct Case {
  // Set with __LINE__, so that a failure names its row in the table.
  int line;
  std::vector<std::pair<std::string, std::string>> files;  // made before the run
  std::vector<std::string> args;                           // "$D" is the directory
  // "$D" stays unexpanded here, unlike in args: the output is normalized to this form before the
  // comparison.
  std::string expected;                                    // normalized output, see match_lines
  // In the rows, 16 goes with a wrong extension, 12 with a fatal error and 14 with a text left
  // unparsed because its grammar has errors. The same bad grammar without a text gives 0.
  int code;
  // Names relative to the directory, such as "t/B.ERR"; an empty list asserts that the run adds
  // nothing.
  std::vector<std::string> made;  // every file the run adds
};

// clang-format off
const Case kCases[] = {
    {__LINE__, {}, {}, "Usage: TAVO <grammar|compiled_grammar> [text]\n", 0, {}},
    {__LINE__, {}, {"GRAMMAR"}, "GRAMMAR should be .GR or .LRS file\n", 16, {}},
    {__LINE__, {}, {"A.TXT", "B.TXT"}, "A.TXT should be .GR or .LRS file\n", 16, {}},
    {__LINE__, {}, {"dir.v2/GRAMMAR"}, "dir.v2/GRAMMAR should be .GR or .LRS file\n", 16, {}},
    {__LINE__, {}, {".GR"}, ".GR should be .GR or .LRS file\n", 16, {}},
    {__LINE__, {}, {""}, " should be .GR or .LRS file\n", 16, {}},
    {__LINE__, {}, {"T.LRS"}, "Nothing to do\n", 0, {}},
    {__LINE__, {}, {"t.lrs"}, "Nothing to do\n", 0, {}},
    {__LINE__, {}, {"MISSING.GR"}, "@ 0201 Started\nFatal error: file not found\n", 12, {}},
    {__LINE__, {{"T.TXT", kNums}}, {"MISSING.GR", "T.TXT"},
     "@ 0201 Started\nFatal error: file not found\n", 12, {}},
    {__LINE__, {{"D.GR", kDir}}, {"D.GR"}, "@ 0201 Started\nFatal error: file not found\n", 12, {}},
    {__LINE__, {{"T.TXT", kNums}}, {"MISSING.LRS", "T.TXT"}, "Fatal error: file not found\n", 12,
     {}},
    {__LINE__, {{"T.LRS", "x"}}, {"T.LRS", "MISSING.TXT"}, "Fatal error: file not found\n", 12, {}},
    {__LINE__, {}, {kLong + ".GR"}, "Fatal error: file name too long (5003 characters, at most 4095)*\n",
     12, {}},
    {__LINE__, {{"T.TXT", kNums}}, {"SUMS.GR", kLong + ".TXT"},
     "Fatal error: file name too long (5004 characters, at most 4095)*\n", 12, {}},
    {__LINE__, {}, {"T.LRS", kLong}, "Fatal error: file name too long (5000 characters, at most 4095)*\n",
     12, {}},
    {__LINE__, {{"R.LRS", "not a table at all, just text"}, {"T.TXT", kNums}}, {"R.LRS", "T.TXT"},
     "Fatal error: R.LRS is not a valid compiled grammar: *\n", 12, {}},

    // Compiles: the name in the messages is the command line's name cut before its extension.
    {__LINE__, {{"x.gr", sums_grammar()}}, {"x.gr"},
     "@ *\n@ 0211 Finished\nx loaded to $D/SUMS.LRS, printed to $D/SUMS.LR\n", 0,
     {"SUMS.LRS", "SUMS.LR"}},
    {__LINE__, {{"X.Gr", sums_grammar()}}, {"X.Gr"},
     "@ *\n@ 0211 Finished\nX loaded to $D/SUMS.LRS, printed to $D/SUMS.LR\n", 0,
     {"SUMS.LRS", "SUMS.LR"}},
    {__LINE__, {{"A.B.GR", sums_grammar("", "(")}}, {"A.B.GR"},
     "@ *\n@ 0211 Finished\nA loaded to $D/A.LRS, printed to NUL\n", 0, {"A.LRS"}},
    {__LINE__, {{"G/CALC.V1.GR", sums_grammar("", "(")}}, {"$D/G/CALC.V1.GR"},
     "@ *\n@ 0211 Finished\n$D/G/CALC loaded to $D/CALC.LRS, printed to NUL\n", 0, {"CALC.LRS"}},
    {__LINE__, {{"SQL.GR", sums_grammar(" STRUCT\n", "(")}}, {"SQL.GR"},
     "@ *\n@ 0211 Finished\nSQL loaded to $D/SQL.LRS, printed to NUL,\n"
     "       structs in $D/SQL.STR and $D/SQL.N\n",
     0, {"SQL.LRS", "SQL.STR", "SQL.N"}},
    {__LINE__, {{"g/SQL.GR", sums_grammar(" STRUCT\n PRINT\n", "(")}}, {"g/SQL.GR"},
     "@ *\n@ 0211 Finished\ng/SQL loaded to $D/SQL.LRS, printed to $D/SQL.LR,\n"
     "         structs in $D/SQL.STR and $D/SQL.N\n",
     0, {"SQL.LRS", "SQL.LR", "SQL.STR", "SQL.N"}},
    {__LINE__, {{"BAD.GR", broken_grammar()}}, {"BAD.GR"},
     "@ *\n@ 0211 Finished\nBAD errors in $D/BAD.LR\n", 0, {"BAD.LR"}},
    {__LINE__, {{"BAD.GR", broken_grammar()}, {"T.TXT", kNums}}, {"BAD.GR", "T.TXT"},
     "@ *\n@ 0211 Finished\nBAD errors in $D/BAD.LR\nT.TXT parsing aborted\n", 14, {"BAD.LR"}},

    {__LINE__, {{"S.GR", sums_grammar(" SAVE ('no/such/dir/S.LRS')\n PRINT\n")}, {"T.TXT", kNums}},
     {"S.GR", "T.TXT"},
     "@ *\n@ 0211 Finished\nS errors in $D/SUMS.LR\nFatal error: no/such/dir/S.LRS cannot be written\n"
     "T.TXT parsing aborted\n",
     12, {"SUMS.LR"}},

    {__LINE__, {{"BIN.GR", std::string("\x01\xff(LR (RULES (A (\0 B))", 22)}, {"T.TXT", kNums}},
     {"BIN.GR", "T.TXT"},
     "@ 0201 Started\nFatal error: BIN.GR holds a NUL byte in line 1; a grammar is text\n", 12,
     {}},
    // A NUL after a complete grammar: the rest of the file is not silently ignored.
    {__LINE__, {{"S.GR", sums_grammar() + std::string("\n\0 more", 6)}, {"T.TXT", kNums}},
     {"S.GR", "T.TXT"},
     "@ 0201 Started\nFatal error: S.GR holds a NUL byte in line 19; a grammar is text\n", 12,
     {}},

    // Compile and parse.
    {__LINE__, {{"SUMS.GR", sums_grammar()}, {"NUMS.TXT", kNums}}, {"SUMS.GR", "NUMS.TXT"},
     "@ *\n@ 0211 Finished\nSUMS loaded to $D/SUMS.LRS, printed to $D/SUMS.LR\n"
     "NUMS.TXT printed to $D/NUMS.PRS\n",
     0, {"SUMS.LRS", "SUMS.LR", "NUMS.PRS"}},
    {__LINE__, {{"SUMS.GR", sums_grammar()}, {"t/B.X.TXT", kBadNums}}, {"SUMS.GR", "t/B.X.TXT"},
     "@ *\n@ 0211 Finished\nSUMS loaded to $D/SUMS.LRS, printed to $D/SUMS.LR\n"
     "t/B.X.TXT errors in t/B.ERR\n",
     0, {"SUMS.LRS", "SUMS.LR", "t/B.ERR"}},
    {__LINE__, {{"SUMS.GR", sums_grammar()}}, {"SUMS.GR", "MISSING.TXT"},
     "@ *\n@ 0211 Finished\nSUMS loaded to $D/SUMS.LRS, printed to $D/SUMS.LR\n"
     "Fatal error: file not found\n",
     12, {"SUMS.LRS", "SUMS.LR"}},
    {__LINE__, {{"SUMS.GR", sums_grammar()}, {"NUMS.TXT", kNums}, {"NUMS.PRS", kDir}},
     {"SUMS.GR", "NUMS.TXT"},
     "@ *\n@ 0211 Finished\nSUMS loaded to $D/SUMS.LRS, printed to $D/SUMS.LR\n"
     "Fatal error: $D/NUMS.PRS cannot be written\n",
     12, {"SUMS.LRS", "SUMS.LR"}},
};
// clang-format on

std::string with_dir(std::string s, const std::string& dir) {
  // The search starts again from the front after each replacement, so `dir` must not contain "$D"
  // itself or the loop would not end. With dir "/tmp/x", "$D/G/CALC.V1.GR" becomes
  // "/tmp/x/G/CALC.V1.GR".
  for (size_t at; (at = s.find("$D")) != std::string::npos;) s.replace(at, 2, dir);
  return s;
}

// Each row runs in a directory of its own, so files left by one cannot count for another. The
// checks on a run are EXPECTs: a row that fails still reports its other differences, and the later
// rows still run.
TEST(CommandLine, Cases) {
  for (const Case& c : kCases) {
    SCOPED_TRACE("case at line " + std::to_string(c.line));
    TempDir d;
    // Ends the whole test, not just this row.
    ASSERT_FALSE(d.path().empty());
    for (auto& [name, text] : c.files) {
      if (text == kDir) {
        // A directory under a file's name makes opening it as a file fail: D.GR as input, NUMS.PRS
        // as output.
        std::filesystem::create_directories(d / name);
      } else {
        write_file(d / name, text);
      }
    }
    // Taken after the inputs are made and before the run, so that only the run's own changes show
    // up as differences.
    std::set<std::string> before = files_in(d.path());
    std::vector<std::string> args;
    for (auto& a : c.args) args.push_back(with_dir(a, d.path()));
    RunResult r = run_tavo(d.path(), args);
    EXPECT_EQ(r.code, c.code);
    // match_lines gives an empty string on a match, otherwise something to print. The raw output
    // added to a failure is cut at 400 characters to keep the report short.
    EXPECT_EQ(match_lines(c.expected, normalize(r.out, d.path())), "") << r.out.substr(0, 400);
    // Fatal errors too are expected on standard output, so standard error stays empty in every
    // row.
    EXPECT_EQ(r.err, "");
    std::set<std::string> after = files_in(d.path());
    std::set<std::string> expected_files = before;
    expected_files.insert(c.made.begin(), c.made.end());
    // Comparing whole sets catches a missing file, an unlisted one and an input that vanished. For
    // BAD.GR alone, before is {BAD.GR} and made is {BAD.LR}, so exactly these two must remain.
    // Only names are compared, not contents.
    EXPECT_EQ(after, expected_files);
  }
}

}  // namespace
}  // namespace tavo_e2e
