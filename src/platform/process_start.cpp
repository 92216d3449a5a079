#include "platform/process_start.h"

#include <malloc.h>
#include <pthread.h>

#include <cstddef>

#include "platform/file_writer.h"

namespace kolven::platform {

namespace {

// The arenas the threads share: one, so that no thread reserves address space
// of its own for allocating. The workers allocate little once a figure has
// started, so they rarely wait for one another on it.
constexpr int kMallocArenas = 1;

// The stack of each thread the program starts. The system's default (the
// stack limit, commonly 8 MiB) is reserved whole per thread, which for a
// worker on each core is more address space than the run's own data; the
// workers' work is flat loops, never deep recursion.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr size_t kThreadStack = size_t(8) << 20;  // instrumented frames are larger
#else
constexpr size_t kThreadStack = size_t(1) << 20;
#endif

void setThreadStacks() {
  pthread_attr_t attributes;
  if (::pthread_attr_init(&attributes) != 0) return;
  if (::pthread_attr_setstacksize(&attributes, kThreadStack) == 0) ::pthread_setattr_default_np(&attributes);
  ::pthread_attr_destroy(&attributes);
}

}  // namespace

void prepareProcess() {
  ::mallopt(M_ARENA_MAX, kMallocArenas);
  setThreadStacks();
  takeOverSignals();
}

}  // namespace kolven::platform
