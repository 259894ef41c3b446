#pragma once
// The MPEG-2 index project (.d2v) as our indexer writes it and our
// mpeg2source reads it. Its layout follows the projects of the indexer the
// program was made for, so that the keys the program reads stand where it
// looks for them:
//
//   DGIndexProjectFile16
//   <number of files>
//   <each file, a full path>
//   (blank)
//   Stream_Type=<0 elementary, 1 program, 2 transport stream>
//   [MPEG2_Transport_PID=<video PID, hex>]            transport streams only
//   MPEG_Type=<1|2>
//   iDCT_Algorithm=<the -IA value, 6 unless given>
//   YUVRGB_Scale=<0 TV scale (-YR=2), 1 PC scale>
//   Aspect_Ratio=<4:3|16:9|1:1|2.21:1>
//   Picture_Size=<width>x<height>
//   Field_Operation=0                                 pulldown flags honoured
//   Frame_Rate=<rate x 1000, rounded> (<num>/<den>)
//   Chroma_Format=<1 4:2:0, 2 4:2:2>
//   (blank)
//   one line per group of pictures (an entry point: a sequence header and
//   the coded frames up to the next one):
//     <info> <matrix> <file> <position> <skip> 0 0 <flags>...
//       info      hex: 800, | 100 for a progressive sequence, | 400 for a closed group
//       matrix    matrix_coefficients of the sequence display extension (2 when it gives none)
//       file      index of the file in the list that holds position
//       position  the byte in that file where the container packet (for an
//                 elementary stream: the piece read) begins whose payload
//                 holds the sequence header
//       skip      the header's offset in that packet's payload
//       flags     one hex byte per coded frame of the group, in display order:
//                 0x80 decodable (not a leading B frame of an open group that
//                 follows no group), 0x40 progressive_frame, 0x30 the type
//                 (0x10 I, 0x20 P, 0x30 B), 0x02 top field first, 0x01 repeat first field
//   (blank)
//   FINISHED  <film share, two decimals>% FILM|VIDEO
//
// The film share is the share of coded frames that are repeat-field
// pulldown: progressive frames of an interlaced sequence next to (or
// themselves) a frame with the repeat-first-field flag. "FILM" when it is at
// least 50 %.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace tolvana::mpeg {

enum class StreamKind { Elementary = 0, Program = 1, Transport = 2 };

// Flags of a coded frame in a group's line.
constexpr std::uint8_t kFlagRepeatFirstField = 0x01;
constexpr std::uint8_t kFlagTopFieldFirst = 0x02;
constexpr std::uint8_t kFlagTypeMask = 0x30;
constexpr std::uint8_t kFlagTypeI = 0x10;
constexpr std::uint8_t kFlagTypeP = 0x20;
constexpr std::uint8_t kFlagTypeB = 0x30;
constexpr std::uint8_t kFlagProgressive = 0x40;
constexpr std::uint8_t kFlagDecodable = 0x80;

constexpr unsigned kInfoGroup = 0x800;
constexpr unsigned kInfoProgressiveSequence = 0x100;
constexpr unsigned kInfoClosedGroup = 0x400;

struct GroupLine {
  unsigned info = kInfoGroup;
  int matrix = 2;
  int file = 0;
  std::int64_t position = 0;
  std::int64_t skip = 0;
  std::vector<std::uint8_t> flags;  // display order
};

struct IndexProject {
  std::vector<std::string> files;
  StreamKind kind = StreamKind::Program;
  std::optional<int> videoPid;  // transport streams
  int mpegType = 2;
  int idct = 6;
  int yuvRgbScale = 0;
  std::string aspect = "4:3";
  int width = 0;
  int height = 0;
  int fieldOperation = 0;  // 0: the pulldown flags are honoured
  unsigned rateNum = 25;
  unsigned rateDen = 1;
  int chromaFormat = 1;
  std::vector<GroupLine> groups;
  double filmPercent = 0;
};

// The project as text, CR LF line ends.
void WriteIndexProject(std::ostream& out, const IndexProject& project);

// Reads the text of a project (CR LF or LF). False with `error` when it is
// no project of this layout. A project that lists files but has no group
// lines is read with `groups` empty.
bool ReadIndexProject(const std::string& text, IndexProject& project, std::string& error);

// The film share of the coded frames of the groups, in percent.
double FilmPercentOf(const std::vector<GroupLine>& groups);

}  // namespace tolvana::mpeg
