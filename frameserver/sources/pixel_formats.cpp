#include "frameserver/sources/pixel_formats.h"

#include <ffms.h>

#include <cctype>

namespace tolvana::fs {

namespace {

struct FormatName {
  PixelType type;
  const char* ffmpeg_name;
};

constexpr FormatName kFormats[] = {
    {PixelType::YV12, "yuv420p"}, {PixelType::YV16, "yuv422p"}, {PixelType::YV24, "yuv444p"}, {PixelType::Y8, "gray"},
    {PixelType::YUY2, "yuyv422"}, {PixelType::RGB24, "bgr24"},  {PixelType::RGB32, "bgra"},
};

std::string Upper(std::string text) {
  for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

int FfmpegPixelFormat(PixelType type) {
  for (const FormatName& f : kFormats)
    if (f.type == type) return FFMS_GetPixFmt(f.ffmpeg_name);
  return -1;
}

PixelType FromFfmpegPixelFormat(int format) {
  for (const FormatName& f : kFormats)
    if (FFMS_GetPixFmt(f.ffmpeg_name) == format) return f.type;
  return PixelType::None;
}

bool OutputFormatsFor(const std::string& name, std::vector<PixelType>& formats) {
  std::string upper = Upper(name);
  formats.clear();
  if (upper.empty() || upper == "AUTO" || upper == "FULL") {
    for (const FormatName& f : kFormats) formats.push_back(f.type);
    return true;
  }
  PixelType type = upper == "ARGB" ? PixelType::RGB32 : PixelTypeFromName(upper);
  if (type == PixelType::None) return false;
  formats.push_back(type);
  return true;
}

}  // namespace tolvana::fs
