// What the driver says to a grammar's author, and where it puts the run's files:
// `--check GRAMMAR.GR` (a compile in memory, its messages on standard error in the grammar's own
// words), `-o DIR` (every file of the run in one directory, reports that would share a name kept
// apart) and `--binary` (texts read as the bytes they are).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "driver/tavo.h"

namespace tavo {

struct LR;

// `--check GRAMMAR.GR [TEXT]...`: compiles the grammar file `fname` in memory and writes no file.
// Each message goes to standard error as "FILE:LINE: error: NNNN TEXT" (severe) or
// "FILE:LINE: warning: NNNN TEXT" (informational), "FILE: error: ..." without a line; lines
// that would print the same are printed once. Then each text is checked as `--check` checks it
// with a table. Result: 0 when no message is severe and every text is accepted, 1 when a message
// is severe or a text is rejected, 12 when the grammar or a text cannot be read (said).
int tavo_grammar_check(const char* fname, const std::vector<const char*>& texts,
                       const TAVO_OPTIONS& o, FILE* tree);

// The messages of a compile as `tavo_grammar_check` prints them, each line with its "\n",
// `file` the grammar file name it begins with.
std::vector<std::string> tavo_talk_messages(LR* lr, const char* file);

// The compile of the compile thread under `-o DIR`: as lr_open, but the table, the listing and
// the C files go into `dir` under the names the compile would give them in its own directory.
void tavo_out_compile(const char* name, char* grammar, LR** lr, const char* dir);

// Under `-o DIR`: the report names of the texts of `jobs` (DIR/BASE.PRS and DIR/BASE.ERR, BASE
// as the parse names it). A text whose reports would have the name of an earlier text's gets
// BASE-2, BASE-3, ... instead, and a line on standard error says so. Nothing under --check or
// --tree, which write no report.
void tavo_out_reports(std::vector<TAVO_JOB>& jobs, const char* dir);

// Points the parse record's report names at the job's names, when `-o DIR` gave it some.
void tavo_out_names(TAVO_JOB* j, LR_P* p);

// `-o DIR`: makes the directory (and the directories above it) when it is missing and returns
// its absolute name (kept to the end of the process). Null, said on standard output as a Fatal
// error line, when it is no directory that can be written or cannot be made.
[[nodiscard]] const char* tavo_out_dir_ready(const char* dir);

// `--binary`: the whole file `name` as a data string (a block that u_free_ds returns), every byte
// as it is, carriage returns kept; `*n` the length. Null when it cannot be read.
char* tavo_load_bytes(const char* name, size_t* n);

}  // namespace tavo
