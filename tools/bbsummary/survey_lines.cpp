#include "survey_lines.h"

#include <cstdio>

#include "stream_texts.h"

namespace tolvana::bbsummary {

namespace {

std::string PidText(int pid) {
  char text[16];
  std::snprintf(text, sizeof text, "%04x", pid < 0 ? 0 : pid);
  return text;
}

// The words before "Audio Stream" of the kinds the analysis lists.
const char* ListedAudioKind(AVCodecID codec) {
  switch (codec) {
    case AV_CODEC_ID_AC3:
      return " AC3";  // two blanks before AC3, as the analysis looks for them
    case AV_CODEC_ID_DTS:
      return "DTS";
    case AV_CODEC_ID_MP1:
    case AV_CODEC_ID_MP2:
    case AV_CODEC_ID_MP3:
      return "MPEG";
    default:
      return nullptr;
  }
}

}  // namespace

std::vector<std::string> SurveyLines(const std::vector<mpeg::StreamFacts>& streams) {
  std::vector<std::string> lines;
  // Numbered from 0: the analysis keeps a stream in the slot of its number,
  // and 12 slots then hold 12 streams.
  int audioNumber = 0;
  int subpictureNumber = 0;
  for (const mpeg::StreamFacts& stream : streams) {
    const std::string head = "PID " + PidText(stream.pid) + ", ";
    if (stream.type == AVMEDIA_TYPE_VIDEO) {
      std::string line = head + (mpeg::CodecText(stream.codec).empty() ? "Other Video" : mpeg::CodecText(stream.codec));
      if (stream.width > 0 && stream.height > 0)
        line += ", " + std::to_string(stream.width) + "x" + std::to_string(stream.height);
      lines.push_back(line);
    } else if (stream.type == AVMEDIA_TYPE_AUDIO) {
      const std::string facts = mpeg::AudioFacts(stream);
      const char* kind = ListedAudioKind(stream.codec);
      std::string line = kind ? head + kind + " Audio Stream " + std::to_string(audioNumber++)
                              : head +
                                    (mpeg::CodecText(stream.codec).empty() ? "Other" : mpeg::CodecText(stream.codec)) +
                                    " sound, not listed";
      if (!facts.empty()) line += ", " + facts;
      lines.push_back(line);
    } else if (stream.codec == AV_CODEC_ID_DVD_SUBTITLE) {
      lines.push_back(head + "Subpicture stream " + std::to_string(subpictureNumber++) + " = DVD subpicture");
    } else {
      lines.push_back(head + "other stream, not listed");
    }
  }
  return lines;
}

}  // namespace tolvana::bbsummary
