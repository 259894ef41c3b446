#include "job/services/job_threads.h"

#include <pthread.h>

#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "platform/gui/gui.h"

namespace tolvana {

namespace {

// Never destroyed: a detached thread may still note its end while the
// program exits.
struct ThreadList {
  std::mutex lock;
  std::set<int> running;
  std::map<int, int> windows;  // thread number -> the window it runs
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
  threads.windows.erase(start.number);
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

void SetThreadWindow(int thread, int window) {
  ThreadList& threads = Threads();
  std::lock_guard lock(threads.lock);
  if (threads.running.count(thread) != 0) threads.windows[thread] = window;
}

bool EndThreadThroughItsWindow(int thread, int timeoutMs) {
  int window = -1;
  {
    ThreadList& threads = Threads();
    std::lock_guard lock(threads.lock);
    if (threads.running.count(thread) == 0) return true;
    const auto found = threads.windows.find(thread);
    if (found != threads.windows.end()) window = found->second;
  }
  if (window >= 0) {
    gui::Event close;
    close.kind = gui::EventCloseWindow;
    close.window = window;
    gui::PostUserEvent(close);
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (ThreadRunning(thread)) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace tolvana
