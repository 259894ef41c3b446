#include "avisynth/avisynth_bridge.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "app/state/path_text.h"
#include "frameserver/capi/avisynth_c.h"
#include "job/services/job_services.h"
#include "platform/gui/gui.h"
#include "platform/system/system.h"

namespace tolvana {

std::int32_t AvsVideoInformation::Field(int offset) const {
  std::int32_t value = 0;
  if (offset >= 0 && offset + 4 <= AvsVideoInfoBytes) std::memcpy(&value, bytes + offset, 4);
  return value;
}

namespace {

// The functions of the C interface the bridge calls, bound by name.
struct Interface {
  decltype(::avs_create_script_environment)* createEnvironment = nullptr;
  decltype(::avs_delete_script_environment)* deleteEnvironment = nullptr;
  decltype(::avs_get_error)* environmentError = nullptr;
  decltype(::avs_invoke)* invoke = nullptr;
  decltype(::avs_get_var)* getVariable = nullptr;
  decltype(::avs_take_clip)* takeClip = nullptr;
  decltype(::avs_release_clip)* releaseClip = nullptr;
  decltype(::avs_set_to_clip)* setToClip = nullptr;
  decltype(::avs_release_value)* releaseValue = nullptr;
  decltype(::avs_get_video_info)* videoInfo = nullptr;
  decltype(::avs_get_frame)* getFrame = nullptr;
  decltype(::avs_release_video_frame)* releaseFrame = nullptr;
  decltype(::avs_clip_get_error)* clipError = nullptr;
  decltype(::avs_get_pitch_p)* pitch = nullptr;
  decltype(::avs_get_read_ptr_p)* readPointer = nullptr;
};

// A clip the bridge opened, with the RGB clip its pictures are made from
// (made at the first frame asked for).
struct OpenClip {
  AvsHandle environment = 0;
  AVS_Clip* clip = nullptr;
  AVS_Clip* rgb = nullptr;
};

struct Bridge {
  std::recursive_mutex lock;
  void* library = nullptr;
  int loads = 0;
  Interface avs;
  std::map<AvsHandle, AVS_ScriptEnvironment*> environments;
  std::map<AvsHandle, OpenClip> clips;
  AvsHandle nextHandle = 1;
  std::string lastError;  // "" = none
};

Bridge& TheBridge() {
  static Bridge bridge;
  return bridge;
}

template <class F>
bool Bind(void* library, const char* name, F*& function) {
  function = reinterpret_cast<F*>(dlsym(library, name));
  return function != nullptr;
}

bool BindInterface(void* library, Interface& avs) {
  return Bind(library, "avs_create_script_environment", avs.createEnvironment) &&
         Bind(library, "avs_delete_script_environment", avs.deleteEnvironment) &&
         Bind(library, "avs_get_error", avs.environmentError) && Bind(library, "avs_invoke", avs.invoke) &&
         Bind(library, "avs_get_var", avs.getVariable) && Bind(library, "avs_take_clip", avs.takeClip) &&
         Bind(library, "avs_release_clip", avs.releaseClip) && Bind(library, "avs_set_to_clip", avs.setToClip) &&
         Bind(library, "avs_release_value", avs.releaseValue) && Bind(library, "avs_get_video_info", avs.videoInfo) &&
         Bind(library, "avs_get_frame", avs.getFrame) && Bind(library, "avs_release_video_frame", avs.releaseFrame) &&
         Bind(library, "avs_clip_get_error", avs.clipError) && Bind(library, "avs_get_pitch_p", avs.pitch) &&
         Bind(library, "avs_get_read_ptr_p", avs.readPointer);
}

AVS_ScriptEnvironment* EnvironmentOf(Bridge& b, AvsHandle handle) {
  const auto found = b.environments.find(handle);
  return found == b.environments.end() ? nullptr : found->second;
}

// The clip an invoke gave, taken out of its value; nullptr (and the last
// error set) when the value is an error or holds no clip.
AVS_Clip* TakeClipOf(Bridge& b, AVS_ScriptEnvironment* environment, AVS_Value value, const char* notAClip) {
  AVS_Clip* clip = nullptr;
  if (avs_is_error(value))
    b.lastError = avs_as_error(value) ? avs_as_error(value) : "unknown error";
  else if (!avs_is_clip(value))
    b.lastError = notAClip;
  else
    clip = b.avs.takeClip(value, environment);
  b.avs.releaseValue(value);
  return clip;
}

// The RGB32 clip of an open clip, made once.
AVS_Clip* RgbClipOf(Bridge& b, OpenClip& open) {
  if (open.rgb) return open.rgb;
  AVS_ScriptEnvironment* environment = EnvironmentOf(b, open.environment);
  if (!environment) {
    b.lastError = "the clip's environment is gone";
    return nullptr;
  }
  AVS_Value argument = avs_void;
  b.avs.setToClip(&argument, open.clip);
  AVS_Value converted = b.avs.invoke(environment, "ConvertToRGB32", argument, nullptr);
  b.avs.releaseValue(argument);
  open.rgb = TakeClipOf(b, environment, converted, "ConvertToRGB32 gave no clip");
  return open.rgb;
}

// An RGB32 frame (rows bottom up, bytes B G R A) as a picture, top down, R G B A.
bool MakePicture(Bridge& b, AVS_VideoFrame* frame, int width, int height, int picture) {
  const std::uint8_t* base = b.avs.readPointer(frame, 0);
  const int pitch = b.avs.pitch(frame, 0);
  if (!base || pitch < width * 4) return false;
  std::vector<std::uint8_t> rgba(std::size_t(width) * std::size_t(height) * 4);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* from = base + std::ptrdiff_t(height - 1 - y) * pitch;
    std::uint8_t* to = rgba.data() + std::size_t(y) * std::size_t(width) * 4;
    for (int x = 0; x < width; ++x, from += 4, to += 4) {
      to[0] = from[2];
      to[1] = from[1];
      to[2] = from[0];
      to[3] = 255;
    }
  }
  return gui::CreatePicture(picture, width, height, rgba);
}

}  // namespace

int LoadAviSynthBridge(const std::string& folder) {
  Bridge& b = TheBridge();
  std::lock_guard<std::recursive_mutex> hold(b.lock);
  if (b.library) {
    ++b.loads;
    return 0;
  }
  void* library = dlopen((FolderWithSeparator(folder) + "lib/libavisynth.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) return -1;
  Interface avs;
  if (!BindInterface(library, avs)) {
    dlclose(library);
    return -1;
  }
  b.library = library;
  b.avs = avs;
  b.loads = 1;
  b.lastError.clear();
  SleepMilliseconds(5);
  return 0;
}

AvsHandle AvsCreateEnvironment() {
  Bridge& b = TheBridge();
  std::lock_guard<std::recursive_mutex> hold(b.lock);
  if (!b.library) return 0;
  b.lastError.clear();
  AVS_ScriptEnvironment* environment = b.avs.createEnvironment(AVISYNTH_INTERFACE_VERSION);
  if (!environment) {
    b.lastError = "the script environment could not be made";
    return 0;
  }
  if (const char* error = b.avs.environmentError(environment)) {
    b.lastError = error;
    b.avs.deleteEnvironment(environment);
    return 0;
  }
  const AvsHandle handle = b.nextHandle++;
  b.environments[handle] = environment;
  return handle;
}

void AvsShutdown() {
  Bridge& b = TheBridge();
  std::lock_guard<std::recursive_mutex> hold(b.lock);
  if (!b.library || --b.loads > 0) return;
  while (!b.environments.empty()) AvsDestroyEnvironment(b.environments.begin()->first);
  // The library stays mapped (it is built never to unload); its handle goes.
  dlclose(b.library);
  b.library = nullptr;
  b.loads = 0;
  b.avs = Interface{};
}

int AvsGetLastError(char* buffer, int size) {
  Bridge& b = TheBridge();
  std::lock_guard<std::recursive_mutex> hold(b.lock);
  if (!b.library || b.lastError.empty() || !buffer || size <= 0) return 0;
  std::string text;
  for (char c : b.lastError) {
    if (c == '\r') continue;
    if (c == '\n')
      text += "\r\n";
    else
      text += c;
  }
  const std::size_t copied = std::min(text.size(), std::size_t(size - 1));
  std::memcpy(buffer, text.data(), copied);
  buffer[copied] = '\0';
  return 1;
}

AvsHandle AvsOpenScript(AvsHandle environment, const std::string& scriptText, AvsVideoInformation* record) {
  Bridge& b = TheBridge();
  std::lock_guard<std::recursive_mutex> hold(b.lock);
  if (!b.library) return 0;
  b.lastError.clear();
  AVS_ScriptEnvironment* env = EnvironmentOf(b, environment);
  if (!env) {
    b.lastError = "no such script environment";
    return 0;
  }
  AVS_Value text = avs_new_value_string(scriptText.c_str());
  AVS_Clip* clip = TakeClipOf(b, env, b.avs.invoke(env, "Eval", text, nullptr), "The script's return value was not a video clip");
  if (!clip) return 0;
  const AVS_VideoInfo* info = b.avs.videoInfo(clip);
  if (!info || info->width <= 0 || info->height <= 0) {
    b.lastError = "The script's return value was not a video clip";
    b.avs.releaseClip(clip);
    return 0;
  }
  if (record) {
    *record = AvsVideoInformation{};
    const std::int32_t fields[][2] = {{AvsInfoWidth, info->width},
                                      {AvsInfoHeight, info->height},
                                      {AvsInfoFpsNumerator, std::int32_t(info->fps_numerator)},
                                      {AvsInfoFpsDenominator, std::int32_t(info->fps_denominator)},
                                      {AvsInfoFrameCount, info->num_frames}};
    for (const auto& [offset, value] : fields) std::memcpy(record->bytes + offset, &value, 4);
  }
  const AvsHandle handle = b.nextHandle++;
  b.clips[handle] = OpenClip{environment, clip, nullptr};
  return handle;
}

int AvsGetBoolVariable(AvsHandle environment, const std::string& name) {
  Bridge& b = TheBridge();
  std::lock_guard<std::recursive_mutex> hold(b.lock);
  AVS_ScriptEnvironment* env = b.library ? EnvironmentOf(b, environment) : nullptr;
  if (!env) return -1;
  AVS_Value value = b.avs.getVariable(env, name.c_str());
  const int truth = avs_is_bool(value) ? (avs_as_bool(value) ? 1 : 0) : -1;
  b.avs.releaseValue(value);
  return truth;
}

int AvsGetVideoFrame(AvsHandle environment, AvsHandle clip, int frame, int picture) {
  Bridge& b = TheBridge();
  std::lock_guard<std::recursive_mutex> hold(b.lock);
  if (!b.library) return -1;
  const auto found = b.clips.find(clip);
  if (found == b.clips.end() || found->second.environment != environment) {
    b.lastError = "no such clip";
    return -1;
  }
  AVS_Clip* rgb = RgbClipOf(b, found->second);
  if (!rgb) return -1;
  const AVS_VideoInfo* info = b.avs.videoInfo(rgb);
  if (!info || info->num_frames <= 0) {
    b.lastError = "the clip has no frames";
    return -1;
  }
  // Frames before the first and after the last are the first and the last.
  frame = std::clamp(frame, 0, info->num_frames - 1);
  AVS_VideoFrame* video = b.avs.getFrame(rgb, frame);
  if (!video) {
    const char* error = b.avs.clipError(rgb);
    b.lastError = error ? error : "frame " + std::to_string(frame) + " could not be made";
    return -1;
  }
  const bool made = MakePicture(b, video, info->width, info->height, picture);
  b.avs.releaseFrame(video);
  if (!made) {
    b.lastError = "frame " + std::to_string(frame) + " could not be shown";
    return -1;
  }
  return picture;
}

void AvsCloseClip(AvsHandle clip) {
  Bridge& b = TheBridge();
  std::lock_guard<std::recursive_mutex> hold(b.lock);
  const auto found = b.clips.find(clip);
  if (!b.library || found == b.clips.end()) return;
  if (found->second.rgb) b.avs.releaseClip(found->second.rgb);
  b.avs.releaseClip(found->second.clip);
  b.clips.erase(found);
}

void AvsDestroyEnvironment(AvsHandle environment) {
  Bridge& b = TheBridge();
  std::lock_guard<std::recursive_mutex> hold(b.lock);
  const auto found = b.environments.find(environment);
  if (!b.library || found == b.environments.end()) return;
  std::vector<AvsHandle> clips;
  for (const auto& [handle, open] : b.clips)
    if (open.environment == environment) clips.push_back(handle);
  for (const AvsHandle clip : clips) AvsCloseClip(clip);
  b.avs.deleteEnvironment(found->second);
  b.environments.erase(found);
}

int ReportAviSynthError() {
  std::string buffer(1024, ' ');
  if (AvsGetLastError(buffer.data(), int(buffer.size())) == 0) return 0;
  const std::string text(buffer.c_str());
  gui::MessageBox("Avisynth failure!", text, gui::MessageOk | gui::IconError);
  LogLine("!!!!ERROR!!!!");
  LogLine("!!!!ERROR!!!! - " + text);
  LogLine("!!!!ERROR!!!!");
  return 1;
}

}  // namespace tolvana
