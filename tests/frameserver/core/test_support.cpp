#include "test_support.h"

#include <unistd.h>

#include <atomic>
#include <cctype>
#include <fstream>
#include <random>
#include <sstream>

#include "frameserver/core/function_registry.h"

namespace tolvana::fs::test {

int PatternValue(int x, int y, int plane, int n) { return (x * 3 + y * 7 + n * 11 + plane * 50 + (x * y) % 13) & 0xFF; }

namespace {

class PatternClip : public Clip {
 public:
  explicit PatternClip(const VideoInfo& vi) { vi_ = vi; }

 protected:
  FramePtr MakeFrame(int n) override {
    FramePtr f = Frame::Create(vi_);
    if (vi_.is_rgb()) {
      const int bpp = vi_.bytes_per_pixel();
      for (int y = 0; y < vi_.height; ++y) {
        std::uint8_t* line = f->write_ptr() + (vi_.height - 1 - y) * f->pitch();
        for (int x = 0; x < vi_.width; ++x)
          for (int c = 0; c < bpp; ++c) line[x * bpp + c] = static_cast<std::uint8_t>(PatternValue(x, y, c, n));
      }
      return f;
    }
    for (int p = 0; p < f->plane_count(); ++p)
      for (int y = 0; y < f->plane_height(p); ++y)
        for (int x = 0; x < f->row_size(p); ++x)
          f->write_ptr(p)[y * f->pitch(p) + x] = static_cast<std::uint8_t>(PatternValue(x, y, p, n));
    return f;
  }
};

void RegisterTestModule(FunctionRegistry& r) {
  // Stands in for the FFMS2 source of the sources module, which these tests
  // do not link: a pattern as many frames long as the file has bytes; the
  // rffmode it was given is left in the global "opened_rffmode".
  r.Add("FFVideoSource", "s[rffmode]i[seekmode]i", [](const CallArgs& a, Environment& env) -> Value {
    std::error_code ec;
    const auto size = std::filesystem::file_size(a[0].as_string(), ec);
    if (ec) a.fail("cannot open " + a[0].as_string());
    env.SetGlobal("opened_rffmode", Value(a.get_int(1, -1)));
    return Value(MakePattern(64, 48, PixelType::YV12, static_cast<int>(size)));
  });
  r.Add("TestPattern", "[width]i[height]i[pixel_type]s[length]i[fps]i", [](const CallArgs& a, Environment&) {
    const PixelType t = PixelTypeFromName(a.get_string(2, "YV12"));
    if (t == PixelType::None) a.fail("unknown pixel type");
    return Value(
        MakePattern(a.get_int(0, 64), a.get_int(1, 48), t, a.get_int(3, 30), static_cast<unsigned>(a.get_int(4, 25))));
  });
}

}  // namespace

ClipPtr MakePattern(int width, int height, PixelType type, int length, unsigned fps) {
  VideoInfo vi;
  vi.width = width;
  vi.height = height;
  vi.pixel_type = type;
  vi.num_frames = length;
  vi.set_fps(fps, 1);
  return std::make_shared<PatternClip>(vi);
}

std::unique_ptr<Environment> NewEnvironment() {
  RegisterModule(RegisterTestModule);
  return Environment::Create();
}

std::uint64_t Checksum(const Frame& f) {
  std::uint64_t h = 1469598103934665603ull;
  const bool rgb = f.pixel_type() == PixelType::RGB24 || f.pixel_type() == PixelType::RGB32;
  for (int p = 0; p < f.plane_count(); ++p)
    for (int r = 0; r < f.plane_height(p); ++r) {
      const int row = rgb ? f.plane_height(p) - 1 - r : r;
      const std::uint8_t* line = f.read_ptr(p) + row * f.pitch(p);
      for (int x = 0; x < f.row_size(p); ++x) {
        h ^= line[x];
        h *= 1099511628211ull;
      }
    }
  return h;
}

std::string Hex(std::uint64_t v) {
  std::ostringstream s;
  s << std::hex << v;
  return s.str();
}

int PixelAt(const Frame& f, int plane, int x, int y, int channel) {
  const bool rgb = f.pixel_type() == PixelType::RGB24 || f.pixel_type() == PixelType::RGB32;
  if (rgb) {
    const int bpp = f.pixel_type() == PixelType::RGB32 ? 4 : 3;
    return f.read_ptr()[(f.height() - 1 - y) * f.pitch() + x * bpp + channel];
  }
  if (f.pixel_type() == PixelType::YUY2) return f.read_ptr()[y * f.pitch() + x * 2 + channel];
  return f.read_ptr(plane)[y * f.pitch(plane) + x];
}

std::string RowName(std::size_t index, const std::string& text) {
  std::string out = "r" + std::to_string(index) + "_";
  std::size_t kept = 0;
  for (char c : text) {
    if (kept >= 40) break;
    if (std::isalnum(static_cast<unsigned char>(c))) {
      out += c;
      ++kept;
    } else if (out.back() != '_') {
      out += '_';
    }
  }
  while (out.back() == '_') out.pop_back();
  return out;
}

TempFolder::TempFolder() {
  static std::atomic<int> counter{0};
  std::random_device rd;
  path_ = std::filesystem::temp_directory_path() /
          ("fs_core_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + "_" + std::to_string(rd()));
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string TempFolder::Write(const std::string& name, const std::string& text) const {
  const std::filesystem::path p = path_ / name;
  std::ofstream(p, std::ios::binary) << text;
  return p.string();
}

std::string TempFolder::Read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

WorkingFolder::WorkingFolder(const std::filesystem::path& folder) : old_(std::filesystem::current_path()) {
  std::filesystem::current_path(folder);
}

WorkingFolder::~WorkingFolder() {
  std::error_code ec;
  std::filesystem::current_path(old_, ec);
}

}  // namespace tolvana::fs::test
