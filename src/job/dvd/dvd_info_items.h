#pragma once
// The items the DVD analysis takes from vstrip_ifo's dvdinfo.txt, by the
// character rules the rest of the program relies on (the audio item's first
// two characters are DGIndex's track id, its language the mux's):
//   a line holding "PGC " names a program chain: its characters 16 to 35;
//   a line holding "PGC" starts the next chain (the first is chain 0);
//   " Audio " lines: the third field of the line split at "x", cut before
//     its first ")", then ": ", then up to 50 characters from two after the
//     line's first ".";
//   " Subtitle" lines: up to 50 characters from two after the first ". ".
#include <string>
#include <vector>

namespace tolvana {

// The item of a "PGC " line.
std::string DvdPgcItem(const std::string& line);
std::string DvdAudioItem(const std::string& line);
std::string DvdSubtitleItem(const std::string& line);

// The items of every "PGC " line, in file order.
std::vector<std::string> DvdPgcItems(const std::vector<std::string>& lines);
// The audio ("Audio") or subtitle ("Subtitle") items of chain `chain`.
enum class DvdStreamKind { Audio, Subtitle };
std::vector<std::string> DvdStreamItems(const std::vector<std::string>& lines, int chain, DvdStreamKind kind);

}  // namespace tolvana
