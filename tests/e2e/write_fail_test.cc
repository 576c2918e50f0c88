// Writes that fail, through the real binary: a file-size limit (RLIMIT_FSIZE, with SIGXFSZ
// ignored by the caller or left as it is), a full small file system (a tmpfs, where this process
// may mount one), a folder that may not be written, standard output that is a closed pipe or a
// full device, and targets that are no regular file. Every output that cannot be written (table,
// listing, C file, parse report, standard output) gives its "Fatal error" line and exit code 12;
// a table that cannot be written is also message 0008 in the listing. In every case an existing
// file of the same name keeps its bytes, and no temporary file is left behind.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <functional>
#include <map>

#include "e2e/e2e_util.h"

namespace tavo_e2e {
namespace {

// The file names and bytes in `dir`.
std::map<std::string, std::string> contents(const std::string& dir) {
  std::map<std::string, std::string> m;
  for (const std::string& name : files_in(dir)) m[name] = read_file(dir + "/" + name);
  return m;
}

// Hidden temporary files of the output module.
std::vector<std::string> temporaries(const std::string& dir) {
  std::vector<std::string> t;
  for (const std::string& name : files_in(dir)) {
    if (name.find(".tavo-") != std::string::npos) t.push_back(name);
  }
  return t;
}

Limits file_size(int64_t bytes) {
  Limits l;
  l.file_bytes = bytes;
  return l;
}

// The sums grammar with a description far longer than the rest: it is part of the table, not of
// the listing, so the table is the one file that does not fit a limit of 12,000 bytes.
std::string long_description_grammar() {
  return sums_grammar(" DESCRIBE (NUMBER ('" + std::string(20000, 'd') + "'))\n");
}

TEST(WriteFail, TableBeyondTheFileSizeLimitIs0008AFatalErrorAndKeepsTheOldTable) {
  TempDir d;
  write_file(d / "SUMS.GR", sums_grammar());
  ASSERT_EQ(run_tavo(d.path(), {"SUMS.GR"}).code, 0);
  const std::string old_table = read_file(d / "SUMS.LRS");
  ASSERT_FALSE(old_table.empty());
  write_file(d / "SUMS.GR", long_description_grammar());
  write_file(d / "NUMS.TXT", "1+2;\n");
  for (bool text : {false, true}) {
    SCOPED_TRACE(text);
    std::vector<std::string> args = {"SUMS.GR"};
    if (text) args.push_back("NUMS.TXT");
    RunResult r = run_tavo(d.path(), args, "/dev/null", file_size(12000));
    std::string out = normalize(r.out, d.path());
    EXPECT_EQ(r.code, 12) << out;
    EXPECT_NE(out.find("SUMS errors in $D/SUMS.LR\nFatal error: $D/SUMS.LRS cannot be written\n"),
              std::string::npos)
        << out;
    if (text) {
      EXPECT_NE(out.find("NUMS.TXT parsing aborted\n"), std::string::npos) << out;
    }
    EXPECT_NE(read_file(d / "SUMS.LR")
                  .find("Global   : 0008 Unable to save as file '" + d.path() +
                        "/SUMS.LRS' could not be opened for binary output\n"),
              std::string::npos);
    EXPECT_EQ(read_file(d / "SUMS.LRS"), old_table);
    EXPECT_EQ(temporaries(d.path()), std::vector<std::string>{});
    EXPECT_EQ(files_in(d.path()),
              (std::set<std::string>{"NUMS.TXT", "SUMS.GR", "SUMS.LR", "SUMS.LRS"}));
  }
}

// The listing and the C files are larger than the limit, the table is not: the table is saved,
// each file that does not fit gets its "Fatal error" line (exit code 12), and each of the other
// files is either complete or the old file of its name, never cut short.
TEST(WriteFail, ListingAndCFilesBeyondTheLimitLeaveTheOldFiles) {
  const std::string g = sums_grammar(" PRINT\n STRUCT\n CODE\n");
  TempDir ref;
  write_file(ref / "SUMS.GR", g);
  ASSERT_EQ(run_tavo(ref.path(), {"SUMS.GR"}).code, 0);
  std::map<std::string, std::string> full = contents(ref.path());
  const int64_t limit = static_cast<int64_t>(full["SUMS.LRS"].size()) + 16;
  int64_t larger = 0;
  for (const char* f : {"SUMS.LR", "SUMS.STR", "SUMS.CC"}) {
    if (static_cast<int64_t>(full[f].size()) > limit) ++larger;
  }
  ASSERT_GE(larger, 2) << "the grammar no longer makes these files larger than its table";

  TempDir d;
  write_file(d / "SUMS.GR", g);
  for (const char* f : {"SUMS.LR", "SUMS.STR", "SUMS.N", "SUMS.CC"}) {
    write_file(d / f, std::string("old ") + f + "\n");
  }
  RunResult r = run_tavo(d.path(), {"SUMS.GR"}, "/dev/null", file_size(limit));
  std::string out = normalize(r.out, d.path());
  EXPECT_EQ(r.code, 12) << out;
  EXPECT_NE(out.find("SUMS loaded to $D/SUMS.LRS, printed to $D/SUMS.LR,\n"), std::string::npos)
      << out;
  EXPECT_EQ(out.find("$D/SUMS.LRS cannot be written"), std::string::npos) << out;
  EXPECT_EQ(read_file(d / "SUMS.LRS"), full["SUMS.LRS"]);
  for (const char* f : {"SUMS.LR", "SUMS.STR", "SUMS.N", "SUMS.CC"}) {
    std::string now = read_file(d / f);
    bool complete = now == full[f];
    if (std::string(f) == "SUMS.STR") {
      // Its first step (without the code file's declarations) may have fitted.
      complete = complete || (now.size() < full[f].size() && full[f].rfind(now, 0) == 0 &&
                              now.find("#ifndef SUMS_STRUCT") == std::string::npos &&
                              now.size() > 0 && read_file(d / "SUMS.CC") == "old SUMS.CC\n");
    }
    EXPECT_TRUE(complete || now == std::string("old ") + f + "\n") << f << ":\n" << now;
    bool said = out.find(std::string("Fatal error: $D/") + f + " cannot be written\n") != std::string::npos;
    EXPECT_EQ(said, now != full[f]) << f << "\n" << out;
    if (static_cast<int64_t>(full[f].size()) > limit) {
      EXPECT_NE(now, full[f]) << f << " cannot have fitted";
    }
  }
  EXPECT_EQ(read_file(d / "SUMS.LR"), "old SUMS.LR\n");
  EXPECT_EQ(temporaries(d.path()), std::vector<std::string>{});
}

// A parse report (tree or error report) larger than the limit: its "Fatal error" line, exit
// code 12, and the old report of that name unchanged.
TEST(WriteFail, ParseReportBeyondTheLimitIsAFatalError) {
  TempDir d;
  write_file(d / "SUMS.GR", sums_grammar());
  ASSERT_EQ(run_tavo(d.path(), {"SUMS.GR"}).code, 0);
  std::string many;
  for (int i = 0; i < 1000; ++i) many += std::to_string(i) + "+1;";
  struct Row {
    int line;
    std::string text;
    const char* report;
  } rows[] = {
      {__LINE__, many + "\n", "NUMS.PRS"},
      {__LINE__, many + "x\n", "NUMS.ERR"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    write_file(d / "NUMS.TXT", row.text);
    write_file(d / row.report, "old report\n");
    RunResult r = run_tavo(d.path(), {"SUMS.LRS", "NUMS.TXT"}, "/dev/null", file_size(4000));
    EXPECT_EQ(r.code, 12);
    EXPECT_EQ(normalize(r.out, d.path()),
              std::string("Fatal error: $D/") + row.report + " cannot be written\n");
    EXPECT_EQ(read_file(d / row.report), "old report\n");
    EXPECT_EQ(temporaries(d.path()), std::vector<std::string>{});
  }
}

// A tmpfs of 256 KiB in a mount namespace of this test process (tavo inherits it), filled up
// after the files of a good compile and parse were written into it. Skipped where mounting is
// not allowed.
class FullDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tavo-test", dir_.path().c_str(), "tmpfs", 0, "size=256k,mode=0700") != 0) {
      GTEST_SKIP() << "cannot mount a small file system here";
    }
    mounted_ = true;
  }
  void TearDown() override {
    if (mounted_) ::umount2(dir_.path().c_str(), MNT_DETACH);
  }
  // Writes filler files until nothing more fits.
  void fill() {
    std::string block(4096, 'f');
    for (int i = 0;; ++i) {
      int fd = ::open((dir_ / ("filler" + std::to_string(i))).c_str(), O_WRONLY | O_CREAT, 0644);
      if (fd < 0) return;
      ssize_t w = 0;
      while ((w = ::write(fd, block.data(), block.size())) == static_cast<ssize_t>(block.size())) {
      }
      ::close(fd);
      if (w <= 0 && i > 0) return;
    }
  }

  TempDir dir_;
  bool mounted_ = false;
};

TEST_F(FullDisk, CompileAndParseLeaveTheOldFilesAndNoTemporaries) {
  const std::string& d = dir_.path();
  write_file(dir_ / "SUMS.GR", sums_grammar());
  write_file(dir_ / "NUMS.TXT", "1+2;\n");
  ASSERT_EQ(run_tavo(d, {"SUMS.GR", "NUMS.TXT"}).code, 0);
  std::map<std::string, std::string> before = contents(d);
  ASSERT_EQ(before.count("NUMS.PRS"), 1u);
  write_file(dir_ / "SUMS.GR", long_description_grammar());
  before["SUMS.GR"] = read_file(dir_ / "SUMS.GR");
  fill();
  std::map<std::string, std::string> full = contents(d);

  RunResult c = run_tavo(d, {"SUMS.GR", "NUMS.TXT"});
  std::string out = normalize(c.out, d);
  EXPECT_EQ(c.code, 12) << out;
  EXPECT_NE(out.find("Finished\nFatal error: $D/SUMS.LRS cannot be written\n"
                     "Fatal error: $D/SUMS.LR cannot be written\nNUMS.TXT parsing aborted\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(contents(d), full);  // the old table, listing and report, and nothing else

  RunResult p = run_tavo(d, {"SUMS.LRS", "NUMS.TXT"});
  EXPECT_EQ(p.code, 12);
  EXPECT_EQ(normalize(p.out, d), "Fatal error: $D/NUMS.PRS cannot be written\n");
  EXPECT_EQ(contents(d), full);
  for (const auto& [name, bytes] : before) EXPECT_EQ(full[name], bytes) << name;
}

// Runs tavo in `dir` with standard input from /dev/null, standard output and error into files of
// a side directory, after `prepare` has run in the child (limits, signals, descriptors: unlike
// run_tavo, nothing is ignored for the program).
RunResult run_prepared(const std::string& dir, const std::vector<std::string>& args,
                       const std::function<void()>& prepare) {
  TempDir side;
  std::string out = side / "out", err = side / "err";
  std::vector<char*> argv = argv_of(args);
  RunResult r;
  pid_t pid = ::fork();
  if (pid == 0) {
    int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int in = ::open("/dev/null", O_RDONLY);
    if (o < 0 || e < 0 || in < 0 || ::chdir(dir.c_str()) != 0) ::_exit(127);
    ::dup2(in, 0);
    ::dup2(o, 1);
    ::dup2(e, 2);
    prepare();
    ::alarm(kRunLimitSeconds);  // a safety net against a hang
    ::execv(TAVO_BIN, argv.data());
    ::_exit(127);
  }
  int status = 0;
  if (pid > 0 && ::waitpid(pid, &status, 0) == pid) r.code = exit_code(status);
  r.out = read_file(out);
  r.err = read_file(err);
  return r;
}

void limit(int resource, rlim_t bytes) {
  rlimit l{bytes, bytes};
  ::setrlimit(resource, &l);
}

// A file-size limit whose signal nobody ignores: the program says which file did not fit and
// ends with 12, instead of being killed by SIGXFSZ without a word.
TEST(WriteFail, TheFileSizeSignalDoesNotEndTheProgram) {
  TempDir d;
  write_file(d / "SUMS.GR", sums_grammar());
  ASSERT_EQ(run_tavo(d.path(), {"SUMS.GR"}).code, 0);
  const std::string table = read_file(d / "SUMS.LRS"), listing = read_file(d / "SUMS.LR");
  std::string many;
  for (int i = 0; i < 1000; ++i) many += std::to_string(i) + "+1;";
  write_file(d / "NUMS.TXT", many + "\n");
  struct Row {
    int line;
    std::vector<std::string> args;
    std::string said;
  } rows[] = {
      {__LINE__, {"SUMS.GR"},
       "Fatal error: $D/SUMS.LRS cannot be written\nFatal error: $D/SUMS.LR cannot be written\n"},
      {__LINE__, {"SUMS.LRS", "NUMS.TXT"}, "Fatal error: $D/NUMS.PRS cannot be written\n"},
      {__LINE__, {"-j", "2", "SUMS.LRS", "NUMS.TXT"}, "Fatal error: $D/NUMS.PRS cannot be written\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    RunResult r = run_prepared(d.path(), row.args, [] { limit(RLIMIT_FSIZE, 2048); });
    std::string out = normalize(r.out, d.path());
    EXPECT_EQ(r.code, 12) << out << r.err;
    EXPECT_NE(out.find(row.said), std::string::npos) << out;
    EXPECT_EQ(read_file(d / "SUMS.LRS"), table);
    EXPECT_EQ(read_file(d / "SUMS.LR"), listing);
    EXPECT_FALSE(exists(d / "NUMS.PRS"));
    EXPECT_EQ(temporaries(d.path()), std::vector<std::string>{});
  }
}

// Standard output that takes nothing (a pipe whose reader has gone, a full device, a file at
// the file-size limit): "Fatal error: standard output cannot be written" on standard error and
// exit code 12, for plain runs, trees, trees on threads and the version alike.
TEST(WriteFail, StandardOutputThatCannotBeWrittenIsAFatalError) {
  TempDir d;
  write_file(d / "SUMS.GR", sums_grammar());
  ASSERT_EQ(run_tavo(d.path(), {"SUMS.GR"}).code, 0);
  std::string many;
  for (int i = 0; i < 2000; ++i) many += std::to_string(i) + "+1;";
  std::vector<std::string> texts;
  for (const char* t : {"A.TXT", "B.TXT", "C.TXT", "D.TXT"}) {
    write_file(d / t, many + "\n");
    texts.push_back(t);
  }
  const std::string tree_file = d / "trees.out";
  auto closed_pipe = [] {
    int p[2];
    if (::pipe(p) != 0) ::_exit(126);
    ::close(p[0]);
    ::dup2(p[1], 1);
  };
  auto full_device = [] {
    int f = ::open("/dev/full", O_WRONLY);
    if (f < 0) ::_exit(126);
    ::dup2(f, 1);
  };
  auto limited_file = [tree_file] {
    int f = ::open(tree_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (f < 0) ::_exit(126);
    ::dup2(f, 1);
    limit(RLIMIT_FSIZE, 4096);
  };
  std::vector<std::string> plain = {"SUMS.LRS", "A.TXT"};
  std::vector<std::string> json = {"--tree=json", "SUMS.LRS", "A.TXT"};
  std::vector<std::string> sexp = {"--tree=sexp", "-j", "4", "SUMS.LRS"};
  sexp.insert(sexp.end(), texts.begin(), texts.end());
  const bool has_full = ::access("/dev/full", W_OK) == 0;
  struct Row {
    int line;
    std::vector<std::string> args;
    std::function<void()> prepare;
    bool skip;
  } rows[] = {
      {__LINE__, plain, closed_pipe, false},
      {__LINE__, plain, full_device, !has_full},
      {__LINE__, json, closed_pipe, false},
      {__LINE__, json, full_device, !has_full},
      {__LINE__, json, limited_file, false},
      {__LINE__, sexp, closed_pipe, false},
      {__LINE__, sexp, limited_file, false},
      {__LINE__, {"--version"}, full_device, !has_full},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    if (row.skip) continue;
    RunResult r = run_prepared(d.path(), row.args, row.prepare);
    EXPECT_EQ(r.code, 12) << r.out << r.err;
    const std::string said = "Fatal error: standard output cannot be written\n";
    EXPECT_TRUE(r.err.size() >= said.size() &&
                r.err.compare(r.err.size() - said.size(), said.size(), said) == 0)
        << r.err;
    EXPECT_EQ(temporaries(d.path()), std::vector<std::string>{});
  }
}

// A folder that may not be written: the compile says that neither its table nor its listing
// could be written and ends with 12 (it never names a listing that does not exist); the texts
// are not parsed. As root the run drops to "nobody", whom the folder's permissions bind.
TEST(WriteFail, ACompileInAReadOnlyFolderSaysSo) {
  TempDir d;
  write_file(d / "SUMS.GR", sums_grammar(""));
  write_file(d / "NUMS.TXT", "1+2;\n");
  ASSERT_EQ(::chmod(d.path().c_str(), 0555), 0);
  auto as_user = [] {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(126);
  };
  RunResult c = run_prepared(d.path(), {"SUMS.GR"}, as_user);
  RunResult t = run_prepared(d.path(), {"SUMS.GR", "NUMS.TXT"}, as_user);
  ::chmod(d.path().c_str(), 0700);
  const std::string said =
      "Finished\nFatal error: $D/SUMS.LRS cannot be written\n"
      "Fatal error: $D/SUMS.LR cannot be written\n";
  EXPECT_EQ(c.code, 12) << c.out;
  EXPECT_NE(normalize(c.out, d.path()).find(said), std::string::npos) << c.out;
  EXPECT_EQ(t.code, 12) << t.out;
  EXPECT_NE(normalize(t.out, d.path()).find(said + "NUMS.TXT parsing aborted\n"), std::string::npos)
      << t.out;
  EXPECT_EQ(files_in(d.path()), (std::set<std::string>{"NUMS.TXT", "SUMS.GR"}));
}

// The kind of file at `path` without following a link; 0 when none.
mode_t kind_of(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

// Outputs whose names stand for no regular file: a device is written in place and stays the
// device (as root a null device node of the test's own, never the machine's /dev/null), a
// symbolic link stays a link while the file it leads to gets the new table, and a report that
// is a FIFO without a reader is refused at once (no wait) and stays a FIFO.
TEST(WriteFail, DevicesFifosAndLinksStayWhatTheyAre) {
  TempDir d;
  std::string null_device = "/dev/null";
  if (::geteuid() == 0) {
    null_device = d / "null";
    ASSERT_EQ(::mknod(null_device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
  }
  ASSERT_EQ(kind_of(null_device), static_cast<mode_t>(S_IFCHR));
  write_file(d / "real.LRS", "old table\n");
  ASSERT_EQ(::symlink("real.LRS", (d / "link.LRS").c_str()), 0);
  write_file(d / "SUMS.GR", sums_grammar(" SAVE ('link.LRS')\n PRINT ('" + null_device + "')\n"));
  RunResult c = run_tavo(d.path(), {"SUMS.GR"});
  std::string out = normalize(c.out, d.path());
  EXPECT_EQ(c.code, 0) << out;
  EXPECT_NE(out.find("SUMS loaded to link.LRS, printed to " + normalize(null_device, d.path()) + "\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(kind_of(null_device), static_cast<mode_t>(S_IFCHR));
  EXPECT_EQ(kind_of(d / "link.LRS"), static_cast<mode_t>(S_IFLNK));
  EXPECT_NE(read_file(d / "real.LRS"), "old table\n");

  write_file(d / "NUMS.TXT", "1+2;\n");
  ASSERT_EQ(::mkfifo((d / "NUMS.PRS").c_str(), 0600), 0);
  RunResult p = run_tavo(d.path(), {"link.LRS", "NUMS.TXT"});
  EXPECT_EQ(p.code, 12) << p.out;
  EXPECT_EQ(normalize(p.out, d.path()), "Fatal error: $D/NUMS.PRS cannot be written\n");
  EXPECT_EQ(kind_of(d / "NUMS.PRS"), static_cast<mode_t>(S_IFIFO));
  EXPECT_EQ(temporaries(d.path()), std::vector<std::string>{});
}

// -j where the system gives no thread (each would need a stack larger than the machine can
// back): the texts are parsed on the main thread, with the output and exit code of -j 1.
TEST(WriteFail, JobsWithoutThreadsRunAsOne) {
  TempDir d;
  write_file(d / "SUMS.GR", sums_grammar());
  ASSERT_EQ(run_tavo(d.path(), {"SUMS.GR"}).code, 0);
  std::vector<std::string> args = {"SUMS.LRS"};
  for (const char* t : {"A.TXT", "B.TXT", "C.TXT"}) {
    write_file(d / t, std::string(t) == "B.TXT" ? "1+;\n" : "1+2;\n");
    args.push_back(t);
  }
  RunResult one = run_tavo(d.path(), args);
  ASSERT_EQ(one.code, 0) << one.out;
  std::vector<std::string> many = {"-j", "8"};
  many.insert(many.end(), args.begin(), args.end());
  RunResult r = run_prepared(d.path(), many, [] { limit(RLIMIT_STACK, rlim_t{1} << 40); });
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(r.out, one.out);
  EXPECT_EQ(temporaries(d.path()), std::vector<std::string>{});
}

}  // namespace
}  // namespace tavo_e2e
