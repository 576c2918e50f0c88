// The message catalogue as the listing prints it: every number once (0010 with its short form),
// each in the class its range gives it, and each counter summed into the outcome of a compile.
#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <string>

#include "lr/lr_fixture.h"
#include "lr/lr_mess.h"

namespace tavo {
namespace {

// The catalogue by number range: reader 0001 to 0003, severe 0004 to 0038 (0008 holds a result
// code), informational 0101 to 0111 and 0113, progress texts 0200 to 0212; then the sections
// beyond the classic catalogue: WORDS 0040, 0041 and 0115, COLLAPSE 0045 and 0118.
struct Range {
  int line;
  int32_t first;
  int32_t last;
  LR_MESS_CLASS cls;
};

const Range kRanges[] = {
    {__LINE__, 1, 3, LR_CLASS_READER},      {__LINE__, 4, 7, LR_CLASS_SEVERE},
    {__LINE__, 8, 8, LR_CLASS_SEVERE_CODE}, {__LINE__, 9, 38, LR_CLASS_SEVERE},
    {__LINE__, 101, 113, LR_CLASS_INFO},    {__LINE__, 200, 212, LR_CLASS_PROGRESS},
    {__LINE__, 40, 41, LR_CLASS_SEVERE},    {__LINE__, 115, 115, LR_CLASS_INFO},
    {__LINE__, 45, 45, LR_CLASS_SEVERE},    {__LINE__, 118, 118, LR_CLASS_INFO},
};

// The one number with two entries: 0010 and its short form.
constexpr int32_t kTwoForms = 10;

TEST(MessageCatalogue, EveryNumberOnceInTheClassOfItsRange) {
  int32_t covered = 0;
  for (const Range& r : kRanges) {
    for (int32_t number = r.first; number <= r.last; ++number) {
      SCOPED_TRACE("row at line " + std::to_string(r.line) + ", number " + std::to_string(number));
      int32_t entries = 0;
      for (int32_t i = 0; i < LR_MESS_COUNT; ++i) {
        if (lr_mess_numbers[i] != number) continue;
        ++entries;
        EXPECT_EQ(lr_mess_classes[i], r.cls) << i;
      }
      EXPECT_EQ(entries, number == kTwoForms ? 2 : 1);
      covered += entries;
      ASSERT_GE(lr_mess_find(number), 0);
      EXPECT_EQ(lr_mess_numbers[lr_mess_find(number)], number);
    }
  }
  EXPECT_EQ(covered, LR_MESS_COUNT);  // no entry outside the ranges
  EXPECT_EQ(lr_mess_find(kTwoForms), LR_MESS_NON_TERMINAL);
  EXPECT_EQ(lr_mess_numbers[LR_MESS_NT_OPTION], kTwoForms);
  for (int32_t absent : {0, 39, 100, 114, 199, 213}) {
    EXPECT_EQ(lr_mess_find(absent), -1) << absent;
  }
}

// Recording one message, and nothing else, is one severe error for every severe class and one
// informational message, with no severe error, for every informational one.
TEST(MessageCatalogue, EverySevereMessageFailsTheCompile) {
  LR_FIXTURE f = lr_fixture_model("LR (TITLE ('t') RULES (S ('s')))");  // frees its record
  ASSERT_EQ(f.stopped, 0);
  LR* lr = f.lr;
  ASSERT_EQ(lr_error_count(lr), 0);
  for (int32_t mess = 0; mess < LR_MESS_STATUS_INACTIVE; ++mess) {
    SCOPED_TRACE(lr_mess_texts[mess]);
    lr->errors = LR_ERRORS{};
    int32_t* counter = lr_mess_counter(&lr->errors, mess);
    ASSERT_NE(counter, nullptr);
    lr_error_record(lr, counter, 1);
    const bool info = lr_mess_classes[mess] == LR_CLASS_INFO;
    EXPECT_EQ(lr_error_count(lr), info ? 0 : 1);
    EXPECT_EQ(lr->errors.info, info ? 1 : 0);
  }
  // Any result code of a failed save is one severe error.
  lr->errors = LR_ERRORS{};
  *lr_mess_counter(&lr->errors, LR_MESS_SAVE) = LR_SAVE_UNSOUND;
  EXPECT_EQ(lr_error_count(lr), 1);
  lr->errors = LR_ERRORS{};
  for (int32_t mess = LR_MESS_STATUS_INACTIVE; mess <= LR_MESS_COUNT; ++mess) {
    EXPECT_EQ(lr_mess_counter(&lr->errors, mess), nullptr) << mess;
  }
  EXPECT_EQ(lr_mess_counter(&lr->errors, -1), nullptr);
}

// Every counter of LR_ERRORS is the counter of a catalogue message, so a counter added without
// its row fails here; only the reader messages share one.
TEST(MessageCatalogue, EveryCounterBelongsToOneMessage) {
  static_assert(sizeof(LR_ERRORS) % sizeof(int32_t) == 0);
  LR_ERRORS e{};
  const char* base = reinterpret_cast<const char*>(&e);
  std::set<size_t> offsets;
  for (int32_t mess = 0; mess < LR_MESS_STATUS_INACTIVE; ++mess) {
    const char* c = reinterpret_cast<const char*>(lr_mess_counter(&e, mess));
    const bool shared = lr_mess_classes[mess] == LR_CLASS_READER;
    const bool fresh = offsets.insert(static_cast<size_t>(c - base)).second;
    EXPECT_TRUE(fresh || shared) << lr_mess_texts[mess];
    if (shared) {
      EXPECT_EQ(lr_mess_counter(&e, mess), &e.parse);
    }
  }
  // The sums themselves and the counter that no message uses.
  offsets.insert(offsetof(LR_ERRORS, info));
  offsets.insert(offsetof(LR_ERRORS, severe));
  offsets.insert(offsetof(LR_ERRORS, sub_choices));
  for (size_t at = 0; at < sizeof(LR_ERRORS); at += sizeof(int32_t)) {
    EXPECT_EQ(offsets.count(at), 1U) << "no message counts in the field at byte " << at;
  }
  EXPECT_EQ(offsets.size(), sizeof(LR_ERRORS) / sizeof(int32_t));
}

}  // namespace
}  // namespace tavo
