#pragma once
// The first stretch of the final mux: every piece of the mux command lines,
// gathered from the job's controls and from what the earlier stages left,
// before a container branch runs. Each piece carries its own leading or
// trailing blanks so that the branches join pieces without separators; a
// piece that does not apply is "".
#include <cstdint>
#include <string>

#include "job/mux/mux_globals.h"

namespace tolvana {

// The pieces that live for one run of MuxFinalOutput.
struct MuxPieces {
  std::string splitSwitch;
  std::string mkvChapterSwitch;
  std::string mp4ChapterSwitch;
  std::string trackLanguage1;
  std::string trackLanguage2;
  std::string audioTrackArgs1;
  std::string audioTrackArgs2;
};

// Steps 1 to 17: sets the job's mux values (displayAspect and its text, the
// source size where nothing was resized, outputFileName, the aspect, title,
// subtitle, display size and device switches, videoStreamFile, the target
// size of a constant-quality split, the mux form of the job's externalSubtitleList
// and fpsText after inverse telecine), rewrites the VobSub index of the work
// folder, and returns the pieces.
MuxPieces GatherMuxPieces();

// A typed text that goes between double quotes on a muxer's line or script.
// One holding a double quote or a control character would end the quotes
// and change what the line does (a redirection, say), so it is left out
// ("" comes back) and the log says so.
std::string QuotableText(const std::string& text, const std::string& what);

// The three-letter code of a DVD audio track's text: the first three
// characters, lower-cased, of the second blank-separated field of the second
// ":"-separated field, before the code mapping.
std::string DvdTrackLanguageField(const std::string& trackText);
// The delay in ms that the mux gives the sound of audio track `track` (0 or
// 1): the delay its file name told, when "Fix in Mux" is chosen and the
// container's muxer places the track by it (MKV, MP4); else 0.
std::int32_t MuxedAudioDelayMs(const std::string& container, int track);

// The code mapping of muxed languages ("jap" to "jpn", "???" to "und", ...).
std::string MapTrackLanguage(const std::string& code);

// Copies the VobSub index idxPath without its zero-timestamp line (and with
// "forced subs: ON" when onlyForced), then puts the copy in its place. The
// original stays when the copy could not be written whole.
void RewriteVobSubIndex(const std::string& idxPath, bool onlyForced);

}  // namespace tolvana
