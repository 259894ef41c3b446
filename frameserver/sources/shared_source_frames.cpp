#include "frameserver/sources/shared_source_frames.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/futex.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

namespace tolvana::fs {

namespace {

constexpr char kMagic[16] = "tolvana-frames2";
constexpr std::size_t kKeyBytes = 1024;
// The frames kept: as many as fit in 48 MiB, or a 64th of the machine's
// memory when that is less, within the bounds. The runs that share read
// within a few frames of each other (a run ahead waits for a slower one
// close behind), and a sample waiting for a run takes its frame as soon as
// it is made; each page of the store costs every program a fault when it
// first touches it, which on a virtual machine costs about what decoding a
// frame's worth does.
constexpr std::size_t kStoreBytes = std::size_t{48} << 20;
constexpr int kMinSlots = 8, kMaxSlots = 32;

std::size_t StoreBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES), page_size = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || page_size <= 0) return kStoreBytes;
  return std::min(kStoreBytes, std::size_t(pages) / 64 * std::size_t(page_size));
}
// A claim with no frame made for this long is given up: its program
// stopped reading or went. What a run that leads promises (its next frame,
// to come soon) holds for a few frames' time at its pace, within the bounds:
// a script that reads a few frames only stops without a word.
constexpr std::int64_t kStaleNs = 250'000'000;
constexpr std::int64_t kLeastPromiseNs = 100'000'000;
// At most this many programs follow the runs; a run about to write over a
// frame one of them, close behind, has not taken yet waits for it (so that
// the slower of two programs sets the pace and neither decodes again), for
// at most kHoldNs each time.
constexpr int kFollowers = 16;
constexpr std::int64_t kHoldNs = 250'000'000;
// How long a wait sleeps before it looks again at who is making the frame.
constexpr std::int64_t kWaitSliceNs = 10'000'000;
// A run waits for a lead this few frames before it. A sample waits for a
// lead that comes to it within kSampleWaitsNs at the pace it keeps now (its
// time a frame over the last frames it made, known once it has led for
// kPaceFrames); decoding the sample here means decoding from the key frame
// before it.
constexpr int kRunWaitsFrames = 10;
constexpr std::int64_t kSampleWaitsNs = 4'000'000'000;
constexpr int kPaceFrames = 10;
// The store's file locks: byte 0 while a program attaches or leaves, byte 1
// (shared) while it reads.
constexpr off_t kSetupByte = 0, kReadingByte = 1;

static_assert(std::atomic<std::uint32_t>::is_always_lock_free && std::atomic<std::uint64_t>::is_always_lock_free &&
              std::atomic<std::int64_t>::is_always_lock_free);

// A claim or a lead: the frame and the program's process id, with a bit for
// a claim that is a run's promise (process ids stay below 2^22).
constexpr std::uint32_t kPromise = 1u << 31;
constexpr std::uint64_t Mark(int frame, std::uint32_t pid, bool promise = false) {
  return std::uint64_t(std::uint32_t(frame)) << 32 | pid | (promise ? kPromise : 0);
}
constexpr int MarkedFrame(std::uint64_t mark) { return int(mark >> 32); }
constexpr std::uint32_t MarkedPid(std::uint64_t mark) { return std::uint32_t(mark) & ~kPromise; }
constexpr bool MarkedPromise(std::uint64_t mark) { return std::uint32_t(mark) & kPromise; }

struct alignas(64) Slot {
  std::atomic<std::uint32_t> seq;        // odd while the frame is written
  std::atomic<std::uint32_t> reserved;   // its memory is reserved
  std::atomic<std::int32_t> frame;       // the frame held, -1 none
  std::atomic<std::uint64_t> claim;      // who makes which frame for it; 0 none
  std::atomic<std::int64_t> claimed_at;  // when (monotonic nanoseconds)
};

struct Header {
  char magic[16];
  std::uint64_t frame_bytes;
  std::uint32_t slots;
  std::uint32_t key_bytes;
  char key[kKeyBytes];
  std::atomic<std::uint32_t> attached;  // programs reading (one that was killed stays counted)
  std::atomic<std::uint64_t> lead;      // the run furthest on: its last frame made
  std::atomic<std::int64_t> lead_at;
  std::atomic<std::int64_t> lead_pace;  // nanoseconds a frame, a running mean
  std::atomic<std::int32_t> lead_made;  // frames made since it began to lead
  // The programs that take the runs' frames: where each took its last.
  struct Follower {
    std::atomic<std::uint32_t> pid;
    std::atomic<std::uint32_t> at;  // frame + 1; 0 none yet
    std::atomic<std::int64_t> at_time;
  } followers[kFollowers];
};

// How long what the lead promises holds.
std::int64_t PromiseNs(const Header& h) {
  const std::int64_t pace =
      h.lead_made.load(std::memory_order_relaxed) >= 2 ? h.lead_pace.load(std::memory_order_relaxed) : 0;
  return std::clamp<std::int64_t>(8 * pace, kLeastPromiseNs, kStaleNs);
}

// Whether the lead, a live run of another program at lead_frame before s,
// comes to frame s soon enough to wait for it.
bool LeadComesSoon(const Header& h, int s, int lead_frame, std::int64_t now, SharedSourceFrames::Reading reading) {
  if (now - h.lead_at.load(std::memory_order_relaxed) >= PromiseNs(h)) return false;
  if (reading == SharedSourceFrames::Reading::Run) return s - lead_frame <= kRunWaitsFrames;
  // Until the lead's pace is known, the sample waits and looks again.
  if (h.lead_made.load(std::memory_order_relaxed) < kPaceFrames) return true;
  return double(s - lead_frame) * double(h.lead_pace.load(std::memory_order_relaxed)) <= double(kSampleWaitsNs);
}

std::int64_t Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return std::int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

bool Alive(std::uint32_t pid) { return pid != 0 && (kill(pid_t(pid), 0) == 0 || errno == EPERM); }

// Whether a slot's claim still holds: it made a frame lately enough (a
// promise for a few frames' time at the lead's pace, a claim for kStaleNs),
// and its program, `self` or another that lives, reads on.
bool ClaimHolds(const Header& h, const Slot& slot, std::uint64_t claim, std::int64_t now, std::uint32_t self) {
  if (!claim) return false;
  const std::int64_t holds = MarkedPromise(claim) ? PromiseNs(h) : kStaleNs;
  return now - slot.claimed_at.load(std::memory_order_relaxed) < holds &&
         (MarkedPid(claim) == self || Alive(MarkedPid(claim)));
}

void WaitChange(std::atomic<std::uint32_t>& word, std::uint32_t seen) {
  timespec slice{0, kWaitSliceNs};
  syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAIT, seen, &slice, nullptr, 0);
}

void WakeAll(std::atomic<std::uint32_t>& word) {
  syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAKE, INT32_MAX, nullptr, nullptr, 0);
}

bool LockByte(int fd, off_t byte, short type, bool wait) {
  struct flock l {};
  l.l_type = type;
  l.l_whence = SEEK_SET;
  l.l_start = byte;
  l.l_len = 1;
  while (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &l) != 0)
    if (errno != EINTR) return false;
  return true;
}

void UnlockByte(int fd, off_t byte) { LockByte(fd, byte, F_UNLCK, false); }

// Whether another open of the store holds byte 1: a program reads it.
bool SomeoneReads(int fd) {
  struct flock l {};
  l.l_type = F_WRLCK;
  l.l_whence = SEEK_SET;
  l.l_start = kReadingByte;
  l.l_len = 1;
  return fcntl(fd, F_OFD_GETLK, &l) == 0 && l.l_type != F_UNLCK;
}

std::string NamePrefix() { return "tolvana-frames-" + std::to_string(getuid()) + "-"; }

std::uint64_t Fnv1a(const std::string& text) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  return h;
}

std::size_t FrameBytes(const VideoInfo& vi) { return (PackedSize(*Frame::Create(vi)) + 63) / 64 * 64; }

// Stores no program reads any more, left by programs that were killed.
void RemoveAbandonedStores(const std::string& ours) {
  DIR* dir = opendir("/dev/shm");
  if (!dir) return;
  const std::string prefix = NamePrefix();
  while (const dirent* e = readdir(dir)) {
    std::string name = "/";
    name += e->d_name;
    if (name.compare(1, prefix.size(), prefix) != 0 || name == ours) continue;
    const int fd = shm_open(name.c_str(), O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) continue;
    if (LockByte(fd, kSetupByte, F_WRLCK, false)) {
      if (!SomeoneReads(fd)) shm_unlink(name.c_str());
      UnlockByte(fd, kSetupByte);
    }
    close(fd);
  }
  closedir(dir);
}

// The stores this program reads: one source opened twice here shares
// nothing through its store (the frames are shared between programs). Never
// destroyed: a source may go after the program's statics, at its exit.
struct AttachedHere {
  std::mutex lock;
  std::set<std::string> names;
};
AttachedHere& Here() {
  static AttachedHere* here = new AttachedHere;
  return *here;
}

}  // namespace

struct SharedSourceFrames::Layout {
  static std::size_t SlotsOffset() { return (sizeof(Header) + 63) / 64 * 64; }
  static std::size_t DataOffset(int slots) {
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    return (SlotsOffset() + sizeof(Slot) * std::size_t(slots) + page - 1) / page * page;
  }
  static Header& HeaderOf(void* map) { return *static_cast<Header*>(map); }
  static Slot& SlotOf(void* map, int i) { return reinterpret_cast<Slot*>(static_cast<char*>(map) + SlotsOffset())[i]; }
  static std::uint8_t* DataOf(void* map, int i) {
    const Header& h = HeaderOf(map);
    return static_cast<std::uint8_t*>(map) + DataOffset(int(h.slots)) + std::size_t(i) * h.frame_bytes;
  }
};

std::string SharedFramesKey(const std::string& path, int track, const VideoInfo& vi, int width, int height,
                            int resizer) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return {};
  char fields[256];
  std::snprintf(fields, sizeof fields, "|%llu|%llu|%lld|%lld.%09ld|%d|%d|%dx%d|%dx%d|%d", (unsigned long long)st.st_dev,
                (unsigned long long)st.st_ino, (long long)st.st_size, (long long)st.st_mtim.tv_sec, st.st_mtim.tv_nsec,
                track, int(vi.pixel_type), vi.width, vi.height, width, height, resizer);
  return path + fields;
}

std::string SharedFramesName(const std::string& key) {
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", (unsigned long long)Fnv1a(key));
  std::string name = "/";
  name += NamePrefix();
  return name + hash;
}

std::unique_ptr<SharedSourceFrames> SharedSourceFrames::Attach(const std::string& key, const VideoInfo& vi,
                                                               int frames) {
  if (key.empty() || key.size() >= kKeyBytes || frames < 1) return nullptr;
  const std::string name = SharedFramesName(key);
  {
    const std::lock_guard lock(Here().lock);
    if (!Here().names.insert(name).second) return nullptr;
  }
  std::unique_ptr<SharedSourceFrames> store = Open(name, key, vi, frames);
  if (!store) {
    const std::lock_guard lock(Here().lock);
    Here().names.erase(name);
  }
  return store;
}

std::unique_ptr<SharedSourceFrames> SharedSourceFrames::Open(const std::string& name, const std::string& key,
                                                             const VideoInfo& vi, int frames) {
  const std::size_t frame_bytes = FrameBytes(vi);
  const int slots = int(std::clamp<std::size_t>(StoreBytes() / frame_bytes, kMinSlots, kMaxSlots));
  const std::size_t total = Layout::DataOffset(slots) + frame_bytes * std::size_t(slots);
  RemoveAbandonedStores(name);

  const int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return nullptr;
  // Only a store of this user's own: anyone may make a file of that name.
  struct stat owner {};
  if (fstat(fd, &owner) != 0 || owner.st_uid != getuid() || (owner.st_mode & 077) != 0 ||
      !LockByte(fd, kSetupByte, F_WRLCK, true)) {
    close(fd);
    return nullptr;
  }
  void* map = MAP_FAILED;
  auto give_up = [&]() -> std::unique_ptr<SharedSourceFrames> {
    if (map != MAP_FAILED) munmap(map, total);
    UnlockByte(fd, kSetupByte);
    close(fd);
    return nullptr;
  };
  const bool alone = !SomeoneReads(fd);
  if (alone) {
    // What is there is left from programs that went: made anew. The head is
    // reserved now, each frame's memory when it is first written (a write
    // into shared memory that has no room ends the program).
    if (ftruncate(fd, 0) != 0 || ftruncate(fd, off_t(total)) != 0 ||
        posix_fallocate(fd, 0, off_t(Layout::DataOffset(slots))) != 0)
      return give_up();
  } else {
    struct stat st {};
    if (fstat(fd, &st) != 0 || std::size_t(st.st_size) != total) return give_up();
  }
  map = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (map == MAP_FAILED) return give_up();
  Header& h = Layout::HeaderOf(map);
  if (alone) {
    h.frame_bytes = frame_bytes;
    h.slots = std::uint32_t(slots);
    h.key_bytes = std::uint32_t(key.size());
    std::memcpy(h.key, key.data(), key.size());
    for (int i = 0; i < slots; ++i) Layout::SlotOf(map, i).frame.store(-1);
    std::memcpy(h.magic, kMagic, sizeof kMagic);
  } else if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.frame_bytes != frame_bytes ||
             h.slots != std::uint32_t(slots) || h.key_bytes != key.size() ||
             std::memcmp(h.key, key.data(), key.size()) != 0) {
    return give_up();
  }
  if (!LockByte(fd, kReadingByte, F_RDLCK, false)) return give_up();
  h.attached.fetch_add(1);
  // A follower's place of its own, taken over from a program that went;
  // none when every place is taken.
  const std::uint32_t pid = std::uint32_t(getpid());
  int follower = -1;
  for (int i = 0; i < kFollowers && follower < 0; ++i) {
    Header::Follower& f = h.followers[i];
    std::uint32_t was = f.pid.load();
    if ((was == 0 || !Alive(was)) && f.pid.compare_exchange_strong(was, pid)) {
      f.at.store(0);
      follower = i;
    }
  }
  UnlockByte(fd, kSetupByte);
  return std::unique_ptr<SharedSourceFrames>(new SharedSourceFrames(fd, name, map, total, vi, frames, follower));
}

SharedSourceFrames::SharedSourceFrames(int fd, std::string name, void* map, std::size_t map_bytes, VideoInfo vi,
                                       int frames, int follower)
    : fd_(fd),
      name_(std::move(name)),
      map_(map),
      map_bytes_(map_bytes),
      vi_(vi),
      frames_(frames),
      pid_(std::uint32_t(getpid())),
      follower_(follower) {}

SharedSourceFrames::~SharedSourceFrames() {
  LockByte(fd_, kSetupByte, F_WRLCK, true);
  Header& h = Layout::HeaderOf(map_);
  // Whoever waits for a frame this program claimed makes it now.
  for (int i = 0; i < int(h.slots); ++i) {
    Slot& slot = Layout::SlotOf(map_, i);
    std::uint64_t claim = slot.claim.load();
    if (claim && MarkedPid(claim) == pid_ && slot.claim.compare_exchange_strong(claim, 0)) WakeAll(slot.seq);
  }
  std::uint64_t lead = h.lead.load();
  if (lead && MarkedPid(lead) == pid_) h.lead.compare_exchange_strong(lead, 0);
  h.attached.fetch_sub(1);
  if (follower_ >= 0) h.followers[follower_].pid.store(0);
  UnlockByte(fd_, kReadingByte);
  if (!SomeoneReads(fd_)) {
    struct stat ours {
    }, named{};
    const std::string path = "/dev/shm" + name_;
    if (fstat(fd_, &ours) == 0 && stat(path.c_str(), &named) == 0 && ours.st_ino == named.st_ino)
      shm_unlink(name_.c_str());
  }
  UnlockByte(fd_, kSetupByte);
  munmap(map_, map_bytes_);
  close(fd_);
  const std::lock_guard lock(Here().lock);
  Here().names.erase(name_);
}

int SharedSourceFrames::slots() const { return int(Layout::HeaderOf(map_).slots); }

bool SharedSourceFrames::Shared() const { return Layout::HeaderOf(map_).attached.load(std::memory_order_relaxed) > 1; }

FramePtr SharedSourceFrames::Take(int s, Reading reading) {
  if (!Shared() || s < 0 || s >= frames_) return nullptr;
  if (reading == Reading::Run) Follows(s);
  Header& h = Layout::HeaderOf(map_);
  Slot& slot = Layout::SlotOf(map_, s % slots());
  const std::int64_t started = Now();
  for (;;) {
    const std::uint32_t seq = slot.seq.load(std::memory_order_acquire);
    if (seq & 1) {
      // Being written: a moment, unless its writer went in the middle.
      if (Now() - started >= kStaleNs) return nullptr;
      WaitChange(slot.seq, seq);
      continue;
    }
    if (slot.frame.load(std::memory_order_acquire) == s) {
      FramePtr frame = Frame::Create(vi_);
      UnpackPlanes(Layout::DataOf(map_, s % slots()), *frame);
      std::atomic_thread_fence(std::memory_order_acquire);
      if (slot.seq.load(std::memory_order_relaxed) == seq) return frame;
      continue;  // written over meanwhile
    }
    const std::int64_t now = Now();
    std::uint64_t claim = slot.claim.load(std::memory_order_acquire);
    const bool claim_live = ClaimHolds(h, slot, claim, now, pid_);
    if (claim_live && MarkedFrame(claim) == s) {
      if (MarkedPid(claim) == pid_) return nullptr;  // claimed for this program's run
      WaitChange(slot.seq, seq);
      continue;
    }
    // Another program's run, a little before s, comes to it soon.
    const std::uint64_t lead = h.lead.load(std::memory_order_acquire);
    if (lead && MarkedPid(lead) != pid_ && MarkedFrame(lead) < s &&
        LeadComesSoon(h, s, MarkedFrame(lead), now, reading) && Alive(MarkedPid(lead))) {
      WaitChange(slot.seq, seq);
      continue;
    }
    // Made here. A run claims it, unless another frame of the slot is
    // claimed; a sample is the run's to make when the run comes to it.
    if (reading == Reading::Run && !claim_live && slot.claim.compare_exchange_strong(claim, Mark(s, pid_)))
      slot.claimed_at.store(now, std::memory_order_relaxed);
    return nullptr;
  }
}

// This program's run comes to frame s: it has what is before.
void SharedSourceFrames::Follows(int s) {
  if (follower_ < 0) return;
  Header::Follower& f = Layout::HeaderOf(map_).followers[follower_];
  f.at_time.store(Now(), std::memory_order_relaxed);
  std::uint32_t at = f.at.load(std::memory_order_relaxed);
  while (at < std::uint32_t(s) + 1 && !f.at.compare_exchange_weak(at, std::uint32_t(s) + 1)) {
  }
  WakeAll(f.at);
}

// Before frame `held` of a slot is written over: another program's run,
// close behind and reading on, has still to take it.
void SharedSourceFrames::HoldFor(int held, int s) {
  if (held < 0) return;
  Header& h = Layout::HeaderOf(map_);
  const std::int64_t started = Now();
  for (Header::Follower& f : h.followers) {
    for (;;) {
      const std::uint32_t pid = f.pid.load(std::memory_order_relaxed);
      const std::uint32_t at = f.at.load(std::memory_order_acquire);
      const std::int64_t now = Now();
      if (pid == 0 || pid == pid_ || at == 0 || int(at) - 1 > held || int(at) - 1 < s - 2 * slots() ||
          now - f.at_time.load(std::memory_order_relaxed) >= kStaleNs || now - started >= kHoldNs || !Alive(pid))
        break;
      WaitChange(f.at, at);
    }
  }
}

void SharedSourceFrames::Publish(int s, const Frame& frame) {
  if (!Shared() || s < 0 || s >= frames_) return;
  Header& h = Layout::HeaderOf(map_);
  Slot& slot = Layout::SlotOf(map_, s % slots());
  if (const int held = slot.frame.load(std::memory_order_relaxed); held < s) HoldFor(held, s);
  // A newer frame of the slot is kept: the runs that go on read near it.
  std::uint32_t seq = slot.seq.load(std::memory_order_acquire);
  if (!(seq & 1) && slot.frame.load(std::memory_order_relaxed) < s &&
      slot.seq.compare_exchange_strong(seq, seq + 1, std::memory_order_acquire)) {
    // The slot's memory is reserved before its first frame is written.
    bool room = slot.reserved.load(std::memory_order_acquire);
    if (!room) {
      const off_t at = off_t(Layout::DataOf(map_, s % slots()) - static_cast<std::uint8_t*>(map_));
      room = posix_fallocate(fd_, at, off_t(h.frame_bytes)) == 0;
      if (room) slot.reserved.store(1, std::memory_order_release);
    }
    if (room) {
      slot.frame.store(-1, std::memory_order_relaxed);
      PackPlanes(frame, Layout::DataOf(map_, s % slots()));
      slot.frame.store(s, std::memory_order_release);
    }
    slot.seq.store(seq + 2, std::memory_order_release);
  }
  // This program's claim of s, or its promise, is kept.
  std::uint64_t claim = slot.claim.load(std::memory_order_acquire);
  if (claim && MarkedFrame(claim) == s && MarkedPid(claim) == pid_) slot.claim.compare_exchange_strong(claim, 0);
  WakeAll(slot.seq);
  if (s + 1 >= frames_) return;

  // The run leads when it is furthest on, or the lead went.
  const std::int64_t now = Now();
  std::uint64_t lead = h.lead.load(std::memory_order_acquire);
  if (!lead || MarkedFrame(lead) < s || now - h.lead_at.load(std::memory_order_relaxed) >= PromiseNs(h) ||
      !Alive(MarkedPid(lead))) {
    if (lead && MarkedPid(lead) == pid_ && MarkedFrame(lead) < s) {
      const std::int64_t pace = (now - h.lead_at.load(std::memory_order_relaxed)) / (s - MarkedFrame(lead));
      const std::int64_t mean = h.lead_pace.load(std::memory_order_relaxed);
      h.lead_pace.store(h.lead_made.load(std::memory_order_relaxed) ? (7 * mean + pace) / 8 : pace,
                        std::memory_order_relaxed);
      h.lead_made.fetch_add(s - MarkedFrame(lead), std::memory_order_relaxed);
    } else {
      h.lead_made.store(0, std::memory_order_relaxed);
    }
    h.lead_at.store(now, std::memory_order_relaxed);
    h.lead.store(Mark(s, pid_), std::memory_order_release);
  }
  // The run makes s + 1 next: the others wait for it rather than make it too.
  Slot& next = Layout::SlotOf(map_, (s + 1) % slots());
  std::uint64_t next_claim = next.claim.load(std::memory_order_acquire);
  const bool next_live = MarkedPid(next_claim) != pid_ && ClaimHolds(h, next, next_claim, now, pid_);
  if (next.frame.load(std::memory_order_relaxed) != s + 1 && !next_live &&
      next.claim.compare_exchange_strong(next_claim, Mark(s + 1, pid_, true)))
    next.claimed_at.store(now, std::memory_order_relaxed);
}

}  // namespace tolvana::fs
