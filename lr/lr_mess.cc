// The message catalogue and the progress texts, expanded from the rows of lr/lr_mess.h.
#include "lr/lr_mess.h"

#include <iterator>

#include "lr/lr.h"

namespace tavo {

namespace {

// The number a text carries: its first run of exactly four digits ("0001" in
// "Line %-4d: 0001 ..."), or -1.
constexpr int32_t lr__text_number(const char* t) {
  // Each pass of the outer loop consumes either one whole digit run or one other character, so
  // runs of other lengths are passed over entire. In "Line %-4d: 0001 ..." the "4" is a run of one
  // and is skipped, then "0001" gives 1; a run such as "00012" would not match.
  int32_t i = 0;
  while (t[i] != '\0') {
    int32_t n = 0;
    int32_t digits = 0;
    for (; t[i] >= '0' && t[i] <= '9'; ++i, ++digits) n = n * 10 + (t[i] - '0');
    if (digits == 4) return n;
    if (digits == 0) ++i;
  }
  return -1;
}

// The number column of every row is the number its text carries.
#define LR__MESS_CHECK(E, id, number, cls, counter, text) \
  static_assert(lr__text_number(text) == number, "the number of " #E " differs from its text");
#define LR__MESS_STATUS_CHECK(E, id, number, text) \
  static_assert(lr__text_number(text) == number, "the number of " #E " differs from its text");
LR_MESS_CATALOGUE(LR__MESS_CHECK)
LR_MESS_PROGRESS_TEXTS(LR__MESS_STATUS_CHECK)
#undef LR__MESS_CHECK
#undef LR__MESS_STATUS_CHECK

}  // namespace

// A const object at namespace scope has internal linkage by default; `extern` gives these the
// external linkage their declarations in the header need.
#define LR__MESS_TEXT(E, id, number, cls, counter, text) \
  extern constexpr const char* lr_error_##id##_text = text;
#define LR__MESS_STATUS_TEXT(E, id, number, text) \
  extern constexpr const char* lr_status_##id##_text = text;
LR_MESS_CATALOGUE(LR__MESS_TEXT)
LR_MESS_PROGRESS_TEXTS(LR__MESS_STATUS_TEXT)
#undef LR__MESS_TEXT
#undef LR__MESS_STATUS_TEXT

extern constexpr const char* lr_error_save_areas_text =
    "%s as there is more than one area in condensed version\n";
extern constexpr const char* lr_error_save_file_text =
    "%s as file '%s' could not be opened for binary output\n";
extern constexpr const char* lr_error_save_unsound_text =
    "%s as the condensed table fails its check: %s\n";
extern constexpr const char* lr_error_non_deter_line_text =
    "Line %-4d: %s in state %d on non terminal '%s' in rule '%s(%d)'\n";
extern constexpr const char* lr_error_non_deter_states_text =
    "- Existing action goes to state %d, current action goes to state %d\n";

// The table takes its pointers from the named constants instead of repeating the literals, because
// equal literals need not share an address and `lr_status` is compared by pointer.
#define LR__MESS_TEXT(E, id, number, cls, counter, text) lr_error_##id##_text,
#define LR__MESS_STATUS_TEXT(E, id, number, text) lr_status_##id##_text,
constinit const char* const lr_mess_texts[LR_MESS_COUNT] = {
    LR_MESS_CATALOGUE(LR__MESS_TEXT) LR_MESS_PROGRESS_TEXTS(LR__MESS_STATUS_TEXT)};
#undef LR__MESS_TEXT
#undef LR__MESS_STATUS_TEXT

// The number is the third column of both row shapes, so one variadic macro serves messages and
// progress rows.
#define LR__MESS_NUMBER(E, id, number, ...) number,
constinit const int32_t lr_mess_numbers[LR_MESS_COUNT] = {
    LR_MESS_CATALOGUE(LR__MESS_NUMBER) LR_MESS_PROGRESS_TEXTS(LR__MESS_NUMBER)};
#undef LR__MESS_NUMBER

#define LR__MESS_CLASS(E, id, number, cls, counter, text) LR_CLASS_##cls,
#define LR__MESS_STATUS_CLASS(E, id, number, text) LR_CLASS_PROGRESS,
constinit const LR_MESS_CLASS lr_mess_classes[LR_MESS_COUNT] = {
    LR_MESS_CATALOGUE(LR__MESS_CLASS) LR_MESS_PROGRESS_TEXTS(LR__MESS_STATUS_CLASS)};
#undef LR__MESS_CLASS
#undef LR__MESS_STATUS_CLASS

namespace {

// The counter of each message, in catalogue order.
using LR__COUNTER = int32_t& (*)(LR_ERRORS&);
// A function is used because a counter may be a nested path such as `non_deter.count`, which a
// pointer to member cannot express.
#define LR__MESS_COUNTER(E, id, number, cls, counter, text) \
  [](LR_ERRORS& e) -> int32_t& { return e.counter; },
constexpr LR__COUNTER lr__counters[] = {LR_MESS_CATALOGUE(LR__MESS_COUNTER)};
#undef LR__MESS_COUNTER

constexpr int32_t kMessages = static_cast<int32_t>(std::size(lr__counters));
static_assert(kMessages == LR_MESS_STATUS_INACTIVE, "one counter per message");

// Whether an earlier message of the catalogue counts in the same counter as `mess`.
bool lr__counted_before(LR_ERRORS* e, int32_t mess) {
  // Addresses are compared, not values, so two different counters that both hold 2 stay distinct.
  const int32_t* c = &lr__counters[mess](*e);
  for (int32_t i = 0; i < mess; ++i) {
    if (&lr__counters[i](*e) == c) return true;
  }
  return false;
}

}  // namespace

// Numbers have gaps and 10 occurs twice, so the index cannot be computed from the number; for 10
// the scan returns LR_MESS_NON_TERMINAL, the earlier row.
int32_t lr_mess_find(int32_t number) {
  for (int32_t i = 0; i < LR_MESS_COUNT; ++i) {
    if (lr_mess_numbers[i] == number) return i;
  }
  return -1;
}

int32_t* lr_mess_counter(LR_ERRORS* e, int32_t mess) {
  return mess >= 0 && mess < kMessages ? &lr__counters[mess](*e) : nullptr;
}

// Both sums restart from zero, so repeated calls do not accumulate. With `parse` 2, `save` 5,
// `rhss` 3 and the rest 0, `severe` becomes 2 + 1 = 3 and `info` 3.
void lr_mess_sums(LR_ERRORS* e) {
  e->info = 0;
  e->severe = 0;
  for (int32_t i = 0; i < kMessages; ++i) {
    // The first row that uses a counter decides its class; without this skip, `parse` would be
    // added three times.
    if (lr__counted_before(e, i)) continue;
    const int32_t n = lr__counters[i](*e);
    switch (lr_mess_classes[i]) {
      case LR_CLASS_INFO:
        e->info += n;
        break;
      case LR_CLASS_SEVERE_CODE:
        e->severe += n != 0 ? 1 : 0;
        break;
      default:
        e->severe += n;
        break;
    }
  }
}

constinit std::atomic<const char*> lr_status{lr_status_inactive_text};

}  // namespace tavo
