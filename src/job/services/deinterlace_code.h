#pragma once
// The deinterlacing codes: the text in deinterlaceCode that tells the script
// writer and the encoders how to treat the frames. The analysis sets the
// first three; the deinterlacer choices set all of them. Empty until set.
namespace tolvana {

inline constexpr const char* DeinterlaceProgressive = "0";       // no deinterlacing
inline constexpr const char* DeinterlaceInterlaced = "1";        // deinterlace
inline constexpr const char* DeinterlaceTelecined = "2";         // inverse telecine with decimation
inline constexpr const char* DeinterlacePartlyFilm = "3";        // partly film
inline constexpr const char* DeinterlacePartlyInterlaced = "4";  // partly interlaced
inline constexpr const char* DeinterlaceFilm = "5";              // film
inline constexpr const char* DeinterlaceDecimatingAnime = "6";   // decimating, anime

}  // namespace tolvana
