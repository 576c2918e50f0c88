// What every fuzz target shares: a private working folder on a memory file system that every
// output file is kept inside, and the memory budget that tells a runaway input from a fault.
//
// note [fuzz confinement]
// The inputs name output files (SAVE, PRINT, STRUCT, CODE, PATH of a grammar; the grammar name
// of a table, which names its reports), and the fuzzer may well run as root. Every output file
// of the library is opened through u_out_open; the targets are linked with that symbol wrapped
// (fuzz/CMakeLists.txt), and the wrapper refuses every target outside the working folder as a
// file that cannot be created, which the library handles like any other. The working folder is
// emptied now and then, so a campaign does not fill it with the names the inputs made up.
//
// note [fuzz budget]
// A grammar can ask for work without bound (k optional components of one rule make 2^k - 1
// rules); the memory budget of support/m.h ends such a compile with "Fatal error: out of memory"
// and exit code 20, which is the program's right answer, not a fault. The targets therefore run
// under a budget well below the fuzzer's own memory limit, and when the process ends through
// that path while budgeted work runs and at least a quarter of the budget is in use, the input is
// saved as runaway-PID-N in the folder the target was started in and the target ends with code 0
// (scripts/fuzz.sh starts it again). Every other way out stays a finding: a crash, a sanitizer
// report, a timeout, the fuzzer's memory limit, and an exit with little memory in use (an
// impossible request, a fault of the size arithmetic).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavo {
struct LR2;
}  // namespace tavo

namespace tavo_fuzz {

// Bytes of area memory the targets may use (m_set_limit).
inline constexpr size_t kBudget = size_t{128} << 20;

// Sets the budget, makes the working folder and enters it; the fuzzer's arguments that name
// files or folders relative to the folder the target was started in are made absolute first.
// Called once from LLVMFuzzerInitialize, before the fuzzer reads them.
void setup(int* argc, char*** argv);

// The working folder (absolute, without a trailing "/").
const char* work_dir();

// Marks the start and the end of the budgeted work on one input (note [fuzz budget]); also
// empties the working folder every few thousand inputs.
void begin(const uint8_t* data, size_t size);
void end();

// The tables of fuzz/tables.txt, compiled in the working folder at the first call, in the order
// of its lines (the first byte of an input of the parse and step targets picks one, and
// scripts/fuzz.sh seeds each with its own texts). A grammar that is missing or does not compile
// ends the process with a message, as the other tables would then answer to its seeds. Freed at
// exit.
const std::vector<tavo::LR2*>& listed_tables();

}  // namespace tavo_fuzz
