#include "job/services/job_threads.h"

#include <pthread.h>

#include <mutex>
#include <set>

namespace tolvana {

namespace {

// Never destroyed: a detached thread may still note its end while the
// program exits.
struct ThreadList {
  std::mutex lock;
  std::set<int> running;
  int lastNumber = 0;
};
ThreadList& Threads() {
  static ThreadList* const threads = new ThreadList;
  return *threads;
}

struct ThreadStart {
  ThreadProcedure procedure;
  int value;
  int number;
};

void* RunThread(void* argument) {
  const ThreadStart start = *static_cast<ThreadStart*>(argument);
  delete static_cast<ThreadStart*>(argument);
  start.procedure(start.value);
  ThreadList& threads = Threads();
  std::lock_guard lock(threads.lock);
  threads.running.erase(start.number);
  return nullptr;
}

}  // namespace

int StartThread(ThreadProcedure procedure, int value) {
  ThreadList& threads = Threads();
  int number;
  {
    std::lock_guard lock(threads.lock);
    number = ++threads.lastNumber;
    threads.running.insert(number);
  }
  auto* start = new ThreadStart{procedure, value, number};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  const int failed = pthread_create(&thread, &attributes, RunThread, start);
  pthread_attr_destroy(&attributes);
  if (failed) {
    delete start;
    std::lock_guard lock(threads.lock);
    threads.running.erase(number);
    return 0;
  }
  return number;
}

bool ThreadRunning(int thread) {
  ThreadList& threads = Threads();
  std::lock_guard lock(threads.lock);
  return threads.running.count(thread) != 0;
}

int RunningThreadCount() {
  ThreadList& threads = Threads();
  std::lock_guard lock(threads.lock);
  return static_cast<int>(threads.running.size());
}

}  // namespace tolvana
