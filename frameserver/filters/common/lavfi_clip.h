#pragma once
// A clip whose frames are its child's run through an FFmpeg filter graph
// (libavfilter), for the filters whose algorithm FFmpeg has.
//
// Frame n is a function of the child's frames n - before to n + after alone
// (the window; frames past either end repeat the end frame): each frame is
// made by a fresh graph that is fed the whole window and flushed, so a
// temporal filter sees the neighbours it needs and its state starts the same
// way whichever frame is asked for first. The clip may therefore make
// several frames at once. A purely spatial graph (an empty window) is kept
// and reused, a few graphs at most, as it keeps nothing from frame to frame;
// its frames carry their own number as time stamp (in units of the frame
// duration), so a filter that draws by time (subtitles) sees the frame's time.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "frameserver/core/clip.h"

namespace tolvana::fs {

struct LavfiWindow {
  int before = 0;  // frames before the one made that the graph must see first
  int after = 0;   // frames after it that the graph must see
};

class LavfiGraph;

class LavfiClip : public Filter {
 public:
  // `graph` is libavfilter's text of the chain from the source to the sink,
  // e.g. "hqdn3d=4:3:6:4.5"; its frames keep the child's size and format.
  // Throws ScriptError "<function>: ..." when the graph cannot be made for
  // the child's format (an unknown filter, a bad option).
  LavfiClip(ClipPtr child, std::string graph, LavfiWindow window, const std::string& function);
  ~LavfiClip() override;

 protected:
  FramePtr MakeFrame(int n) override;

 private:
  std::unique_ptr<LavfiGraph> TakeGraph();
  void ReturnGraph(std::unique_ptr<LavfiGraph> graph);

  std::string graph_text_;
  LavfiWindow window_;
  std::string function_;
  std::mutex idle_mutex_;
  std::vector<std::unique_ptr<LavfiGraph>> idle_;  // spatial graphs ready for the next frame
};

// A number as libavfilter's option texts take it ("%.6g").
std::string LavfiNumber(double value);

// A text (a file name) as one option value of a filter in a graph text:
// escaped for the option parser and then for the graph parser, so that no
// character of it can end the value, the filter or the chain.
std::string LavfiEscape(const std::string& text);

}  // namespace tolvana::fs
