#pragma once
// Procedures and globals of the other subsystems that the settings files and
// the control reactions use: the target size, the profile list and view, the
// HCenc dialog, the source properties, the x264 profile reader, and the
// values that the preview, the subtitle picker and the audio options keep.
// Until their subsystems are in, settings_neighbours.cpp holds plain
// stand-ins (the procedures do nothing, the globals start empty).
#include <string>

// The target size and the x264 profile reader, with their globals.
#include "video/profile_tags.h"
// The profile list and the profile view.
#include "video/profile_editor.h"
#include "video/profile_list.h"
#include "video/target_size.h"
#include "video/video_globals.h"
// The source analysis brings sourceExtension, the source properties bring
// ReadSourcePropertiesWithMediaInfo.
#include "job/intake_source_properties.h"
#include "job/source_analysis.h"
// The source picture size and the trim end come with the scripting subsystem.
#include "avisynth/avisynth_globals.h"

namespace tolvana {

// ---- video encoding ----
void RunHcencSettingsDialog();

// ---- source properties and preview ----
extern std::string d2vWidthText;
extern std::string d2vHeightText;
extern float previewFps;

// ---- subtitles and chapters ----
extern std::string externalSubtitleList;
extern std::string externalSubtitlePath;  // the subtitle file picked last
extern std::string chapterFile;

// ---- audio track options kept in the settings files ----
extern std::string neroTwoPass1, neroTwoPass2;
extern std::string soundOutOgg, soundOutOggBitrate;
extern std::string soundOutFlac, soundOutFlacCompression;
extern std::string soundOutWavExt;
extern std::string soundOutMp2, soundOutMp2Bitrate;
extern std::string soundOutWave64;

}  // namespace tolvana
