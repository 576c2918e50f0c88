// The bytes of --tree=json, sexp and dot on a large generated text, held against fingerprints
// of the output the writer gave before it wrote through a buffer of its own (commit e28b9ab):
// texts of every byte but '"' and NUL (escapes of each form, UTF-8 of 2 to 4 bytes, bytes that
// are no UTF-8), texts longer than the writer's buffer, names that need quoting, hidden and
// collapsing nodes, groups nested deep, line feeds inside texts and in comments, error nodes of
// a recovered parse and a tree without strings, several texts on threads.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "e2e/e2e_util.h"

namespace tavo_e2e {
namespace {

const char kGrammar[] =
    "LR (NAME (W) TITLE ('tree output') RULES\n"
    " (DOC    (ITEM (ZERO))\n"
    "  ITEM   (PART)\n"
    "  PART   'quoted \"text\"' (TEXT)\n"
    "         'group|(x)'     (OPEN ITEM (ZERO) CLOSE)\n"
    "         'w\\xc3\\xa9rd'   (WORD)\n"
    "         'mark'          (MARK WORD)\n"
    "         'tab\\there'     (NUMBER)\n"
    "  TEXT   (OPEN_Q CHAR (ZERO) CLOSE_Q)\n"
    "  CHAR   ('\"' (NOT))\n"
    "  WORD   (LETTER (REPEAT))\n"
    "  LETTER ('abcdefghijklmnopqrstuvwxyz' (CHOICE))\n"
    "  NUMBER (DIGIT (REPEAT))\n"
    "  DIGIT  ('0123456789' (CHOICE))\n"
    "  OPEN_Q ('\"')\n"
    "  CLOSE_Q ('\"')\n"
    "  OPEN   ('(')\n"
    "  CLOSE  (')')\n"
    "  MARK   ('#')\n"
    " )\n"
    " STRING (TEXT WORD NUMBER)\n"
    " IGNORE (MARK)\n"
    " COLLAPSE (ITEM)\n"
    " EMPTY (DOC)\n"
    ")\n";

// A fixed sequence of pseudo-random numbers (a 64-bit linear congruential generator).
struct Dice {
  uint64_t state = 11;
  uint32_t next(uint32_t below) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return static_cast<uint32_t>(state >> 33) % below;
  }
};

// White space before an item: nothing, blanks, tabs, line feeds or a comment.
void space(Dice* d, std::string* s) {
  switch (d->next(6)) {
    case 0: break;
    case 1: s->append(1 + d->next(3), ' '); break;
    case 2: *s += "\t "; break;
    case 3: s->append(1 + d->next(2), '\n'); break;
    case 4: *s += "/* a\n comment */"; break;
    default: *s += ' '; break;
  }
}

// A quoted text of `n` bytes: any byte but '"' and NUL, with runs of plain letters, valid
// UTF-8 and bytes that look like escapes.
void quoted(Dice* d, size_t n, std::string* s) {
  static const char* const kPieces[] = {"\xc3\xa9", "\xe2\x94\x80", "\xf0\x9f\x99\x82",
                                        "\xed\xa0\x80", "\xc0\xaf",  "\\", "\n", "\r\n", "\t",
                                        "\x7f", "'", "|"};
  *s += '"';
  for (size_t k = 0; k < n;) {
    uint32_t pick = d->next(4);
    std::string piece;
    if (pick == 0) {
      piece = kPieces[d->next(std::size(kPieces))];
    } else if (pick == 1) {
      piece = std::string(1, static_cast<char>(1 + d->next(255)));
      if (piece[0] == '"') piece = "x";
    } else {
      piece = std::string(1 + d->next(8), static_cast<char>('a' + d->next(26)));
    }
    *s += piece;
    k += piece.size();
  }
  *s += '"';
}

// About `bytes` bytes of items; groups nest up to 40 deep, a few texts are longer than 64 KiB.
std::string generated(size_t bytes) {
  Dice d;
  std::string s;
  int depth = 0;
  while (s.size() < bytes || depth > 0) {
    space(&d, &s);
    uint32_t pick = d.next(16);
    if (s.size() >= bytes || (depth > 0 && pick < 3) || depth >= 40) {
      if (depth == 0) break;
      s += ')';
      --depth;
    } else if (pick < 6) {
      s += '(';
      ++depth;
    } else if (pick < 9) {
      quoted(&d, d.next(400) == 0 ? 70000 + d.next(10000) : d.next(12), &s);
    } else if (pick < 12) {
      s.append(1 + d.next(9), static_cast<char>('a' + d.next(26)));
    } else if (pick < 14) {
      s += '#';
      space(&d, &s);
      s.append(1 + d.next(4), 'm');
    } else {
      s += std::to_string(d.next(1000000));
    }
  }
  return s;
}

// FNV-1a, 64 bits.
uint64_t fingerprint(const std::string& s) {
  uint64_t h = 14695981039346656037u;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211u;
  return h;
}

TEST(TreeOutput, LargeTextsKeepTheirBytesInEveryForm) {
  TempDir d;
  write_file(d / "W.GR", kGrammar);
  ASSERT_EQ(run_tavo(d.path(), {"W.GR"}).code, 0);
  ASSERT_TRUE(exists(d / "W.LRS"));
  const std::string big = "BIG\xff\"\\|.TXT";  // a name that needs escapes in every form
  const std::string text = generated(600000);
  size_t longer = 0;  // texts longer than the writer's buffer
  for (size_t at = text.find('"'); at != std::string::npos;) {
    size_t end = text.find('"', at + 1);
    if (end - at > 65536) ++longer;
    at = text.find('"', end + 1);
  }
  ASSERT_GE(longer, 2u);
  write_file(d / big, text);
  write_file(d / "EMPTY.TXT", " /* nothing */\n  ");
  write_file(d / "BAD.TXT", "(x ) ) #1 (\"a\n\" (y #");
  struct Row {
    int line;
    std::vector<std::string> args;
    size_t size;
    uint64_t print;
  };
  const Row rows[] = {
      {__LINE__, {"--tree=json", "--max-errors=0", "W.LRS", big, "EMPTY.TXT", "BAD.TXT"},
       3137067, 0x5dcb2b77e313972eu},
      {__LINE__, {"--tree=sexp", "--max-errors=0", "-j", "3", "W.LRS", big, "EMPTY.TXT",
                  "BAD.TXT"},
       1087324, 0x610aaf3b0248c17eu},
      {__LINE__, {"--tree=dot", "--max-errors=0", "W.LRS", big, "EMPTY.TXT", "BAD.TXT"},
       3086533, 0xf636c223d0e3c49eu},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("row at line " + std::to_string(row.line));
    RunResult r = run_tavo(d.path(), row.args);
    EXPECT_EQ(r.code, 1) << r.err;  // BAD.TXT
    EXPECT_EQ(r.err,
              "BAD.TXT:1:6: error: expected '\"', '#', '(', '0'-'9', 'a'-'z' or end of text, found "
              "')'\nBAD.TXT:2:7: error: expected 'a'-'z', found end of text\n");
    EXPECT_EQ(r.out.size(), row.size);
    EXPECT_EQ(fingerprint(r.out), row.print) << std::hex << "0x" << fingerprint(r.out);
  }
}

// More names than the writer's first table of pieces holds: each of the 48 rules of ITEM has a
// name of its own, and the text uses every one, so the table grows while names are looked up.
TEST(TreeOutput, ManyNamesEachWrittenRight) {
  TempDir d;
  const std::string chars = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUV";
  std::string g = "LR (NAME (N) RULES (S (ITEM (REPEAT))\n ITEM";
  for (size_t i = 0; i < chars.size(); ++i) {
    g += " 'rule" + std::to_string(i) + "' ('" + chars[i] + "')\n";
  }
  g += "))\n";
  write_file(d / "N.GR", g);
  write_file(d / "N.TXT", chars + chars);
  RunResult r = run_tavo(d.path(), {"--check", "N.GR"});
  ASSERT_EQ(r.code, 0) << r.err;
  r = run_tavo(d.path(), {"N.GR"});
  ASSERT_EQ(r.code, 0) << r.out;
  r = run_tavo(d.path(), {"--tree=json", "N.LRS", "N.TXT"});
  ASSERT_EQ(r.code, 0) << r.err;
  size_t at = 0;
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t i = 0; i < chars.size(); ++i) {
      const std::string name = "\"name\":\"rule" + std::to_string(i) + "\"";
      at = r.out.find(name, at);
      ASSERT_NE(at, std::string::npos) << name << " (pass " << pass << ")";
      at += name.size();
    }
  }
}

}  // namespace
}  // namespace tavo_e2e
