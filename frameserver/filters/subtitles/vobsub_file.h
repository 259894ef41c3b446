#pragma once
// A VobSub pair read for rendering: the index (.idx: the picture size, the
// palette, the subpictures of each stream with their times and positions in
// the .sub) and, from the .sub, every subpicture of one stream decoded into
// its bitmap of palette colours and alphas with its display time.
#include <cstdint>
#include <string>
#include <vector>

namespace tolvana::fs {

struct VobSubPicture {
  std::int64_t startMs = 0, endMs = 0;  // shown from start until before end
  int x = 0, y = 0, width = 0, height = 0;  // in the index's picture size
  // Per pixel, rows from the top: the colour as Y, U, V and its alpha (0-255).
  std::vector<std::uint8_t> luma, cb, cr, alpha;
};

struct VobSubTrack {
  int width = 720, height = 576;
  std::vector<VobSubPicture> pictures;  // in time order
};

// Reads the stream chosen by the index's "langidx" (the first when it
// names none) of `idxPath` and its .sub beside it (the same name, ".sub",
// found whatever its case). False with the reason in `error`.
bool ReadVobSub(const std::string& idxPath, VobSubTrack& track, std::string& error);

// Decodes one subpicture unit (the bytes of an SPU, its size first) shown
// at `ms` with the palette (0xRRGGBB). False for a unit that is not one.
bool DecodeSubpictureUnit(const std::vector<std::uint8_t>& unit, std::int64_t ms, const std::uint32_t palette[16],
                          VobSubPicture& picture);

}  // namespace tolvana::fs
