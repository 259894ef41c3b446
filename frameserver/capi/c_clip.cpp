// Clips and their frames.
#include <climits>
#include <cstdint>

#include "frameserver/capi/c_internal.h"
#include "frameserver/core/read_ahead.h"

using namespace tolvana::fs;
using namespace tolvana::fs::capi;

namespace {

// A frame handed out: the interface's layout in front, our frame behind it.
// `properties` of the layout points back to this holder.
struct FrameHolder {
  AVS_VideoFrame pub{};
  AVS_VideoFrameBuffer buffer{};
  FramePtr frame;
  std::atomic<long> refs{1};
};

int PlaneIndex(int plane) {
  switch (plane & ~AVS_PLANAR_ALIGNED) {
    case AVS_PLANAR_U:
      return PlaneU;
    case AVS_PLANAR_V:
      return PlaneV;
    default:
      return PlaneY;
  }
}

FrameHolder* Holder(const AVS_VideoFrame* p) { return p ? static_cast<FrameHolder*>(p->properties) : nullptr; }

const Frame* PlaneOf(const AVS_VideoFrame* p, int plane, int& index) {
  FrameHolder* h = Holder(p);
  if (!h) return nullptr;
  index = PlaneIndex(plane);
  return index < h->frame->plane_count() ? h->frame.get() : nullptr;
}

AVS_VideoFrame* HandOut(FramePtr frame) {
  auto* h = new FrameHolder;
  h->frame = std::move(frame);
  const Frame& f = *h->frame;
  AVS_VideoFrame& v = h->pub;
  v.refcount = 1;
  v.properties = h;
  v.vfb = &h->buffer;
  // The layout's offsets count from the lowest plane address.
  const std::uint8_t* base = f.read_ptr(PlaneY);
  for (int p = 1; p < f.plane_count(); ++p)
    if (f.read_ptr(p) < base) base = f.read_ptr(p);
  h->buffer.data = const_cast<std::uint8_t*>(base);
  h->buffer.refcount = 1;
  auto offset = [&](int p) {
    std::ptrdiff_t d = f.read_ptr(p) - base;
    return d <= INT_MAX ? int(d) : 0;
  };
  v.offset = offset(PlaneY);
  v.pitch = f.pitch(PlaneY);
  v.row_size = f.row_size(PlaneY);
  v.height = f.plane_height(PlaneY);
  if (f.plane_count() == 3) {
    v.offsetU = offset(PlaneU);
    v.offsetV = offset(PlaneV);
    v.pitchUV = f.pitch(PlaneU);
    v.row_sizeUV = f.row_size(PlaneU);
    v.heightUV = f.plane_height(PlaneU);
  }
  return &v;
}

template <class Call>
auto OnClip(AVS_Clip* clip, Call call, decltype(call()) failed) -> decltype(call()) {
  if (!clip) return failed;
  std::lock_guard<std::recursive_mutex> hold(Lock());
  clip->failed = false;
  try {
    return call();
  } catch (...) {
    clip->error = CurrentErrorText();
    clip->failed = true;
    return failed;
  }
}

}  // namespace

extern "C" {

AVSC_API(void, avs_release_clip)(AVS_Clip* clip) {
  std::lock_guard<std::recursive_mutex> hold(Lock());
  delete clip;
}

AVSC_API(AVS_Clip*, avs_copy_clip)(AVS_Clip* clip) {
  if (!clip) return nullptr;
  std::lock_guard<std::recursive_mutex> hold(Lock());
  auto* copy = new AVS_Clip;
  copy->clip = clip->clip;
  copy->vi = clip->vi;
  return copy;
}

AVSC_API(const char*, avs_clip_get_error)(AVS_Clip* clip) {
  return clip && clip->failed ? clip->error.c_str() : nullptr;
}

AVSC_API(const AVS_VideoInfo*, avs_get_video_info)(AVS_Clip* clip) { return clip ? &clip->vi : nullptr; }

AVSC_API(int, avs_get_version)(AVS_Clip*) { return AVISYNTH_INTERFACE_VERSION; }

AVSC_API(AVS_VideoFrame*, avs_get_frame)(AVS_Clip* clip, int n) {
  return OnClip(
      clip,
      [&] {
        if (!clip->reader) clip->reader = ReadAhead(clip->clip);
        return HandOut(clip->reader->GetFrame(n));
      },
      static_cast<AVS_VideoFrame*>(nullptr));
}

AVSC_API(int, avs_get_parity)(AVS_Clip* clip, int n) {
  return OnClip(
      clip, [&] { return clip->clip->GetParity(n) ? 1 : 0; }, 0);
}

AVSC_API(int, avs_get_audio)(AVS_Clip* clip, void* buf, int64_t start, int64_t count) {
  return OnClip(
      clip,
      [&] {
        clip->clip->GetAudio(buf, start, count);
        return 0;
      },
      -1);
}

AVSC_API(int, avs_set_cache_hints)(AVS_Clip*, int, int) { return 0; }

AVSC_API(int, avs_get_pitch_p)(const AVS_VideoFrame* p, int plane) {
  int i = 0;
  const Frame* f = PlaneOf(p, plane, i);
  return f ? f->pitch(i) : 0;
}

AVSC_API(int, avs_get_row_size_p)(const AVS_VideoFrame* p, int plane) {
  int i = 0;
  const Frame* f = PlaneOf(p, plane, i);
  if (!f) return 0;
  int row = f->row_size(i);
  if (plane & AVS_PLANAR_ALIGNED) {
    int aligned = (row + 15) & ~15;
    if (aligned <= f->pitch(i)) row = aligned;
  }
  return row;
}

AVSC_API(int, avs_get_height_p)(const AVS_VideoFrame* p, int plane) {
  int i = 0;
  const Frame* f = PlaneOf(p, plane, i);
  return f ? f->plane_height(i) : 0;
}

AVSC_API(const uint8_t*, avs_get_read_ptr_p)(const AVS_VideoFrame* p, int plane) {
  int i = 0;
  const Frame* f = PlaneOf(p, plane, i);
  return f ? f->read_ptr(i) : nullptr;
}

// Frames handed out are shared with the clips' caches: never writable.
AVSC_API(int, avs_is_writable)(const AVS_VideoFrame*) { return 0; }
AVSC_API(uint8_t*, avs_get_write_ptr_p)(const AVS_VideoFrame*, int) { return nullptr; }

AVSC_API(void, avs_release_video_frame)(AVS_VideoFrame* p) {
  FrameHolder* h = Holder(p);
  if (h && --h->refs == 0) delete h;
}

AVSC_API(AVS_VideoFrame*, avs_copy_video_frame)(AVS_VideoFrame* p) {
  if (FrameHolder* h = Holder(p)) ++h->refs;
  return p;
}

}  // extern "C"
