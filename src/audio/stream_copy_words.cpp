#include "audio/stream_copy_words.h"

#include "job/intake/intake_track_items.h"

namespace tolvana {

namespace {

struct StreamCopyWord {
  const char* word;
  const char* extension;
};

// The decoder names the source analysis writes into a track's choice text.
// Today's ffmpeg names its AAC decoder "aac" where older builds said "faad",
// so both select an AAC copy. Windows Media Audio (wmav1, wmav2, wmapro ...)
// is copied into an ASF file of its own.
const StreamCopyWord streamCopyWords[] = {
    {"faad", "aac"}, {"liba52", "ac3"}, {"ac3", "ac3"}, {"dca", "dts"},    {"dts", "dts"}, {"mp2", "mp2"},
    {"pcm", "wav"},  {"flac", "flac"},  {"mp3", "mp3"}, {"vorbis", "ogg"}, {"aac", "aac"}, {"wma", "wma"},
};

}  // namespace

std::vector<std::string> StreamCopyExtensions(const std::string& choiceText) {
  std::vector<std::string> extensions;
  for (const StreamCopyWord& w : streamCopyWords)
    if (choiceText.find(w.word) != std::string::npos) extensions.push_back(w.extension);
  return extensions;
}

std::string StreamCopyParameters(const std::string& sourcePath, const std::string& mapText, const std::string& workDir,
                                 const std::string& copyName) {
  return " -i \"" + sourcePath + "\"" + mapText + " -acodec copy \"" + workDir + copyName + "\"";
}

std::string StreamCopyMapText(int stream) { return " -vn -map [" + std::to_string(stream) + ",0]"; }

int StreamOfTrackItem(const std::string& itemText, int itemIndex) {
  return FfmpegAudioItemStreamIndex(itemText).value_or(itemIndex);
}

}  // namespace tolvana
