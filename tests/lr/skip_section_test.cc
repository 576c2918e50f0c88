// The SKIP section on the compile side: what it reads, the built-in skipping written out, the
// quoting of its listing block, and the part it adds to the table file, with what the current
// loader and the loader before SKIP existed make of that part.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "lr/legacy_loader.h"
#include "lr/lr.h"
#include "table/lr2.h"
#include "table/lr2_skip.h"
#include "lr/lr_fixture.h"
#include "lr/lr_guard.h"
#include "lr/lr_print.h"
#include "lr/open_util.h"
#include "runtime/lr_parse.h"
#include "support/u.h"
#include "void/void.h"

namespace tavo {
namespace {

using Bytes = std::vector<unsigned char>;

std::string white_of(const unsigned char* white) {
  std::string s;
  for (int c = 0; c < 256; ++c) {
    if (white[c]) s += static_cast<char>(c);
  }
  return s;
}

std::string comments_of(const LR_SKIP* k) {
  std::string s;
  for (int32_t i = 0; i < k->comments; ++i) {
    s += std::string(k->comment[i].open) + "|" + k->comment[i].close + ";";
  }
  return s;
}

std::string grammar_with(const std::string& skip) {
  return "LR (NAME (AB) TITLE ('t') RULES (S (A B) A ('x') B ('y')) " + skip + ")";
}

// --- Reading the section ---

struct ReadRow {
  int line;
  const char* skip;
  const char* white;     // the white-space bytes in ascending order
  const char* comments;  // "open|close;" per form, in the order written
  bool none;
};

const ReadRow kReads[] = {
    {__LINE__, "SKIP (' \\t\\n\\r')", "\t\n\r ", "", false},
    {__LINE__, "SKIP (NONE)", "", "", true},
    {__LINE__, "skip (none)", "", "", true},
    // Forms and the white-space text in any order; a byte written twice is one byte.
    {__LINE__, "SKIP ('#' ('\\n') ' \\t \\t' '//' ('\\n'))", "\t ", "#|\n;//|\n;", false},
    {__LINE__, "SKIP ('/*' ('*/'))", "", "/*|*/;", false},
    {__LINE__, "SKIP ('(*' ('*)') '(' ('\\n'))", "", "(*|*);(|\n;", false},
    // Of two SKIP sections the first counts, as for every section.
    {__LINE__, "SKIP (' ') SKIP ('x')", " ", "", false},
};

TEST(SkipSection, ReadsWhiteSpaceAndCommentForms) {
  for (const ReadRow& r : kReads) {
    SCOPED_TRACE("row at line " + std::to_string(r.line));
    LR_FIXTURE f = lr_fixture_model(grammar_with(r.skip).c_str(), 203);
    EXPECT_EQ(f.stopped, 0);
    EXPECT_EQ(f.lr->errors.severe, 0);
    EXPECT_EQ(f.lr->errors.info, 0);
    const LR_SKIP* k = f.lr->skip_def;
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(white_of(k->white), r.white);
    EXPECT_EQ(comments_of(k), r.comments);
    EXPECT_EQ(k->none != 0, r.none);
  }
  LR_FIXTURE f = lr_fixture_model(grammar_with("").c_str(), 203);
  EXPECT_EQ(f.lr->skip, nullptr);
  EXPECT_EQ(f.lr->skip_def, nullptr);
}

// Items that give a message are left out of the definition; the rest stands.
TEST(SkipSection, FaultyItemsAreLeftOut) {
  LR_FIXTURE f = lr_fixture_model(
      grammar_with("SKIP (' ' ' #' ('\\n') '#' ('\\n') '#' ('x') '' ('y') ';' ('') X)").c_str(),
      203);
  EXPECT_EQ(f.stopped, 202);
  EXPECT_EQ(f.lr->errors.severe, 5);
  EXPECT_EQ(white_of(f.lr->skip_def->white), " ");
  EXPECT_EQ(comments_of(f.lr->skip_def), "#|\n;");
}

struct DefaultRow {
  int line;
  const char* skip;
  bool is_default;
};

const DefaultRow kDefaults[] = {
    {__LINE__, "SKIP ('\\b\\t\\n\\v\\f\\r\\x1a ' '/*' ('*/'))", true},
    {__LINE__, "SKIP ('/*' ('*/') ' \\x1a\\r\\f\\v\\n\\t\\b\\t')", true},
    {__LINE__, "SKIP ('\\b\\t\\n\\v\\f\\r ' '/*' ('*/'))", false},
    {__LINE__, "SKIP ('\\b\\t\\n\\v\\f\\r\\x1a ')", false},
    {__LINE__, "SKIP ('\\b\\t\\n\\v\\f\\r\\x1a ' '/*' ('*/') '//' ('\\n'))", false},
    {__LINE__, "SKIP ('\\b\\t\\n\\v\\f\\r\\x1a ' '/*' ('**/'))", false},
    {__LINE__, "SKIP ('\\b\\t\\n\\v\\f\\r\\x1a ' '/**' ('*/'))", false},
    {__LINE__, "SKIP (NONE)", false},
};

TEST(SkipSection, TheBuiltInSkippingWrittenOutIsRecognised) {
  for (const DefaultRow& r : kDefaults) {
    SCOPED_TRACE("row at line " + std::to_string(r.line));
    LR_FIXTURE f = lr_fixture_model(grammar_with(r.skip).c_str(), 203);
    ASSERT_NE(f.lr->skip_def, nullptr);
    EXPECT_EQ(lr_skip_is_default(f.lr->skip_def), r.is_default);
    EXPECT_EQ(lr_skip_image_size(f.lr) == 0, r.is_default);
  }
}

// --- The listing block ---

std::string printed(const LR_SKIP& k) {
  char* buf = nullptr;
  size_t len = 0;
  FILE* f = open_memstream(&buf, &len);
  if (f == nullptr) std::abort();
  lr_print_skip(&k, f);
  std::fclose(f);
  std::string s(buf, len);
  std::free(buf);
  return s;
}

// What the void-language reader makes of a quoted text.
std::string read_back(const std::string& quoted) {
  std::vector<char> t(quoted.begin(), quoted.end());
  t.push_back('\0');
  VOID_PARSE* vp = void_parse(t.data());
  const VOID_ITEM* v = x_data<VOID_ITEM>(vp->top->ITEM.f);
  std::string k = v != nullptr ? v->k : "(nothing)";
  void_free(vp);
  return k;
}

// Every printed text reads back as the bytes it shows, whatever they are.
TEST(SkipSection, ListedTextsReadBackAsWritten) {
  const std::string texts[] = {
      "\x1a"
      "0",
      "\x1a"
      "f\x1a"
      "G",
      "a'b\\c",
      "\x01\x7f\x80\xff",
      "\a\b\t\n\v\f\r",
      "\x1f"
      "9 ",
      "'",
  };
  for (const std::string& t : texts) {
    SCOPED_TRACE(t);
    LR_SKIP k{};
    LR_SKIP_COMMENT c{t.c_str(), "x", nullptr};
    k.comments = 1;
    k.comment = &c;
    std::string p = printed(k);
    const std::string head = "\nSkip\n  White space  none\n  Comment      ";
    const std::string tail = " to 'x'\n";
    ASSERT_EQ(p.substr(0, head.size()), head);
    ASSERT_GE(p.size(), head.size() + tail.size());
    ASSERT_EQ(p.substr(p.size() - tail.size()), tail);
    EXPECT_EQ(read_back(p.substr(head.size(), p.size() - head.size() - tail.size())), t);
  }
}

TEST(SkipSection, ListingBlockOfNoneAndOfLineComments) {
  LR_SKIP none{};
  none.none = 1;
  EXPECT_EQ(printed(none), "\nSkip\n  Nothing is skipped\n");
  LR_SKIP k{};
  k.white[' '] = k.white['\t'] = 1;
  LR_SKIP_COMMENT c[] = {{";", "\n", nullptr}, {"\"\"\"", "\"\"\"", nullptr}};
  k.comments = 2;
  k.comment = c;
  EXPECT_EQ(printed(k),
            "\nSkip\n  White space  '\\t '\n  Comment      ';' to the end of the line\n"
            "  Comment      '\"\"\"' to '\"\"\"'\n");
}

// --- The table part ---

using tavo_test::read_file;
using tavo_test::ScratchDir;

// Compiles `text` in the current directory; the bytes of its table file.
Bytes table_of(const std::string& text, const char* file = "AB.LRS") {
  auto lr = tavo_test::compile("AB", text);
  EXPECT_EQ(lr->errors.severe, 0);
  std::string b = read_file(file);
  return Bytes(b.begin(), b.end());
}

uint32_t word_at(const Bytes& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

void set_word(Bytes* b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*b)[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// The area file's length word follows the length of the file.
void fix_length(Bytes* b) { set_word(b, 4, static_cast<uint32_t>(b->size() - 8)); }

bool save(const char* path, const Bytes& b) {
  FILE* f = std::fopen(path, "wb");
  if (f == nullptr) return false;
  bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
  return std::fclose(f) == 0 && ok;
}

const char* kWithSkip = "SKIP (' \\t' '#' ('\\n') '/*' ('*/'))";

TEST(SkipTable, WithoutAPartTheTableIsTheSameBytes) {
  ScratchDir dir;
  Bytes plain = table_of(grammar_with(""));
  ASSERT_FALSE(plain.empty());
  EXPECT_EQ(table_of(grammar_with("SKIP ('\\b\\t\\n\\v\\f\\r\\x1a ' '/*' ('*/'))")), plain);

  // A table written before SKIP existed is what the same grammar gives today.
  std::string sums = read_file(tavo_test::golden("sums/SUMS.GR"));
  u_strip_comments(sums.data());
  std::string old = read_file(tavo_test::golden("old_table/SUMS.LRS"));
  EXPECT_EQ(table_of(sums, "SUMS.LRS"), Bytes(old.begin(), old.end()));

  // And it loads and parses as ever: with the built-in skipping.
  LR2* t = nullptr;
  const char* why = nullptr;
  ASSERT_EQ(lr2_open(&t, tavo_test::golden("old_table/SUMS.LRS").c_str(), &why), LR2_OK) << why;
  LR2_PTR own(t);
  EXPECT_EQ(t->separator, &lr_separator);
  EXPECT_EQ(t->skip, nullptr);
  EXPECT_EQ(t->skip_def, nullptr);
  const std::string text = " 12+3;\n/* a comment */\v40 + 2 ;";
  LR_P* p = nullptr;
  lr_parse_open_n(&p, t, text.data(), text.size(), nullptr, LR_STACK_SIZE);
  LR_P_PTR own_parse(p);
  EXPECT_EQ(p->errors, 0);
}

// The part is appended after the last text: the table before it is the table without SKIP
// (but for the area file's length word and its meaningless area header), and it is laid out as
// the file layout says.
TEST(SkipTable, ThePartFollowsTheLastText) {
  ScratchDir dir;
  Bytes plain = table_of(grammar_with(""));
  Bytes skip = table_of(grammar_with(kWithSkip));
  const size_t at = plain.size();  // file offset of the part; its set offset is at + 28
  ASSERT_EQ(skip.size(), at + 44 + 2 * 8 + 2 + 2 + 3 + 3);
  EXPECT_EQ(word_at(skip, 4), word_at(plain, 4) + (skip.size() - at));
  EXPECT_TRUE(std::equal(plain.begin() + 36, plain.end(), skip.begin() + 36));

  EXPECT_EQ(std::string(skip.begin() + at, skip.begin() + at + 4), "SKIP");
  EXPECT_EQ(word_at(skip, at + 4), 1u << '\t');  // bytes 0 to 31
  EXPECT_EQ(word_at(skip, at + 8), 1u << 0);     // bytes 32 to 63: the space
  for (int w = 2; w < 8; ++w) EXPECT_EQ(word_at(skip, at + 4 + 4 * w), 0u) << w;
  EXPECT_EQ(word_at(skip, at + 36), 2u);
  const uint32_t array = static_cast<uint32_t>(at + 28 + 44);
  EXPECT_EQ(word_at(skip, at + 40), array);
  const uint32_t texts = array + 16;
  EXPECT_EQ(word_at(skip, at + 44), texts);
  EXPECT_EQ(word_at(skip, at + 48), texts + 2);
  EXPECT_EQ(word_at(skip, at + 52), texts + 4);
  EXPECT_EQ(word_at(skip, at + 56), texts + 7);
  EXPECT_EQ(std::string(skip.begin() + (texts - 28), skip.end()),
            std::string("#\0\n\0/*\0*/\0", 10));
}

TEST(SkipTable, LoadsWithItsSkipper) {
  ScratchDir dir;
  (void)table_of(grammar_with(kWithSkip));
  LR2* t = nullptr;
  const char* why = nullptr;
  ASSERT_EQ(lr2_open(&t, "AB.LRS", &why), LR2_OK) << why;
  LR2_PTR own(t);
  EXPECT_EQ(t->separator, nullptr);
  EXPECT_EQ(t->skip, &lr2_skip);
  const LR2_SKIP* k = t->skip_def;
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(white_of(k->white), "\t ");
  EXPECT_EQ(white_of(k->opens), "#/");
  ASSERT_EQ(k->comments, 2);
  EXPECT_STREQ(k->comment[0].open, "#");
  EXPECT_STREQ(k->comment[0].close, "\n");
  EXPECT_EQ(k->comment[0].open_n, 1);
  EXPECT_STREQ(k->comment[1].open, "/*");
  EXPECT_EQ(k->comment[1].close_n, 2);
  EXPECT_GT(reinterpret_cast<const char*>(k), m_base(t->mc));
  EXPECT_LT(reinterpret_cast<const char*>(k), t->mc->first.at);
  own.reset();

  // Nothing skipped is a definition too.
  (void)table_of(grammar_with("SKIP (NONE)"));
  ASSERT_EQ(lr2_open(&t, "AB.LRS", &why), LR2_OK) << why;
  own.reset(t);
  ASSERT_NE(t->skip_def, nullptr);
  EXPECT_EQ(white_of(t->skip_def->white), "");
  EXPECT_EQ(t->skip_def->comments, 0);
  EXPECT_EQ(t->skip_def->comment, nullptr);
}

// The loader of the last commit before SKIP existed loads the tables without a part as before
// and refuses those with one, rather than parse with its own skipping.
TEST(SkipTable, TheLoaderBeforeItRefusesIt) {
  ScratchDir dir;
  for (const char* skip : {"", "SKIP ('\\b\\t\\n\\v\\f\\r\\x1a ' '/*' ('*/'))", kWithSkip,
                           "SKIP (NONE)", "SKIP (' \\t\\n\\r')"}) {
    SCOPED_TRACE(skip);
    Bytes b = table_of(grammar_with(skip));
    bool part = b.size() != table_of(grammar_with("")).size();
    ASSERT_TRUE(save("T.LRS", b));
    LR2* t = nullptr;
    const char* why = nullptr;
    int32_t rc = tavo_test::legacy_lr2_open(&t, "T.LRS", &why);
    if (part) {
      EXPECT_EQ(rc, LR2_INVALID);
      EXPECT_STREQ(why, "bytes are left over after the table");
    } else {
      ASSERT_EQ(rc, LR2_OK) << why;
      EXPECT_EQ(t->separator, &lr_separator);
      tavo_test::legacy_lr2_free(t);
    }
  }
}

struct DamageRow {
  int line;
  void (*damage)(Bytes* b, size_t at);  // `at`: file offset of the part
  const char* reason;
};

const DamageRow kDamages[] = {
    {__LINE__, [](Bytes* b, size_t at) { (*b)[at] = 'X'; }, "bytes are left over after the table"},
    {__LINE__, [](Bytes* b, size_t at) { b->resize(at + 40), fix_length(b); },
     "bytes are left over after the table"},
    {__LINE__, [](Bytes* b, size_t at) { (*b)[at + 4] |= 1; },
     "the skip definition makes the byte 0 white space"},
    {__LINE__, [](Bytes* b, size_t at) { set_word(b, at + 36, 0x80000000u); },
     "a count is negative"},
    {__LINE__, [](Bytes* b, size_t at) { set_word(b, at + 36, 3); },
     "a text is not where the layout puts it"},
    {__LINE__, [](Bytes* b, size_t at) { set_word(b, at + 36, 1000); },
     "an array is larger than the file"},
    {__LINE__, [](Bytes* b, size_t at) { set_word(b, at + 40, 0); },
     "an array is not where the layout puts it"},
    {__LINE__, [](Bytes* b, size_t at) { set_word(b, at + 44, 0); }, "a name is missing"},
    {__LINE__, [](Bytes* b, size_t at) { set_word(b, at + 48, word_at(*b, at + 48) + 1); },
     "a text is not where the layout puts it"},
    {__LINE__, [](Bytes* b, size_t at) { (*b)[at + 60] = 0; },
     "a comment text of the skip definition is empty"},
    {__LINE__, [](Bytes* b, size_t) { b->pop_back(), fix_length(b); },
     "a text is not terminated inside the file"},
    {__LINE__, [](Bytes* b, size_t) { b->push_back(0), fix_length(b); },
     "bytes are left over after the skip definition"},
};

TEST(SkipTable, DamagedPartsAreRefused) {
  ScratchDir dir;
  const size_t at = table_of(grammar_with("")).size();
  const Bytes good = table_of(grammar_with(kWithSkip));
  for (const DamageRow& r : kDamages) {
    SCOPED_TRACE("row at line " + std::to_string(r.line));
    Bytes b = good;
    r.damage(&b, at);
    ASSERT_TRUE(save("T.LRS", b));
    LR2* t = reinterpret_cast<LR2*>(&b);
    const char* why = nullptr;
    EXPECT_EQ(lr2_open(&t, "T.LRS", &why), LR2_INVALID);
    EXPECT_STREQ(why, r.reason);
    EXPECT_EQ(t, reinterpret_cast<LR2*>(&b));
  }
}

}  // namespace
}  // namespace tavo
