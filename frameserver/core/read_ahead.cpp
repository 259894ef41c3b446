#include "frameserver/core/read_ahead.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "frameserver/core/ahead_ticket.h"
#include "frameserver/core/frame_cache.h"

namespace tolvana::fs {

namespace ahead {

namespace {
thread_local Ticket* current_ticket = nullptr;

std::mutex count_lock;
int live_read_aheads = 0;
std::atomic<int> widest_window{0};
}  // namespace

Ticket*& CurrentTicket() { return current_ticket; }

int FramesAhead() { return widest_window.load(std::memory_order_relaxed); }

void CountReadAhead(int window, bool starts) {
  std::lock_guard lock(count_lock);
  live_read_aheads += starts ? 1 : -1;
  if (starts)
    widest_window = std::max(widest_window.load(), window);
  else if (live_read_aheads == 0)
    widest_window = 0;
}

}  // namespace ahead

namespace {

// One frame of the reader's: made ahead by a worker, or by the reader itself.
struct Job {
  enum class State {
    Queued,   // for the next free thread
    Running,  // a thread is making it
    Waiting,  // made ahead up to an in-order clip: waits for the reader to ask
    Done,
  };
  explicit Job(int frame) : n(frame) {}
  const int n;
  State state = State::Queued;
  ahead::Ticket ticket;
  FramePtr frame;
  std::exception_ptr error;
  // The error came of a frame made before the reader asked, before any
  // in-order clip made its frame: made again when asked, alone.
  bool failed_ahead = false;
  // Queued once more after it waited at an in-order clip that had made no
  // frame yet: now that it has, what it asks for can be made in advance.
  bool queued_again = false;
};
using JobPtr = std::shared_ptr<Job>;

class ReadAheadClip : public Clip {
 public:
  ReadAheadClip(ClipPtr child, int threads) : child_(std::move(child)), window_(threads) {
    vi_ = child_->GetVideoInfo();
    set_depth(child_->depth());
    ahead::CountReadAhead(window_, true);
    for (int i = 0; i < threads; ++i) workers_.emplace_back([this] { Work(); });
  }

  ~ReadAheadClip() override {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      jobs_.clear();
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
    ahead::CountReadAhead(window_, false);
  }

  // The jobs hold the frames; the child's clips cache their own.
  bool WantsCache() const override { return false; }

 protected:
  FramePtr MakeFrame(int n) override;
  void FillAudio(void* buffer, std::int64_t start, std::int64_t count) override {
    child_->GetAudio(buffer, start, count);
  }
  bool Parity(int n) override { return child_->GetParity(n); }

 private:
  void Work();
  // Makes the job's frame on this thread; called and returning with `lock` held.
  void Run(Job& job, std::unique_lock<std::mutex>& lock);
  void Plan(int n);

  const ClipPtr child_;
  const int window_;
  std::mutex mutex_;
  std::condition_variable wake_;      // for the workers: a job was queued, or the clip ends
  std::condition_variable finished_;  // for the reader: a job stopped running
  std::map<int, JobPtr> jobs_;        // by frame number
  int expected_ = -1;                 // the frame a reader in order asks for next
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

FramePtr ReadAheadClip::MakeFrame(int n) {
  std::unique_lock lock(mutex_);
  const bool in_order = n == expected_;
  if (!in_order) {
    // A jump: what was made ahead is of no use. Running jobs finish alone.
    JobPtr kept = jobs_.count(n) ? jobs_[n] : nullptr;
    jobs_.clear();
    if (kept) jobs_[n] = kept;
  }
  JobPtr& slot = jobs_[n];
  if (!slot) slot = std::make_shared<Job>(n);
  const JobPtr job = slot;
  job->ticket.asked.store(true, std::memory_order_release);
  // The frames after it are made ahead at once; after the first frame or
  // a jump, only once this one is made, so that a decoder starts from it.
  if (in_order) Plan(n);
  for (;;) {
    if (job->state == Job::State::Running) {
      finished_.wait(lock);
    } else if (job->state == Job::State::Done && job->failed_ahead) {
      job->state = Job::State::Queued;  // made again, now that it is asked for
      job->failed_ahead = false;
      job->error = nullptr;
    } else if (job->state != Job::State::Done) {
      Run(*job, lock);
    } else {
      break;
    }
  }
  jobs_.erase(jobs_.begin(), jobs_.upper_bound(n));
  if (!in_order) Plan(n);
  expected_ = n + 1;
  bool queued = false;
  for (auto& [m, waiting] : jobs_)
    if (waiting->state == Job::State::Waiting && !waiting->ticket.made_uses_ahead && !waiting->queued_again) {
      waiting->queued_again = true;
      waiting->state = Job::State::Queued;
      queued = true;
    }
  if (queued) wake_.notify_all();
  if (job->error) std::rethrow_exception(job->error);
  return job->frame;
}

void ReadAheadClip::Plan(int n) {
  const int last = std::min(vi_.num_frames - 1, n + window_);
  bool queued = false;
  for (int m = n + 1; m <= last; ++m) {
    JobPtr& slot = jobs_[m];
    if (slot) continue;
    slot = std::make_shared<Job>(m);
    queued = true;
  }
  if (queued) wake_.notify_all();
}

void ReadAheadClip::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    JobPtr next;
    wake_.wait(lock, [&] {
      if (stopping_) return true;
      for (auto& [m, job] : jobs_)
        if (job->state == Job::State::Queued) {
          next = job;
          return true;
        }
      return false;
    });
    if (stopping_) return;
    Run(*next, lock);
  }
}

void ReadAheadClip::Run(Job& job, std::unique_lock<std::mutex>& lock) {
  job.state = Job::State::Running;
  const bool asked = job.ticket.asked.load(std::memory_order_acquire);
  if (asked) {
    // Whatever was made for it while it waited, back into the cache.
    for (const ahead::HeldFrame& h : job.ticket.held)
      if (!h.clip.expired()) FrameCache::Instance().Insert(h.clip_id, h.n, h.frame, CacheUse::Ahead);
  }
  lock.unlock();
  FramePtr frame;
  std::exception_ptr error;
  bool waits = false;
  ahead::CurrentTicket() = &job.ticket;
  try {
    frame = child_->GetFrame(job.n);
  } catch (const ahead::NotYetAsked&) {
    waits = true;
  } catch (...) {
    error = std::current_exception();
  }
  ahead::CurrentTicket() = nullptr;
  lock.lock();
  if (waits) {
    // The reader may have asked meanwhile: then it goes on at once.
    job.state = job.ticket.asked.load(std::memory_order_acquire) ? Job::State::Queued : Job::State::Waiting;
    if (job.state == Job::State::Queued) wake_.notify_one();
  } else {
    job.state = Job::State::Done;
    job.frame = std::move(frame);
    job.error = error;
    job.failed_ahead = error && !asked && !job.ticket.made_in_order;
    job.ticket.held.clear();
  }
  finished_.notify_all();
}

}  // namespace

ClipPtr ReadAhead(ClipPtr clip, int threads) {
  if (threads <= 1 || !clip || !clip->GetVideoInfo().has_video()) return clip;
  return std::make_shared<ReadAheadClip>(std::move(clip), threads);
}

}  // namespace tolvana::fs
