// Output files: written through a temporary file beside the target, replacing it only when every
// write succeeded, never leaving a temporary or half-written file behind.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <csignal>
#include <set>
#include <string>
#include <vector>

#include "support/u.h"
#include "test_files.h"

namespace {

using tavo::U_OUT;
using test_files::dir_names;
using test_files::write_file;
using ScratchDir = test_files::WorkDir;

std::string read_file(const std::string& path) { return test_files::read_file_or_marker(path); }

TEST(Output, CommitReplacesTheTargetWholeAndLeavesNothingElse) {
  ScratchDir dir;
  std::string t = dir.file("out.txt");
  write_file(t, "old content that is longer than the new one\n");
  U_OUT o;
  ASSERT_EQ(tavo::u_out_open(&o, t.c_str(), false), 0);
  std::fputs("new\n", o.f);
  // Until the commit the target keeps its old content.
  EXPECT_EQ(read_file(t), "old content that is longer than the new one\n");
  EXPECT_EQ(tavo::u_out_close(&o), 0);
  EXPECT_EQ(o.f, nullptr);
  EXPECT_EQ(read_file(t), "new\n");
  EXPECT_EQ(dir_names(dir.path()), (std::set<std::string>{"out.txt"}));
}

TEST(Output, NewFilesGetTheUsualPermissionsReplacedOnesKeepTheirs) {
  ScratchDir dir;
  mode_t old = ::umask(022);
  U_OUT o;
  ASSERT_EQ(tavo::u_out_open(&o, dir.file("p").c_str(), false), 0);
  EXPECT_EQ(tavo::u_out_close(&o), 0);
  ::umask(old);
  struct stat st;
  ASSERT_EQ(::stat(dir.file("p").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  // A replaced file keeps its own permissions.
  ASSERT_EQ(::chmod(dir.file("p").c_str(), 0640), 0);
  ASSERT_EQ(tavo::u_out_open(&o, dir.file("p").c_str(), false), 0);
  EXPECT_EQ(tavo::u_out_close(&o), 0);
  ASSERT_EQ(::stat(dir.file("p").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// A write-protected file is not replaced. The check needs a user that permissions bind, so the
// child drops to "nobody" when it runs as root, in a directory of its own under /tmp.
TEST(OutputDeathTest, AWriteProtectedTargetIsRefused) {
  EXPECT_EXIT(
      {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::exit(2);
        char tmpl[] = "/tmp/tavo-out-XXXXXX";
        if (::mkdtemp(tmpl) == nullptr) std::exit(3);
        std::string t = std::string(tmpl) + "/ro";
        write_file(t, "kept\n");
        ::chmod(t.c_str(), 0444);
        U_OUT o;
        bool refused = tavo::u_out_open(&o, t.c_str(), false) == 2;
        bool kept = read_file(t) == "kept\n";
        ::unlink(t.c_str());
        ::rmdir(tmpl);
        std::exit(refused && kept ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(Output, AppendStartsFromTheCurrentContent) {
  ScratchDir dir;
  std::string t = dir.file("s.STR");
  for (bool existing : {true, false}) {
    SCOPED_TRACE(existing);
    ::unlink(t.c_str());
    if (existing) write_file(t, "first\n");
    U_OUT o;
    ASSERT_EQ(tavo::u_out_open(&o, t.c_str(), true), 0);
    std::fputs("second\n", o.f);
    EXPECT_EQ(tavo::u_out_close(&o), 0);
    EXPECT_EQ(read_file(t), existing ? "first\nsecond\n" : "second\n");
    EXPECT_EQ(dir_names(dir.path()), (std::set<std::string>{"s.STR"}));
  }
}

TEST(Output, DiscardKeepsTheTarget) {
  ScratchDir dir;
  std::string t = dir.file("keep");
  write_file(t, "kept\n");
  U_OUT o;
  ASSERT_EQ(tavo::u_out_open(&o, t.c_str(), false), 0);
  std::fputs("lost\n", o.f);
  tavo::u_out_discard(&o);
  EXPECT_EQ(read_file(t), "kept\n");
  EXPECT_EQ(dir_names(dir.path()), (std::set<std::string>{"keep"}));
}

TEST(Output, TargetsThatCannotBeWritten) {
  ScratchDir dir;
  write_file(dir.file("plain"), "x");
  ASSERT_EQ(::mkdir(dir.file("sub").c_str(), 0700), 0);
  U_OUT o;
  // No such directory, a directory that is a regular file, no name at all: refused at open.
  EXPECT_EQ(tavo::u_out_open(&o, dir.file("none/x").c_str(), false), 2);
  EXPECT_EQ(tavo::u_out_open(&o, dir.file("plain/x").c_str(), false), 2);
  EXPECT_EQ(tavo::u_out_open(&o, "", false), 2);
  EXPECT_EQ(tavo::u_out_open(&o, nullptr, false), 2);
  // A directory in the target's place: refused at open, nothing left behind.
  EXPECT_EQ(tavo::u_out_open(&o, dir.file("sub").c_str(), false), 2);
  EXPECT_EQ(dir_names(dir.path()), (std::set<std::string>{"plain", "sub"}));
  EXPECT_TRUE(dir_names(dir.file("sub")).empty());
}

// The kind of file at `path` without following a link (S_IFREG, S_IFLNK, ...); 0 when none.
mode_t kind_of(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

// The null device (1, 3) or the full one (1, 7): as root a node of its own in `dir` (so that a
// fault could never replace the machine's own /dev nodes), else the machine's, which this user
// cannot replace. Empty when there is none.
std::string device(const ScratchDir& dir, const char* name, unsigned minor) {
  std::string own = dir.file(name);
  if (::geteuid() == 0) {
    return ::mknod(own.c_str(), S_IFCHR | 0666, ::makedev(1, minor)) == 0 ? own : "";
  }
  std::string machine = std::string("/dev/") + name;
  return kind_of(machine) == S_IFCHR ? machine : "";
}

// A device is written in place and stays the device: the null device takes the bytes, the full
// one refuses them at the close (nothing to roll back, but the failure is reported).
TEST(Output, DevicesAreWrittenInPlace) {
  ScratchDir dir;
  struct Row {
    int line;
    std::string device;
    int32_t closed;
  } rows[] = {
      {__LINE__, device(dir, "null", 3), 0},
      {__LINE__, device(dir, "full", 7), 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    if (row.device.empty()) GTEST_SKIP() << "no such device here";
    for (bool append : {false, true}) {
      U_OUT o;
      ASSERT_EQ(tavo::u_out_open(&o, row.device.c_str(), append), 0);
      EXPECT_TRUE(o.in_place);
      for (int i = 0; i < 2000; ++i) std::fputs("0123456789\n", o.f);
      EXPECT_EQ(tavo::u_out_close(&o, true), row.closed);
      EXPECT_EQ(kind_of(row.device), static_cast<mode_t>(S_IFCHR));
      for (const std::string& name : dir_names(dir.path())) {
        EXPECT_TRUE(name == "null" || name == "full") << name;  // no temporary file
      }
    }
  }
}

// A FIFO stays a FIFO: with a reader it gets the bytes, without one the open is refused at once
// instead of waiting for a reader that may never come.
TEST(Output, AFifoIsWrittenInPlaceOrRefusedWithoutAReader) {
  ScratchDir dir;
  std::string t = dir.file("pipe.PRS");
  ASSERT_EQ(::mkfifo(t.c_str(), 0600), 0);
  U_OUT o;
  EXPECT_EQ(tavo::u_out_open(&o, t.c_str(), false), 2);
  int reader = ::open(t.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_EQ(tavo::u_out_open(&o, t.c_str(), false), 0);
  std::fputs("through the pipe\n", o.f);
  EXPECT_EQ(tavo::u_out_close(&o), 0);
  char buf[64] = {};
  EXPECT_EQ(::read(reader, buf, sizeof buf), 17);
  EXPECT_STREQ(buf, "through the pipe\n");
  ::close(reader);
  EXPECT_EQ(kind_of(t), static_cast<mode_t>(S_IFIFO));
  EXPECT_EQ(dir_names(dir.path()), (std::set<std::string>{"pipe.PRS"}));
}

// A symbolic link stays a link and the file it leads to is replaced whole: a link in the same
// directory, one into another directory (its temporary file goes there), a chain of two, and a
// dangling link, which creates its file as an ordinary open would. A loop is refused.
TEST(Output, SymbolicLinksStayAndTheirFilesAreReplaced) {
  ScratchDir dir;
  ASSERT_EQ(::mkdir(dir.file("sub").c_str(), 0700), 0);
  struct Row {
    int line;
    const char* link;
    const char* to;  // as the link holds it
    const char* real;
  } rows[] = {
      {__LINE__, "near.LRS", "real.LRS", "real.LRS"},
      {__LINE__, "far.LRS", "sub/far.LRS", "sub/far.LRS"},
      {__LINE__, "sub/back.LR", "../near.LRS", "real.LRS"},
      {__LINE__, "dangling.LR", "sub/new.LR", "sub/new.LR"},
  };
  write_file(dir.file("real.LRS"), "old\n");
  write_file(dir.file("sub/far.LRS"), "old\n");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    ASSERT_EQ(::symlink(row.to, dir.file(row.link).c_str()), 0);
    for (bool append : {false, true}) {
      U_OUT o;
      ASSERT_EQ(tavo::u_out_open(&o, dir.file(row.link).c_str(), append), 0);
      std::fputs("new\n", o.f);
      EXPECT_EQ(tavo::u_out_close(&o, true), 0);
    }
    EXPECT_EQ(kind_of(dir.file(row.link)), static_cast<mode_t>(S_IFLNK));
    EXPECT_EQ(read_file(dir.file(row.real)), "new\nnew\n");
    write_file(dir.file(row.real), "old\n");
  }
  EXPECT_EQ(dir_names(dir.path()), (std::set<std::string>{"dangling.LR", "far.LRS", "near.LRS",
                                                           "real.LRS", "sub"}));
  EXPECT_EQ(dir_names(dir.file("sub")), (std::set<std::string>{"back.LR", "far.LRS", "new.LR"}));
  ASSERT_EQ(::symlink("loop2", dir.file("loop1").c_str()), 0);
  ASSERT_EQ(::symlink("loop1", dir.file("loop2").c_str()), 0);
  U_OUT o;
  EXPECT_EQ(tavo::u_out_open(&o, dir.file("loop1").c_str(), false), 2);
}

// The watch lists the targets that do not hold what was meant for them: a failed open, a
// discarded file, a failed close; a later good write of the same name takes it off again.
TEST(Output, TheWatchListsWhatWasNotWritten) {
  ScratchDir dir;
  std::vector<std::string> failed;
  tavo::u_out_watch(&failed);
  std::string missing = dir.file("none/x"), dropped = dir.file("d"), good = dir.file("g");
  U_OUT o;
  EXPECT_EQ(tavo::u_out_open(&o, missing.c_str(), false), 2);
  ASSERT_EQ(tavo::u_out_open(&o, dropped.c_str(), false), 0);
  tavo::u_out_discard(&o);
  ASSERT_EQ(tavo::u_out_open(&o, good.c_str(), false), 0);
  EXPECT_EQ(tavo::u_out_close(&o), 0);
  std::string full = device(dir, "full", 7);
  if (!full.empty()) {
    ASSERT_EQ(tavo::u_out_open(&o, full.c_str(), false), 0);
    std::fputs("x", o.f);
    EXPECT_EQ(tavo::u_out_close(&o), 2);
    EXPECT_EQ(failed.back(), full);
    failed.pop_back();
  }
  EXPECT_EQ(failed, (std::vector<std::string>{missing, dropped}));
  ASSERT_EQ(tavo::u_out_open(&o, dropped.c_str(), false), 0);
  EXPECT_EQ(tavo::u_out_close(&o), 0);
  EXPECT_EQ(failed, std::vector<std::string>{missing});
  tavo::u_out_watch(nullptr);
  EXPECT_EQ(tavo::u_out_open(&o, missing.c_str(), false), 2);
  EXPECT_EQ(failed, std::vector<std::string>{missing});
}

// A write that fails half-way (the file-size limit stands in for a full disk) is detected: the
// old target stays as it was and no temporary file is left.
TEST(Output, WriteErrorKeepsTheOldTarget) {
  ScratchDir dir;
  std::string t = dir.file("big");
  write_file(t, "previous\n");
  struct rlimit old;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  void (*old_handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 1000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  U_OUT o;
  int32_t opened = tavo::u_out_open(&o, t.c_str(), false);
  int32_t closed = 2;
  if (opened == 0) {
    for (int i = 0; i < 1000; ++i) std::fputs("0123456789\n", o.f);
    closed = tavo::u_out_close(&o);
  }
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, old_handler);
  ASSERT_EQ(opened, 0);
  EXPECT_EQ(closed, 2);
  EXPECT_EQ(read_file(t), "previous\n");
  EXPECT_EQ(dir_names(dir.path()), (std::set<std::string>{"big"}));
}

// A process that gives up its writes (the user's abort) removes its temporary files: an open
// file then never reaches its target, and nothing new can be opened. The process-wide effect
// runs in a child of its own.
TEST(OutputDeathTest, RemovingTheTemporariesEndsEveryWrite) {
  ScratchDir dir;
  std::string t = dir.file("out.txt");
  write_file(t, "before\n");
  EXPECT_EXIT(
      {
        U_OUT o;
        bool ok = tavo::u_out_open(&o, t.c_str(), false) == 0;
        std::fputs("after\n", o.f);
        tavo::u_out_remove_temporaries();
        ok = ok && tavo::u_out_close(&o) == 2;
        U_OUT later;
        ok = ok && tavo::u_out_open(&later, dir.file("new.txt").c_str(), false) == 2;
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(read_file(t), "before\n");
  EXPECT_EQ(dir_names(dir.path()), (std::set<std::string>{"out.txt"}));
}

}  // namespace
