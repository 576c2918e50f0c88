// tavo_assert(condition): checks an invariant the code relies on, one that no input can break
// (what input can break is checked and reported where it is read). Off under NDEBUG (Release):
// the condition is then not evaluated. On otherwise (the test build): a false condition prints
// the file, the line and the condition to stderr and aborts.
//
// tavo_assert_msg(condition, message): the same, with a text that says what the condition
// promises (a string literal), printed after the condition.
//
// The header includes nothing, so that the code generated for a grammar, which sees it through
// support/x.h, meets no further macro names.
#pragma once

namespace tavo {

// Prints "FILE:LINE: assertion failed: CONDITION" to stderr and aborts.
[[noreturn]] void tavo_assert_fail(const char* condition, const char* file, int line);

// Prints "FILE:LINE: assertion failed: CONDITION: MESSAGE" to stderr and aborts.
[[noreturn]] void tavo_assert_fail_msg(const char* condition, const char* message,
                                       const char* file, int line);

}  // namespace tavo

#ifdef NDEBUG
// The condition stays an unevaluated operand, so names used only in asserts count as used.
#define tavo_assert(condition) static_cast<void>(sizeof((condition) ? 1 : 0))
#define tavo_assert_msg(condition, message) static_cast<void>(sizeof((condition) ? 1 : 0))
#else
#define tavo_assert(condition) \
  ((condition) ? static_cast<void>(0) : ::tavo::tavo_assert_fail(#condition, __FILE__, __LINE__))
#define tavo_assert_msg(condition, message)                                                  \
  ((condition) ? static_cast<void>(0)                                                        \
               : ::tavo::tavo_assert_fail_msg(#condition, message, __FILE__, __LINE__))
#endif
