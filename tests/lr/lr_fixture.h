// Grammar models for tests: a grammar text run through the read, the setup and the front-end
// phases 0203 to 0205 with the gates of the compile, without writing any output file except
// the listing of a severe count, which goes to a scratch directory.
#pragma once

#include <cstdint>
#include <string>

#include "lr/lr.h"

namespace tavo {

// Releases a record built by lr_fixture_model (phases 0206 and later may have run on it; a
// compact table, when built, must be released by the caller first); null is ignored.
void lr_fixture_free(LR* lr);

// How far the model got. The fixture owns the record: it is released with the fixture (or when
// another model is assigned to it), so a failing ASSERT releases it too.
struct LR_FIXTURE {
  LR* lr = nullptr;     // the record (in its compile area)
  int32_t stopped = 0;  // 0 when every requested phase ran; else the gate that ended the build:
                        // 202 setup, 203, 204 or 205
  int32_t severe = 0;   // severe count at the last gate

  LR_FIXTURE() = default;
  LR_FIXTURE(const LR_FIXTURE&) = delete;
  LR_FIXTURE& operator=(const LR_FIXTURE&) = delete;
  LR_FIXTURE(LR_FIXTURE&& o) noexcept : lr(o.release()), stopped(o.stopped), severe(o.severe) {}
  LR_FIXTURE& operator=(LR_FIXTURE&& o) noexcept {
    if (this != &o) {
      lr_fixture_free(lr);
      lr = o.release();
      stopped = o.stopped;
      severe = o.severe;
    }
    return *this;
  }
  ~LR_FIXTURE() { lr_fixture_free(lr); }

  // Hands the record to the caller, who releases it with lr_fixture_free.
  LR* release() {
    LR* r = lr;
    lr = nullptr;
    return r;
  }
};

// Reads `text` and builds the model up to and including phase `through` (203, 204 or 205),
// stopping at a gate with severe errors as the compile does. `name` is the caller's grammar
// name. The file names of the record point into a scratch directory of the test program.
// `lr_status` is left at the inactive text when phase 0205 ran; with `through` 203 the per-rule
// count block is already returned.
LR_FIXTURE lr_fixture_model(const char* text, int32_t through = 205, const char* name = "TEST");

// The scratch directory of the test program (created on first use), ending in "/".
const char* lr_fixture_dir();

// Non terminal, rule and component lookups for assertions.
LR_NT* lr_fixture_nt(LR* lr, const char* name);
// The action of `s` over the non terminal `name`, or null.
LR_A* lr_fixture_action(LR* lr, const LR_S* s, const char* name);
LR_R* lr_fixture_rule(LR* lr, int32_t rs);
LR_RC* lr_fixture_rc(LR* lr, int32_t rcs);

// The components of a rule written as the names of their non terminals (or their character
// sets) separated by single spaces.
const char* lr_fixture_rule_text(LR* lr, const LR_R* r);

// The rules of the non terminal `nt` from the front of its list, "label:components" separated
// by " | ", labelled by the rule's number or by its rule name.
std::string lr_fixture_rules_by_number(LR* lr, const char* nt);
std::string lr_fixture_rules_by_name(LR* lr, const char* nt);

// Every message the record holds for catalogue entry `mess`, printed as the listing prints it,
// concatenated in list order; for the messages that only a counter holds (0004 to 0007,
// 0101), the line the listing prints when the counter is set.
const char* lr_fixture_messages(LR* lr, int32_t mess);

}  // namespace tavo
