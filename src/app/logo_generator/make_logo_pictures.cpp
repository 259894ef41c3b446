// Draws the program's pictures (codec and container logos, the donation
// button) as plain badges with their names, encodes them as PNG and prints a
// C++ source file holding them: src/app/logo_pictures_data.cpp.
//
//   make_logo_pictures > src/app/logo_pictures_data.cpp
//
// The donation picture is kept deflated (zlib); start-up expands it.
#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// 5 x 7 glyphs of the letters the badges use.
const std::map<char, std::vector<const char*>> kGlyphs = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'C', {".####", "#....", "#....", "#....", "#....", "#....", ".####"}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'6', {".###.", "#....", "#....", "####.", "#...#", "#...#", ".###."}},
    {'.', {".....", ".....", ".....", ".....", ".....", "..##.", "..##."}},
    {'-', {".....", ".....", ".....", "#####", ".....", ".....", "....."}},
    {' ', {".....", ".....", ".....", ".....", ".....", ".....", "....."}},
};

struct Badge {
  const char* symbol;  // name of the array
  int number;          // picture number
  const char* text;
  int w, h;
  int r, g, b;     // background
  int tr, tg, tb;  // text
};

const Badge kBadges[] = {
    {"Donate", 144, "DONATE", 120, 44, 240, 190, 40, 60, 40, 0},
    {"X264", 264, "X264", 240, 56, 0, 110, 60, 255, 255, 255},
    {"Xvid", 266, "XVID", 240, 56, 170, 30, 30, 255, 255, 255},
    {"Divx", 513, "DIVX", 240, 56, 20, 60, 140, 255, 255, 255},
    {"DivxH264", 273, "DIVX H.264", 240, 56, 60, 40, 130, 255, 255, 255},
    {"Vc1", 272, "VC-1", 240, 56, 90, 90, 90, 255, 255, 255},
    {"Wmv", 288, "WMV", 224, 56, 0, 120, 200, 255, 255, 255},
    {"Mkv", 267, "MKV", 224, 56, 40, 40, 40, 255, 255, 255},
    {"Mp4", 270, "MP4", 224, 56, 200, 100, 0, 255, 255, 255},
    {"Avi", 289, "AVI", 224, 56, 110, 0, 110, 255, 255, 255},
    {"M2ts", 265, "M2TS", 224, 56, 0, 100, 120, 255, 255, 255},
};

std::vector<std::uint8_t> Draw(const Badge& badge) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(badge.w) * badge.h * 4, 0);
  auto put = [&](int x, int y, int r, int g, int b, int a) {
    if (x < 0 || y < 0 || x >= badge.w || y >= badge.h) return;
    std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * badge.w + x) * 4];
    p[0] = static_cast<std::uint8_t>(r);
    p[1] = static_cast<std::uint8_t>(g);
    p[2] = static_cast<std::uint8_t>(b);
    p[3] = static_cast<std::uint8_t>(a);
  };
  // Rounded badge with a lighter rim.
  const int radius = badge.h / 5;
  for (int y = 0; y < badge.h; ++y)
    for (int x = 0; x < badge.w; ++x) {
      int dx = x < radius ? radius - x : (x >= badge.w - radius ? x - (badge.w - radius - 1) : 0);
      int dy = y < radius ? radius - y : (y >= badge.h - radius ? y - (badge.h - radius - 1) : 0);
      int d2 = dx * dx + dy * dy;
      if (d2 > radius * radius) continue;
      bool rim = x < 2 || y < 2 || x >= badge.w - 2 || y >= badge.h - 2 || d2 > (radius - 2) * (radius - 2);
      if (rim)
        put(x, y, (badge.r + 255) / 2, (badge.g + 255) / 2, (badge.b + 255) / 2, 255);
      else
        put(x, y, badge.r, badge.g, badge.b, 255);
    }
  // The name, as large as fits.
  const int length = static_cast<int>(std::strlen(badge.text));
  int scale = 1;
  while ((length * 6 - 1) * (scale + 1) <= badge.w - 16 && 7 * (scale + 1) <= badge.h - 12) ++scale;
  const int textW = (length * 6 - 1) * scale;
  const int x0 = (badge.w - textW) / 2;
  const int y0 = (badge.h - 7 * scale) / 2;
  for (int i = 0; i < length; ++i) {
    const auto& glyph = kGlyphs.at(badge.text[i]);
    for (int row = 0; row < 7; ++row)
      for (int col = 0; col < 5; ++col) {
        if (glyph[row][col] != '#') continue;
        for (int sy = 0; sy < scale; ++sy)
          for (int sx = 0; sx < scale; ++sx)
            put(x0 + (i * 6 + col) * scale + sx, y0 + row * scale + sy, badge.tr, badge.tg, badge.tb, 255);
      }
  }
  return rgba;
}

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

std::vector<std::uint8_t> EncodePng(const std::vector<std::uint8_t>& rgba, int w, int h) {
  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, AppendBytes, nullptr);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 9);
  png_write_info(png, info);
  for (int y = 0; y < h; ++y) png_write_row(png, const_cast<png_bytep>(&rgba[static_cast<std::size_t>(y) * w * 4]));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

void PrintArray(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  std::printf("const unsigned char k%s[%zu] = {", name.c_str(), bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) std::printf("%s%u,", i % 20 == 0 ? "\n    " : "", bytes[i]);
  std::printf("\n};\n\n");
}

}  // namespace

int main() {
  std::printf(
      "// Generated by logo_generator/make_logo_pictures.cpp; do not edit.\n"
      "// The codec and container logos as PNG, and the donation picture as\n"
      "// deflated PNG with its expanded size.\n"
      "#include \"app/logo_pictures_data.h\"\n\nnamespace tolvana {\nnamespace {\n\n");
  std::vector<std::string> rows;
  for (const Badge& badge : kBadges) {
    std::vector<std::uint8_t> png = EncodePng(Draw(badge), badge.w, badge.h);
    if (png.empty()) return 1;
    std::size_t expanded = png.size();
    bool packed = badge.number == 144;
    if (packed) {
      uLongf packedSize = compressBound(png.size());
      std::vector<std::uint8_t> deflated(packedSize);
      if (compress2(deflated.data(), &packedSize, png.data(), png.size(), 9) != Z_OK) return 1;
      deflated.resize(packedSize);
      png = deflated;
    }
    PrintArray(badge.symbol, png);
    char row[160];
    std::snprintf(row, sizeof row, "    {%d, k%s, sizeof k%s, %zu, %s},\n", badge.number, badge.symbol, badge.symbol,
                  packed ? expanded : std::size_t{0}, packed ? "true" : "false");
    rows.push_back(row);
  }
  std::printf("const PictureData kPictures[] = {\n");
  for (const std::string& row : rows) std::printf("%s", row.c_str());
  std::printf(
      "};\n\n}  // namespace\n\nstd::span<const PictureData> PictureDataTable() { return kPictures; }\n\n"
      "}  // namespace tolvana\n");
  return 0;
}
