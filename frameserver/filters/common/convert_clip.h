#pragma once
// A clip whose frames are its child's converted by a FrameConverter.
#include <memory>

#include "frameserver/core/clip.h"
#include "frameserver/filters/common/frame_converter.h"

namespace tolvana::fs {

class ConvertClip : public Filter {
 public:
  // `out` carries the result's size and pixel type; the rest comes from the child.
  ConvertClip(ClipPtr child, int width, int height, PixelType type, const ConvertOptions& options)
      : Filter(std::move(child)) {
    vi_.width = width;
    vi_.height = height;
    vi_.pixel_type = type;
    converter_ = std::make_unique<FrameConverter>(child_->GetVideoInfo(), vi_, options);
  }

 protected:
  FramePtr MakeFrame(int n) override { return converter_->Convert(*child_->GetFrame(n)); }

 private:
  std::unique_ptr<FrameConverter> converter_;
};

}  // namespace tolvana::fs
