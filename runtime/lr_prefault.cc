// The helper thread of note [prefault] (runtime/lr_prefault.h).
#include "runtime/lr_prefault.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "support/m.h"

namespace tavo {

namespace {

// Feeds address ranges to one worker thread: post() queues them under the mutex and signals, run()
// takes the oldest, and the destructor sets stop and joins before the shared members go away.
struct lr__prefault {
  std::mutex mu;
  std::condition_variable cv;
  std::vector<std::pair<const void*, const void*>> todo;
  bool stop = false;
  // Declared last, since members are built in declaration order and run() may use the others at
  // once.
  std::thread th;
  lr__prefault() : th([this] { run(); }) {}
  ~lr__prefault() {
    {
      std::lock_guard<std::mutex> hold(mu);
      stop = true;
    }
    cv.notify_one();
    th.join();
  }
  void post(const void* from, const void* to) {
    {
      std::lock_guard<std::mutex> hold(mu);
      todo.emplace_back(from, to);
    }
    cv.notify_one();
  }
  void run() {
    for (;;) {
      std::pair<const void*, const void*> r;
      {
        std::unique_lock<std::mutex> hold(mu);
        cv.wait(hold, [this] { return stop || !todo.empty(); });
        if (stop) return;
        r = todo.front();
        todo.erase(todo.begin());
      }
      // Called with the mutex released, so post() does not wait for the page work.
      m_make_present(r.first, r.second);
    }
  }
};

}  // namespace

void* lr_prefault_start() {
  try {
    return new lr__prefault();
  } catch (const std::exception&) {
    // A failed allocation or the std::system_error of std::thread ends here.
    return nullptr;
  }
}

void lr_prefault_post(void* h, const void* from, const void* to) {
  static_cast<lr__prefault*>(h)->post(from, to);
}

void lr_prefault_end(void* h) { delete static_cast<lr__prefault*>(h); }

}  // namespace tavo
