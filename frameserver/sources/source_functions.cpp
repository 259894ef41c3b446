#include "frameserver/sources/source_functions.h"

#include <algorithm>
#include <cctype>

#include "frameserver/core/environment.h"
#include "frameserver/core/limits.h"
#include "frameserver/filters/common/pixels.h"
#include "frameserver/filters/source/mpeg2_project_player.h"
#include "frameserver/script/evaluator.h"
#include "frameserver/sources/ffms_source.h"
#include "frameserver/sources/mpeg2_source.h"
#include "frameserver/sources/pixel_formats.h"
#include "frameserver/sources/variable_rate_variable.h"

namespace tolvana::fs {

namespace {

int ResizerFromName(const CallArgs& args, const std::string& name) {
  static const struct {
    const char* name;
    int resizer;
  } kResizers[] = {
      {"FAST_BILINEAR", FFMS_RESIZER_FAST_BILINEAR},
      {"BILINEAR", FFMS_RESIZER_BILINEAR},
      {"BICUBIC", FFMS_RESIZER_BICUBIC},
      {"X", FFMS_RESIZER_X},
      {"POINT", FFMS_RESIZER_POINT},
      {"AREA", FFMS_RESIZER_AREA},
      {"BICUBLIN", FFMS_RESIZER_BICUBLIN},
      {"GAUSS", FFMS_RESIZER_GAUSS},
      {"SINC", FFMS_RESIZER_SINC},
      {"LANCZOS", FFMS_RESIZER_LANCZOS},
      {"SPLINE", FFMS_RESIZER_SPLINE},
  };
  std::string upper;
  for (char c : name) upper += char(std::toupper(static_cast<unsigned char>(c)));
  for (const auto& r : kResizers)
    if (upper == r.name) return r.resizer;
  args.fail("unknown resizer \"" + name + "\"");
}

std::vector<PixelType> FormatsFor(const CallArgs& args, const std::string& name) {
  std::vector<PixelType> formats;
  if (!OutputFormatsFor(name, formats)) args.fail("unknown colour space \"" + name + "\"");
  return formats;
}

std::string ScriptPath(const CallArgs& args, std::size_t slot, Environment& env) {
  std::string name = args.get_string(slot, "");
  return name.empty() ? name : env.ResolveScriptPath(name);
}

// A source with video tells the script whether it is variable-rate.
Value NoteRate(ClipPtr clip, Environment& env, const std::string& prefix = "") {
  if (clip->GetVideoInfo().has_video())
    env.SetGlobal(prefix + kVariableRateVariable, Value(IsVariableRateSource(*clip)));
  return Value(std::move(clip));
}

// FFVideoSource(source, track, cache, cachefile, fpsnum, fpsden, threads,
//               timecodes, seekmode, rffmode, width, height, resizer, colorspace, varprefix)
Value FFVideoSource(const CallArgs& args, Environment& env) {
  SourceSettings s;
  s.function = "FFVideoSource";
  s.path = ScriptPath(args, 0, env);
  s.video_track = args.get_int(1, -1);
  s.cache = args.get_bool(2, true);
  s.cache_file = ScriptPath(args, 3, env);
  int fps_num = args.get_int(4, -1);
  int fps_den = args.get_int(5, 1);
  if (fps_num > 0) {
    if (fps_den <= 0) args.fail("fpsden must be positive");
    s.fps_num = unsigned(fps_num);
    s.fps_den = unsigned(fps_den);
    s.convert_fps = true;
  }
  s.threads = args.get_int(6, -1);
  s.timecodes = ScriptPath(args, 7, env);
  s.seek_mode = args.get_int(8, FFMS_SEEK_NORMAL);
  if (s.seek_mode < FFMS_SEEK_LINEAR_NO_RW || s.seek_mode > FFMS_SEEK_AGGRESSIVE) args.fail("seekmode must be -1 to 3");
  if (args.get_int(9, 0) != 0) args.fail("only rffmode=0 is supported");
  s.width = args.get_int(10, -1);
  s.height = args.get_int(11, -1);
  if (s.width > 0 || s.height > 0)
    RequireFrameSize(args, s.width > 0 ? s.width : 1, s.height > 0 ? s.height : 1, PixelType::Y8);
  s.resizer = ResizerFromName(args, args.get_string(12, "BICUBIC"));
  s.formats = FormatsFor(args, args.get_string(13, ""));
  return NoteRate(OpenFfmsSource(s), env, args.get_string(14, ""));
}

// A script given to DirectShowSource or AviSource: Windows opens it as a
// media file through the script system, so it is run here as Import runs
// it, in a scope of its own (its variables stay its own), and its clip is
// taken with its sound; the source's own arguments then apply to that clip.
bool IsScriptFile(const std::string& name) {
  if (name.size() < 4) return false;
  std::string extension = name.substr(name.size() - 4);
  for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".avs";
}

struct ScriptSourceOptions {
  bool want_audio = true, want_video = true;
  std::vector<PixelType> formats;     // allowed (all of ours for "", "AUTO" and "FULL")
  unsigned fps_num = 0, fps_den = 1;  // 0: the script's own rate
  bool convert_fps = false;           // with a rate: ChangeFPS rather than AssumeFPS
  int frame_count = -1;               // >= 1: that many frames (the last one repeated, or cut)
};

Value OpenScriptSource(const CallArgs& args, Environment& env, const std::string& name, const ScriptSourceOptions& o) {
  Environment::Impl& impl = env.impl();
  ClipPtr clip = impl.ImportClip(impl.FindScriptFile(name), true);
  auto call = [&](const char* function, std::vector<Value> positional, const std::vector<NamedArg>& named = {}) {
    positional.insert(positional.begin(), Value(clip));
    clip = impl.Call(function, std::move(positional), named, false, args.pos()).as_clip();
  };
  if (!o.want_video && clip->GetVideoInfo().has_video()) call("KillVideo", {});
  if (!o.want_audio && clip->GetVideoInfo().has_audio()) call("KillAudio", {});
  if (!clip->GetVideoInfo().has_video()) return Value(clip);
  const PixelType type = clip->GetVideoInfo().pixel_type;
  if (std::find(o.formats.begin(), o.formats.end(), type) == o.formats.end())
    call(("ConvertTo" + std::string(PixelTypeName(o.formats.front()))).c_str(), {});
  if (o.fps_num > 0) call(o.convert_fps ? "ChangeFPS" : "AssumeFPS", {Value(int(o.fps_num)), Value(int(o.fps_den))});
  const int frames = clip->GetVideoInfo().num_frames;
  if (o.frame_count >= 1 && o.frame_count < frames) call("Trim", {Value(0)}, {{"length", Value(o.frame_count)}});
  if (o.frame_count > frames && frames > 0)
    call("Loop", {Value(o.frame_count - frames + 1), Value(frames - 1), Value(frames - 1)});
  return Value(clip);
}

// DirectShowSource(filename, fps, seek, audio, video, convertfps, seekzero,
//                  timeout, pixel_type, framecount, logfile, logmask).
// seek, seekzero, timeout, logfile and logmask tune DirectShow's graph and
// have no effect here: every source is indexed and seeks exactly.
Value DirectShowSource(const CallArgs& args, Environment& env) {
  SourceSettings s;
  s.function = "DirectShowSource";
  s.path = ScriptPath(args, 0, env);
  s.want_audio = args.get_bool(3, true);
  s.want_video = args.get_bool(4, true);
  if (!s.want_audio && !s.want_video) args.fail("audio and video are both turned off");
  s.require_video = false;
  if (args.defined(1)) {
    FloatToFps(args.get_float(1, 0.0), s.fps_num, s.fps_den);
    if (s.fps_num == 0) args.fail("fps must be positive");
    s.convert_fps = args.get_bool(5, false);
  }
  s.formats = FormatsFor(args, args.get_string(8, ""));
  s.frame_count = args.get_int(9, -1);
  if (s.frame_count > kMaxFrameCount) RequireFrameCount(args, s.frame_count);
  if (IsScriptFile(args[0].as_string())) {
    ScriptSourceOptions o;
    o.want_audio = s.want_audio;
    o.want_video = s.want_video;
    o.formats = s.formats;
    o.fps_num = s.fps_num;
    o.fps_den = s.fps_den;
    o.convert_fps = s.convert_fps;
    o.frame_count = s.frame_count;
    return OpenScriptSource(args, env, args[0].as_string(), o);
  }
  return NoteRate(OpenFfmsSource(s), env);
}

// AviSource(filename, audio, pixel_type, fourCC, vtrack, atrack). fourCC
// picks a Windows decoder and has no effect here.
Value AviSource(const CallArgs& args, Environment& env) {
  const std::vector<Value>& files = args[0].as_array();
  if (files.size() != 1) args.fail("joining several files is not supported; open each and splice them");
  SourceSettings s;
  s.function = "AviSource";
  s.path = env.ResolveScriptPath(files[0].as_string());
  s.want_audio = args.get_bool(1, true);
  s.formats = FormatsFor(args, args.get_string(2, "FULL"));
  s.tracks_by_type = true;
  s.video_track = args.defined(4) ? args.get_int(4, 0) : -1;
  s.audio_track = args.defined(5) ? args.get_int(5, 0) : -1;
  if (IsScriptFile(files[0].as_string())) {
    ScriptSourceOptions o;
    o.want_audio = s.want_audio;
    o.formats = s.formats;
    return OpenScriptSource(args, env, files[0].as_string(), o);
  }
  return NoteRate(OpenFfmsSource(s), env);
}

}  // namespace

void RegisterSourceFunctions(FunctionRegistry& registry) {
  SetMpeg2ProjectPlayer(OpenMpeg2Project);
  registry.Add("FFVideoSource",
               "s[track]i[cache]b[cachefile]s[fpsnum]i[fpsden]i[threads]i[timecodes]s[seekmode]i[rffmode]i"
               "[width]i[height]i[resizer]s[colorspace]s[varprefix]s",
               FFVideoSource);
  registry.Add("DirectShowSource",
               "s[fps]f[seek]b[audio]b[video]b[convertfps]b[seekzero]b[timeout]i[pixel_type]s[framecount]i"
               "[logfile]s[logmask]i",
               DirectShowSource);
  registry.Add("AviSource", "s+[audio]b[pixel_type]s[fourCC]s[vtrack]i[atrack]i", AviSource);
}

}  // namespace tolvana::fs
