#include "app/pictures.h"

#include <zlib.h>

#include <vector>

#include "app/logo_pictures_data.h"
#include "app/state/gadgets.h"
#include "platform/gui/gui.h"

namespace tolvana {
namespace {

struct DisplaySize {
  int number, w, h;
};
const DisplaySize kDisplaySizes[] = {
    {PictureX264, 120, 28}, {PictureXvid, 120, 28}, {PictureDivx, 120, 28}, {PictureDivxH264, 120, 28},
    {PictureVc1, 120, 28},  {PictureWmv, 112, 28},  {PictureMkv, 112, 28},  {PictureMp4, 112, 28},
    {PictureAvi, 112, 28},  {PictureM2ts, 112, 28},
};

bool PreparePicture(const PictureData& data) {
  if (!data.deflated) return gui::CatchPicture(data.number, data.bytes, data.size);
  std::vector<unsigned char> expanded(data.expandedSize);
  uLongf length = expanded.size();
  if (uncompress(expanded.data(), &length, data.bytes, data.size) != Z_OK || length != expanded.size()) return false;
  return gui::CatchPicture(data.number, expanded.data(), expanded.size());
}

}  // namespace

bool PreparePictures() {
  bool allPrepared = true;
  for (const PictureData& data : PictureDataTable()) {
    if (!PreparePicture(data)) {
      allPrepared = false;
      continue;
    }
    for (const DisplaySize& size : kDisplaySizes)
      if (size.number == data.number) gui::ResizePicture(data.number, size.w, size.h);
  }
  return allPrepared;
}

}  // namespace tolvana
