// Generators of hostile inputs for the robustness tests: void-language texts made of random
// tokens and bytes, random grammars that are well formed in notation (random rule sets over a
// few non terminals and terminal non terminals, random option words and sections), and texts
// over the characters those grammars use.
#pragma once

#include <string>
#include <vector>

#include "e2e/robust_util.h"

namespace robust {

// A quoted void string holding `raw` (quotes doubled, backslashes escaped).
inline std::string void_quoted(const std::string& raw) {
  std::string s = "'";
  for (char c : raw) {
    if (c == '\'')
      s += "''";
    else if (c == '\\')
      s += "\\\\";
    else
      s += c;
  }
  return s + "'";
}

// A void text of random tokens: words (section, option and random ones), strings with escapes,
// unbalanced parentheses, binary bytes, and now and then an unterminated string at the end.
inline std::string random_void_text(Rng& r) {
  static const std::vector<std::string> words = {
      "LR",     "lr",     "NAME",      "TITLE",  "RULES",    "ZERO", "OPTIONAL", "IGNORE",
      "REPEAT", "CHOICE", "SECONDARY", "STRING", "DESCRIBE", "PATH", "SAVE",     "PRINT",
      "STRUCT", "CODE",   "NOT",       "MIXED",  "SEQUENCE", "A",    "B",        "C",
      "x",      "don't",  "*",         "-1",     "0",        "2"};
  static const std::vector<std::string> strings = {
      "'a'",      "''",     "'it''s'", "'\\101\\x41\\q'", "'\\777'", "'\\xffffffffff'", "'\\8'",
      "'a\\\nb'", "'\\\\'", "'\\'",    "'0123456789'",    "'\t\n'"};
  std::string s;
  if (r.chance(50)) s = "LR (";
  size_t n = r.below(200);
  for (size_t i = 0; i < n; ++i) {
    switch (r.below(8)) {
      case 0:
        s += "(";
        break;
      case 1:
        s += ")";
        break;
      case 2:
        s += r.pick(strings);
        break;
      case 3:
        s += static_cast<char>(1 + r.below(255));
        break;
      case 4:
        s += "\n";
        break;
      default:
        s += r.pick(words);
        break;
    }
    if (r.chance(70)) s += r.chance(80) ? " " : "\t";
  }
  if (r.chance(10)) s += "'unterminated";
  return s;
}

struct RandomGrammar {
  std::string text;                // the grammar file
  std::vector<std::string> texts;  // texts to parse with it
};

// A terminal: a quoted string over one of a few alphabets with random terminal option words.
inline std::string random_terminal(Rng& r, const std::string& alphabet) {
  static const std::vector<std::string> opts = {"CHOICE", "NOT", "MIXED", "SEQUENCE"};
  std::string raw;
  size_t n = 1 + r.below(4);
  for (size_t i = 0; i < n; ++i) raw += alphabet[r.below(alphabet.size())];
  std::string s = void_quoted(raw);
  std::string o;
  for (auto& w : opts) {
    if (r.chance(15)) o += (o.empty() ? "" : " ") + w;
  }
  if (r.chance(2)) o += (o.empty() ? "" : " ") + std::string("BOGUS");
  return o.empty() ? s : s + " (" + o + ")";
}

// Random rule sets: non terminals N0.. use later non terminals and terminal non terminals T0..
// (now and then earlier ones too, giving recursion), with random option words, rule names,
// anonymous further rules and property sections.
inline RandomGrammar random_grammar(Rng& r) {
  static const std::vector<std::string> alphabets = {"abc",    "0123456789", "+-*/()",
                                                     "xyzXYZ", "'\\ \n;",    "\x01\x7f\x80\xff"};
  static const std::vector<std::string> ntopts = {"ZERO",   "OPTIONAL", "REPEAT",   "CHOICE",
                                                  "IGNORE", "STRING",   "SECONDARY"};
  static const std::vector<std::string> sections = {"ZERO",   "OPTIONAL",  "REPEAT", "CHOICE",
                                                    "IGNORE", "SECONDARY", "STRING"};
  const std::string& alphabet = r.pick(alphabets);
  std::vector<std::string> nts, ts;
  for (size_t i = 0, n = 1 + r.below(5); i < n; ++i) nts.push_back("N" + std::to_string(i));
  for (size_t i = 0, n = 1 + r.below(4); i < n; ++i) ts.push_back("T" + std::to_string(i));
  std::string rules;
  for (size_t i = 0; i < nts.size(); ++i) {
    for (size_t j = 0, nr = 1 + r.below(2); j < nr; ++j) {
      std::vector<std::string> cand(nts.begin() + static_cast<long>(r.chance(80) ? i + 1 : 0),
                                    nts.end());
      cand.insert(cand.end(), ts.begin(), ts.end());
      std::string comps;
      for (size_t k = 0, nc = 1 + r.below(3); k < nc && !cand.empty(); ++k) {
        size_t at = r.below(cand.size());
        std::string m = cand[at];
        cand.erase(cand.begin() + static_cast<long>(at));
        std::string o;
        for (auto& w : ntopts) {
          bool terminal_nt = m[0] == 'T';
          if (r.chance(10) && (w != "SECONDARY" || terminal_nt)) o += (o.empty() ? "" : " ") + w;
        }
        comps += (comps.empty() ? "" : " ") + m + (o.empty() ? "" : " (" + o + ")");
      }
      std::string head = j == 0 ? nts[i] : (r.chance(50) ? "'r" + std::to_string(j) + "'" : "");
      if (j == 0 && r.chance(30)) head += " 'q'";
      rules += head + " (" + comps + ")\n";
    }
  }
  for (auto& t : ts) {
    for (size_t j = 0, nr = 1 + r.below(2); j < nr; ++j) {
      std::string comps;
      for (size_t k = 0, nc = 1 + r.below(2); k < nc; ++k) {
        comps += (comps.empty() ? "" : " ") + random_terminal(r, alphabet);
      }
      rules += (j == 0 ? t : std::string()) + " (" + comps + ")\n";
    }
  }
  std::vector<std::string> all = nts;
  all.insert(all.end(), ts.begin(), ts.end());
  std::string secs;
  for (auto& s : sections) {
    if (r.chance(15)) secs += s + " (" + r.pick(all) + ")\n";
  }
  if (r.chance(30)) secs += "DESCRIBE (" + all[0] + " ('first') " + r.pick(all) + " ('x'))\n";
  if (r.chance(50)) secs += "PRINT\n";
  if (r.chance(20)) secs += "STRUCT\n";
  if (r.chance(20)) secs += "CODE\n";
  if (r.chance(30)) secs += "TITLE ('random')\n";
  RandomGrammar g;
  g.text = "LR (NAME (G) RULES (\n" + rules + ")\n" + secs + ")\n";
  for (int i = 0; i < 3; ++i) {
    std::string t;
    for (size_t k = 0, n = r.below(30); k < n; ++k) {
      t += r.chance(15) ? ' ' : alphabet[r.below(alphabet.size())];
    }
    g.texts.push_back(t);
  }
  g.texts.push_back("");
  std::string bytes;
  for (int k = 0; k < 20; ++k) bytes += static_cast<char>(r.below(256));
  g.texts.push_back(bytes);
  return g;
}

}  // namespace robust
