// The downmix functions act on 5.1 sound in AviSynth's channel order: 1 front
// left, 2 front right, 3 centre, 4 LFE, 5 surround left, 6 surround right.
// Their apply lines leave any other clip as it is.
#include "audio/downmix_functions.h"

#include "audio/audio_script_lines.h"
#include "job/services/job_record.h"

namespace tolvana {

namespace {

// Each side: 0.2929 x its front + 0.2071 x (centre + LFE) + 0.2929 x its surround.
const char* const stereoLines[] = {
    "{",
    "flr = GetChannel(a, 1, 2)",
    "fcc = GetChannel(a, 3)",
    "lfe = GetChannel(a, 4)",
    "lfc = MixAudio(fcc, lfe, 0.2071, 0.2071)",
    "mix = MergeChannels(lfc, lfc)",
    "lrc = MixAudio(flr, mix, 0.2929, 1.0)",
    "blr = GetChannel(a, 5, 6)",
    "Return MixAudio(lrc, blr, 1.0, 0.2929)",
    "}",
    "#",
};

// The two Pro Logic functions take the five main channels alike and end
// alike; they differ in how the surrounds are mixed in.
const char* const proLogicInputLines[] = {
    "{",
    "fl = GetChannel(a, 1)",
    "fr = GetChannel(a, 2)",
    "c = GetChannel(a, 3)",
    "sl = GetChannel(a, 5)",
    "sr = GetChannel(a, 6)",
};
const char* const proLogicOutputLines[] = {
    "l = MixAudio(ssl, fl_c, 1.0, 1.0)", "r = MixAudio(ssr, fr_c, 1.0, 1.0)", "Return MergeChannels(l, r)", "}", "#",
};

// Left 0.3254 FL + 0.2301 C - 0.2222 (SL + SR); right 0.3254 FR + 0.2301 C
// + 0.2222 (SL + SR). No LFE.
const char* const dplMixLines[] = {
    "ssr = MixAudio(sl, sr, 0.2222, 0.2222)",
    "ssl = Amplify(ssr, -1.0)",
    "fl_c = MixAudio(fl, c, 0.3254, 0.2301)",
    "fr_c = MixAudio(fr, c, 0.3254, 0.2301)",
};

// Left 0.3254 FL + 0.2301 C - (0.2818 SL + 0.1627 SR); right 0.3254 FR
// + 0.2301 C + 0.1627 SL + 0.2818 SR. No LFE.
const char* const dpl2MixLines[] = {
    "ssl = MixAudio(sl, sr, 0.2818, 0.1627).Amplify(-1.0)",
    "fl_c = MixAudio(fl, c, 0.3254, 0.2301)",
    "ssr = MixAudio(sl, sr, 0.1627, 0.2818)",
    "fr_c = MixAudio(fr, c, 0.3254, 0.2301)",
};

struct LineRun {
  const char* const* lines;
  std::size_t count;
};

template <std::size_t N>
constexpr LineRun Run(const char* const (&lines)[N]) {
  return {lines, N};
}

// A section: its function line, its runs of lines, its apply line.
struct DownmixSection {
  const char* mode;
  const char* functionLine;
  LineRun runs[3];
  const char* applyLine;
};

const char* const* noLines = nullptr;

const DownmixSection downmixSections[] = {
    {"Stereo",
     "function stereo(clip a)",
     {Run(stereoLines), {noLines, 0}, {noLines, 0}},
     "6==Audiochannels() ? stereo() : last"},
    {"DPL",
     "function DPL(clip a)",
     {Run(proLogicInputLines), Run(dplMixLines), Run(proLogicOutputLines)},
     "6==Audiochannels() ? DPL() : last"},
    {"DPL II",
     "function DPLII(clip a)",
     {Run(proLogicInputLines), Run(dpl2MixLines), Run(proLogicOutputLines)},
     "6==Audiochannels() ? DPLII() : last"},
    {"Mono", nullptr, {{noLines, 0}, {noLines, 0}, {noLines, 0}}, "ConvertToMono()"},
};

void WriteSection(const DownmixSection& section, bool leadingBlank) {
  if (section.functionLine) WriteScriptLine((leadingBlank ? " " : "") + std::string(section.functionLine));
  for (const LineRun& run : section.runs)
    for (std::size_t i = 0; i < run.count; ++i) WriteScriptLine(run.lines[i]);
  WriteScriptLine(section.applyLine);
}

}  // namespace

void WriteDownmixFunction(const std::string& channelMode) {
  WriteScriptLine("#Applying " + UpperCaseText(channelMode) + " downmixing routines");
  // LAME takes no more than two channels: its "Original" is the stereo downmix.
  if (channelMode == "Original" && ThisJob().scriptedAudioCodec == "Lame") WriteSection(downmixSections[0], true);
  for (const DownmixSection& section : downmixSections)
    if (channelMode == section.mode) WriteSection(section, false);
}

}  // namespace tolvana
