// The table loader of commit c78e424, the last one before tables could carry a SKIP definition
// (tests/lr/legacy/lr2_c78e424.inc), under names of its own, beside the current one.
#pragma once

#include <cstdint>

#include "table/lr2.h"

namespace tavo_test {

// lr2_open and lr2_free as that loader had them.
[[nodiscard]] int32_t legacy_lr2_open(tavo::LR2** lr, const char* ds, const char** reason);
void legacy_lr2_free(tavo::LR2* lr);

}  // namespace tavo_test
