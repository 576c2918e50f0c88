// The compile pipeline: the gates after the phases, the record delivered on every path, the
// outputs written (and not written), and a failed save.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <set>
#include <string>

#include "lr/lr.h"
#include "table/lr2.h"
#include "lr/lr_guard.h"
#include "lr/lr_mess.h"
#include "lr/open_util.h"

namespace {

using tavo_test::compile;
using tavo_test::dir_names;
using tavo_test::file_exists;
using tavo_test::read_file;
using tavo_test::ScratchDir;

// Where a compile ends and what the record then holds.
struct GateCase {
  int line;
  const char* text;  // the grammar, compiled under the name G
  int severe;        // errors.severe
  bool model;        // non terminals were built
  bool states;       // the state machine was built
  bool saved;        // the table was condensed and G.LRS written
  bool listing;      // G.LR was written
};

TEST(Open, GatesAndTheRecordOnEveryPath) {
  const GateCase cases[] = {
      // setup: no LR item at all (0005, 0101), and a reader syntax error
      {__LINE__, "", 1, false, false, false, true},
      {__LINE__, "LR (TITLE ('t') RULES (S ('a'))", 1, false, false, false, true},
      // phase 0203: no start symbol (0006)
      {__LINE__, "LR (TITLE ('t') RULES ('x' (A) A ('a')))", 1, true, false, false, true},
      // phase 0204: undefined non terminal (0013)
      {__LINE__, "LR (TITLE ('t') RULES (S (A)))", 1, true, false, false, true},
      // phase 0205: a string over a string (0014)
      {__LINE__, "LR (TITLE ('t') RULES (S (A) A (B) B ('b')) STRING (A B))", 1, true, false, false,
       true},
      // phase 0208: two rules complete in one state (0017) with two targets for one
      // uncovered state (0025)
      {__LINE__, "LR (TITLE ('t') RULES (S (A) (B) A ('x') B ('x')))", 2, true, true, false, true},
      // no severe message: saved, and no listing without PRINT
      {__LINE__, "LR (TITLE ('t') RULES (S ('a')))", 0, true, true, true, false},
      {__LINE__, "LR (TITLE ('t') RULES (S ('a')) ZERO (Q))", 0, true, true, true, false},
      {__LINE__, "LR (TITLE ('t') RULES (S ('a')) PRINT)", 0, true, true, true, true},
  };
  for (const GateCase& c : cases) {
    SCOPED_TRACE(c.line);
    ScratchDir dir;
    auto lr = compile("G", c.text);
    ASSERT_NE(lr, nullptr);
    EXPECT_EQ(lr->errors.severe, c.severe);
    EXPECT_EQ(lr->NT.td != nullptr, c.model);
    EXPECT_EQ(lr->start_state != nullptr, c.states);
    EXPECT_EQ(lr->lr2 != nullptr, c.saved);
    EXPECT_EQ(file_exists(dir.file("G.LRS")), c.saved);
    EXPECT_EQ(file_exists(dir.file("G.LR")), c.listing);
    EXPECT_EQ(lr->mc != nullptr, c.saved);  // the scratch area of 0206 is gone
    EXPECT_STREQ(tavo::lr_status.load(), tavo::lr_status_inactive_text);
    ASSERT_NE(lr->save_file, nullptr);
    EXPECT_EQ(std::string(lr->save_file), dir.path() + "/G.LRS");
    EXPECT_EQ(std::string(lr->print_file), dir.path() + "/G.LR");
  }
}

TEST(Open, NullTextIsAnEmptyGrammar) {
  ScratchDir dir;
  tavo::LR* raw = nullptr;
  tavo::lr_open("N", nullptr, &raw);
  tavo_test::LrPtr lr(raw);
  ASSERT_NE(lr, nullptr);
  EXPECT_EQ(lr->errors.rules, 1);
  EXPECT_EQ(lr->errors.title, 1);
  EXPECT_TRUE(file_exists(dir.file("N.LR")));
}

TEST(Open, SavedTableLoadsBack) {
  ScratchDir dir;
  auto lr = compile("G", "LR (TITLE ('t') RULES (S (A B) A ('x') B ('y')))");
  ASSERT_NE(lr, nullptr);
  ASSERT_EQ(lr->errors.severe, 0);
  tavo::LR2* t = nullptr;
  ASSERT_EQ(tavo::lr2_open(&t, dir.file("G.LRS").c_str()), tavo::LR2_OK);
  tavo::LR2_PTR own(t);
  EXPECT_EQ(t->Ss, lr->STATES - lr->eS);
  EXPECT_EQ(t->NTs, lr->NTS);
  EXPECT_STREQ(t->name, "G");
  EXPECT_STREQ(t->title, "t");
}

// Counts the renames inside a directory: every output file is committed by renaming a fresh
// temporary name over its target (the events of the targets' names may be merged, those of the
// fresh names are not).
class ListingWrites {
 public:
  explicit ListingWrites(const std::string& dir) : fd_(::inotify_init1(IN_NONBLOCK)) {
    if (fd_ >= 0) (void)::inotify_add_watch(fd_, dir.c_str(), IN_MOVED_FROM);
  }
  ~ListingWrites() {
    if (fd_ >= 0) ::close(fd_);
  }
  int count() {
    int n = 0;
    alignas(inotify_event) char buf[65536];
    for (ssize_t got; (got = ::read(fd_, buf, sizeof buf)) > 0;) {
      for (char* p = buf; p < buf + got;) {
        auto* e = reinterpret_cast<inotify_event*>(p);
        if (e->mask & IN_MOVED_FROM) ++n;
        p += sizeof(inotify_event) + e->len;
      }
    }
    return n;
  }

 private:
  int fd_;
};

// A table file that cannot be created, even by root: its directory is a regular file.
TEST(Open, FailedSaveIsMessage0008AndRewritesTheListing) {
  for (bool print : {true, false}) {
    SCOPED_TRACE(print);
    ScratchDir dir;
    tavo_test::write_file(dir.file("plain"), "x");
    std::string save = dir.file("plain/G.LRS");
    ListingWrites writes(dir.path());
    auto lr = compile("G", "LR (TITLE ('t') RULES (S ('a')) SAVE ('" + save + "')" +
                               (print ? " PRINT" : "") + ")");
    // With PRINT the listing is written after the machine is built and again with 0008.
    EXPECT_EQ(writes.count(), print ? 2 : 1);
    ASSERT_NE(lr, nullptr);
    EXPECT_EQ(lr->errors.save, 2);
    EXPECT_EQ(lr->errors.severe, 1);
    std::string l = read_file(dir.file("G.LR"));
    EXPECT_NE(l.find("\nLR Parser: G - t\nSevere errors\nGlobal   : 0008 Unable to save as file '" +
                     save + "' could not be opened for binary output\n\nNon Terminals: Total of 1"),
              std::string::npos)
        << l;
    // The listing of the failed save is complete: the machine was built before the save.
    EXPECT_NE(l.find("\n\nStates: Total of "), std::string::npos);
    EXPECT_EQ(dir_names(dir.path()), (std::set<std::string>{"G.LR", "plain"}));
  }
}

// A table whose write fails half-way (the file-size limit stands in for a full disk) is a failed
// save too: 0008 with code 2, and no table file, whole or partial.
TEST(Open, WriteErrorOfTheTableIsAFailedSave) {
  ScratchDir dir;
  struct rlimit old;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  void (*old_handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 200;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  auto lr =
      compile("G", "LR (TITLE ('t') RULES (S (A B) A ('x') B ('" + std::string(300, 'y') + "')))");
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, old_handler);
  ASSERT_NE(lr, nullptr);
  EXPECT_EQ(lr->errors.save, 2);
  EXPECT_EQ(lr->errors.severe, 1);
  EXPECT_FALSE(file_exists(dir.file("G.LRS")));
  for (const std::string& n : dir_names(dir.path())) EXPECT_EQ(n, "G.LR");  // if it fitted
}

TEST(Open, AllOutputsAndNoTemporaryFilesLeft) {
  ScratchDir dir;
  auto lr =
      compile("G", "LR (NAME (G) TITLE ('t') RULES (S (A B) A ('x') B ('y')) PRINT STRUCT CODE)");
  ASSERT_NE(lr, nullptr);
  EXPECT_EQ(lr->errors.severe, 0);
  EXPECT_EQ(dir_names(dir.path()),
            (std::set<std::string>{"G.CC", "G.LR", "G.LRS", "G.N", "G.STR"}));
}

}  // namespace
