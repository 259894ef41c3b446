// The audio sizes stage: what the converted audio occupies of the target.
#include "job/audio_sizes.h"

#include <strings.h>

#include <cstdint>
#include <string>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "app/state/path_text.h"
#include "audio/audio_track_pipeline.h"
#include "job/intake/intake_track_items.h"
#include "job/mp4_media_data.h"
#include "job/services/job_record.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "video/video_neighbours.h"

namespace tolvana {

namespace {

// The bytes of a converted track that a movie holds: the samples of an MP4
// (the AAC encoders' files), whose index the muxer builds anew in the
// movie's own form, and any other file whole.
float HeldAudioBytes(const std::string& path, std::int64_t fileSize) {
  const std::int64_t media = Mp4MediaDataBytes(path);
  return static_cast<float>(media >= 0 ? media : fileSize);
}

// The held bytes of a file of the work folder; -1 when there is none. An
// empty name names no file (workDir alone is the folder).
float WorkFileSize(const std::string& name) {
  if (name.empty()) return -1;
  const std::int64_t size = FileSize(ThisJob().workDir + name);
  return size < 0 ? -1.0f : HeldAudioBytes(ThisJob().workDir + name, size);
}

bool IsConvertedAudioExtension(const std::string& name) {
  const std::string extension = ExtensionOfPath(name);
  for (const char* audio : {"ac3", "wav", "dts", "mp3", "ogg", "mp4"})
    if (strcasecmp(extension.c_str(), audio) == 0) return true;
  return false;
}

// The files of the work folder whose names match the pattern, summed.
float SumOfWorkFiles(const std::string& pattern, bool (*wanted)(const std::string&)) {
  float sum = 0;
  for (const DirectoryEntry& entry : ListDirectory(ThisJob().workDir, pattern)) {
    if (entry.isDirectory) continue;
    if (wanted && !wanted(entry.name)) continue;
    sum += HeldAudioBytes(ThisJob().workDir + entry.name, entry.size);
  }
  return sum;
}

bool EndsWithIfo(const std::string& text) {
  return text.size() >= 3 && strcasecmp(text.c_str() + text.size() - 3, "ifo") == 0;
}

}  // namespace

void MeasureAudioSizes() {
  // A missing second track counts as 1 byte, as the sizes always did.
  ThisJob().audio2SizeBytes = WorkFileSize(ThisJob().audioOutput2) + 2;
  ThisJob().audio1SizeBytes = WorkFileSize(ThisJob().audioOutput1);

  const std::string track1 = JobChoices().audioTracks[0].track;
  if (track1 == AllAudioTracksItem) {
    ThisJob().audio1SizeBytes = 0;
    ThisJob().audio2SizeBytes = 0;
    ThisJob().audio1SizeBytes = SumOfWorkFiles("audio*.*", nullptr);
  }

  // A DVR-MS source converts its first track only now.
  if (ThisJob().source.sourceType == SourceDvrMs && !JobChoices().useFfmpegSource &&
      !EndsWithIfo(JobChoices().sourceFile) && track1 != "NONE")
    ConvertFirstAudioTrack();

  // A first track that came out under another name: every converted audio
  // file of the work folder counts.
  if (ThisJob().audio1SizeBytes < 10000 && track1 != "NONE") {
    ThisJob().audio1SizeBytes = WorkFileSize(ThisJob().audioOutput1);
    if (ThisJob().audio1SizeBytes < 10000) {
      ThisJob().audio1SizeBytes = 0;
      ThisJob().audio2SizeBytes = 0;
      ThisJob().audio1SizeBytes = SumOfWorkFiles("*.*", IsConvertedAudioExtension);
    }
  }
}

}  // namespace tolvana
