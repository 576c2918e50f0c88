// The listing of a compile (".LR").
//
// The listing reads the grammar record in whatever state the compile reached and changes nothing
// in the grammar model. It is written through a U_OUT (support/u.h), so a failed or abandoned
// write never leaves a half-written listing behind.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace tavo {

struct LR;
struct LR_S;
struct LR_SKIP;
struct LR_WORDS;

// Writes the listing of `lr` to `lr->print_file`, replacing the whole file; sets `lr_status` to
// the printing text. A file that cannot be written leaves no trace and no message.
void lr_print(LR* lr);

// Prints the message part of the listing (the headers "No errors detected", "Severe errors",
// "Informational messages" and one line per message, as the listing shows them) to `f`; the
// counts of the last lr_error_count decide the headers.
void lr_print_messages(LR* lr, FILE* f);

// Prints the block of one state (number, actions, terminal transitions grouped by target,
// reduction with its reactions, kernel components) to the open listing `f`.
void lr_print_state(LR* lr, LR_S* S, FILE* f);

// Prints the block of the SKIP section (what is skipped: the white-space bytes and the comment
// forms, texts written as quoted strings of the grammar notation) to the open listing `f`.
void lr_print_skip(const LR_SKIP* k, FILE* f);

// Prints the block of the WORDS section (the word characters as a quoted string, the non
// terminal of names, and the keywords with their non terminals) to the open listing `f`.
void lr_print_words(const LR_WORDS* w, FILE* f);

// The catalogue messages that fill a message record, severe (`severe`) or informational, in the
// order in which the listing walks them (ORDER LR_MESS_WALKS); other views of the messages
// walk the same lists.
std::span<const int32_t> lr_print_walks(bool severe);

// One message of a compile, as the listing prints it: its catalogue entry (LR_MESS_*), number,
// the grammar line it names (0 for a global message), whether it is severe, and its text without
// the "Line 12  : 0013 " in front (a message of several lines keeps its line feeds).
struct LR_MESSAGE {
  int32_t mess = 0;
  int32_t number = 0;
  int32_t line = 0;
  bool severe = false;
  std::string text;
};

// The compile's messages as records, in the order of the listing (without its headers).
std::vector<LR_MESSAGE> lr_messages(LR* lr);

}  // namespace tavo
