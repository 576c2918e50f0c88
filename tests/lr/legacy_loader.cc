// Compiles the loader kept in tests/lr/legacy/ in a namespace of its own: its exported names
// are renamed so that they stand beside the current ones, and everything else it uses (the
// records, the area files, the vectors) is the current library's.
#include "lr/legacy_loader.h"

#include <sys/stat.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "table/lr2.h"

#define lr2_build legacy_build
#define lr2_open legacy_open
#define lr_relocate legacy_relocate
#define lr2_free legacy_free

namespace legacy {
using namespace ::tavo;
#include "lr/legacy/lr2_c78e424.inc"
}  // namespace legacy

#undef lr2_build
#undef lr2_open
#undef lr_relocate
#undef lr2_free

namespace tavo_test {

int32_t legacy_lr2_open(tavo::LR2** lr, const char* ds, const char** reason) {
  return legacy::tavo::legacy_open(lr, ds, reason);
}

void legacy_lr2_free(tavo::LR2* lr) { legacy::tavo::legacy_free(lr); }

}  // namespace tavo_test
