#pragma once
// Frames of one source that the programs reading it at the same time share.
// A job's analysis runs several scripts at once, each in an encoder of its
// own, and each decodes the same source: the same frames, in the same
// format, three or four times over. Through a store in shared memory (one
// per source file and output format) the run furthest on decodes each frame
// once and hands it on; a run coming to a frame another program is making
// waits for it instead of decoding it too. A frame another program has not
// made and will not make soon is decoded here as before, so a program alone
// on its source, or one that falls behind, decodes for itself.
//
// Each program holds a lock on the store while it reads, so the store goes
// with the last of them, and one a killed program left is found and removed
// by the next program that opens a source.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "frameserver/core/frame.h"
#include "frameserver/core/video_info.h"

namespace tolvana::fs {

class SharedSourceFrames {
 public:
  // How a frame is read: by a run of frames in order, or as a sample apart
  // from the frames before it.
  enum class Reading { Run, Sample };

  // The store for `key` (what makes a frame: the source file and its
  // output format), for `frames` frames of `vi`; nullptr when there is no
  // shared memory to keep it in, or this program reads the store already
  // (for another opening of the same source).
  static std::unique_ptr<SharedSourceFrames> Attach(const std::string& key, const VideoInfo& vi, int frames);
  ~SharedSourceFrames();
  SharedSourceFrames(const SharedSourceFrames&) = delete;
  SharedSourceFrames& operator=(const SharedSourceFrames&) = delete;

  // Whether another program reads the source now.
  bool Shared() const;
  // Source frame s, made by another program, or waited for when another
  // program is making it or comes to it soon; nullptr when this program
  // makes it, which then stands claimed for it while the others wait.
  FramePtr Take(int s, Reading reading);
  // Frame s, which a run of this program made, for the others. The run
  // makes s + 1 next, and claims it now. (A sample is not handed on: far
  // ahead of the runs, it would push out a frame they come to.)
  void Publish(int s, const Frame& frame);

  int slots() const;

 private:
  struct Layout;
  void Follows(int s);
  void HoldFor(int held, int s);
  static std::unique_ptr<SharedSourceFrames> Open(const std::string& name, const std::string& key, const VideoInfo& vi,
                                                  int frames);
  SharedSourceFrames(int fd, std::string name, void* map, std::size_t map_bytes, VideoInfo vi, int frames,
                     int follower);

  int fd_;
  std::string name_;
  void* map_;
  std::size_t map_bytes_;
  VideoInfo vi_;
  int frames_;
  std::uint32_t pid_;
  int follower_;  // this program's place among the followers, -1 none
};

// The key of a source file's frames in one format: the file itself (where it
// lies and when it last changed) and what the decoder makes of it.
std::string SharedFramesKey(const std::string& path, int track, const VideoInfo& vi, int width, int height,
                            int resizer);
// The shared memory object of a key's store ("/tolvana-frames-<uid>-<hash>").
std::string SharedFramesName(const std::string& key);

}  // namespace tolvana::fs
