// The interlace analysis of a job on generated sources of every kind it
// tells apart, each played through the x264 shim and the frameserver: with
// the choice "AUTO" the decision and the field order come out as the kind
// of the source asks.
#include "interlace_clip_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "avisynth/avisynth_globals.h"
#include "generated_media.h"
#include "job/intake/intake_window.h"
#include "job/interlace/interlace_analysis.h"
#include "job/mux/mux_globals.h"
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "platform/files/files.h"

namespace tolvana {
namespace {

using testing::ClipTableSize;

struct ClipCase {
  const char* kind;
  // The ffmpeg input and filter arguments for a picture of the run's size.
  std::vector<std::string> (*ffmpeg_input)(const ClipTableSize& size);
  const char* rate;         // of the source, as the job's ThisJob().source.fpsText
  const char* assume_rate;  // assumeFpsRate
  const char* code;         // deinterlaceCode after "AUTO"; "" when no rule matches
  const char* field_order;  // fieldOrder; nullptr where the content has none
};

std::string Size(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }
std::string Seconds(int seconds) { return std::to_string(seconds); }

// The moving test pattern, as the default road's benchmarks use it.
std::string Pattern(const ClipTableSize& s, const char* rate, int seconds) {
  return "testsrc2=size=" + Size(s.width, s.height) + ":rate=" + rate + ":duration=" + Seconds(seconds);
}

// The pattern inside black bars (a 1280x544 picture in 720p).
std::vector<std::string> Letterboxed(const ClipTableSize& s, const std::string& before) {
  const int height = s.height * 34 / 45 / 8 * 8;
  const int top = (s.height - height) / 4 * 2;
  return {"-f",
          "lavfi",
          "-i",
          "testsrc2=size=" + Size(s.width, height) + ":rate=25:duration=" + Seconds(s.seconds),
          "-vf",
          before + "pad=" + std::to_string(s.width) + ":" + std::to_string(s.height) + ":0:" + std::to_string(top) +
              ":black"};
}

// The pattern at `rate` through the filters.
std::vector<std::string> Filtered(const ClipTableSize& s, const char* rate, const std::string& filters) {
  return {"-f", "lavfi", "-i", Pattern(s, rate, s.seconds), "-vf", filters};
}

const ClipCase kClips[] = {
    {"sharp_progressive_graphics", [](const ClipTableSize& s) { return Letterboxed(s, ""); }, "25.000", "25,1", "0",
     nullptr},
    {"smooth_progressive_motion",
     [](const ClipTableSize& s) {
       return Filtered(s, "25", "scroll=h=0.004,gblur=sigma=" + std::to_string(s.width / 320));
     },
     "25.000", "25,1", "0", nullptr},
    {"progressive_with_moderate_grain",
     [](const ClipTableSize& s) { return Letterboxed(s, "noise=alls=12:allf=t+u,"); }, "25.000", "25,1", "0", nullptr},
    // 50 pictures a second woven into 25 frames, the earlier picture's lines
    // in the top field (or the bottom one).
    {"interlaced_tff_from_50p",
     [](const ClipTableSize& s) { return Filtered(s, "50", "scroll=h=0.01,tinterlace=interleave_top,setfield=tff"); },
     "25.000", "25,1", "1", "1"},
    {"interlaced_bff_from_50p",
     [](const ClipTableSize& s) {
       return Filtered(s, "50", "scroll=h=0.01,tinterlace=interleave_bottom,setfield=bff");
     },
     "25.000", "25,1", "1", "0"},
    {"telecine_3_2",
     [](const ClipTableSize& s) {
       return Filtered(s, "24000/1001", "scroll=h=0.02,telecine=first_field=top:pattern=23");
     },
     "29.970", "30000,1001", "2", "1"},
    // Half telecined film, half video: neither kind reaches its share, so
    // "AUTO" keeps the code it had.
    {"half_film_half_video",
     [](const ClipTableSize& s) {
       return std::vector<std::string>{
           "-f",
           "lavfi",
           "-i",
           Pattern(s, "24000/1001", s.seconds / 2),
           "-f",
           "lavfi",
           "-i",
           Pattern(s, "60000/1001", s.seconds / 2),
           "-filter_complex",
           "[0]scroll=h=0.02,telecine=first_field=top:pattern=23,setfield=tff[film];"
           "[1]scroll=h=0.01,tinterlace=interleave_top,setfield=tff[video];[film][video]concat=n=2:v=1"};
     },
     "29.970", "30000,1001", "", "1"},
};

class InterlaceClipTable : public testing::IntakeWindowTest, public ::testing::WithParamInterface<ClipCase> {};

TEST_P(InterlaceClipTable, DecidesAsTheKindOfTheSourceAsks) {
  const ClipCase& k = GetParam();
  const ClipTableSize size = testing::ClipTableSizeOfThisRun();
  ThisJob().source.sourcePath = source + k.kind + ".mp4";
  std::vector<std::string> argv = {"ffmpeg", "-hide_banner", "-loglevel", "error"};
  for (const std::string& a : k.ffmpeg_input(size)) argv.push_back(a);
  for (const char* a : {"-pix_fmt", "yuv420p", "-c:v", "libx264", "-preset", "veryfast", "-crf", "16"})
    argv.push_back(a);
  if (k.field_order) {
    argv.push_back("-flags");
    argv.push_back("+ildct+ilme");
  }
  argv.push_back("-y");
  argv.push_back(ThisJob().source.sourcePath);
  const testing::RunResult made = testing::Run(argv);
  ASSERT_EQ(made.code, 0) << made.err;
  const testing::RunResult counted =
      testing::Run({"ffprobe", "-v", "error", "-count_packets", "-select_streams", "v:0", "-show_entries",
                    "stream=nb_read_packets", "-of", "csv=p=0", ThisJob().source.sourcePath});
  ASSERT_EQ(counted.code, 0) << counted.err;
  ThisJob().source.sourceType = 4;
  ThisJob().source.sourceFilter = 2;
  ThisJob().source.frameCountText = counted.out.substr(0, counted.out.find_first_of("\r\n"));
  ThisJob().source.fpsText = k.rate;
  ThisJob().assumeFpsRate = k.assume_rate;
  ThisJob().deinterlaceCode = "";
  gui::SetText(GadgetDeinterlacer, "AUTO");

  AnalyseInterlacing();

  const std::string log = testing::ReadAll(JobLogPath());
  EXPECT_EQ(ThisJob().deinterlaceCode, k.code) << log;
  if (k.field_order) {
    EXPECT_EQ(ThisJob().fieldOrder, k.field_order) << log;
  }
  EXPECT_GE(ThisJob().interlace.analysedSections, size.seconds * 4) << log;  // nearly every section of five moved
}

INSTANTIATE_TEST_SUITE_P(Kinds, InterlaceClipTable, ::testing::ValuesIn(kClips),
                         [](const ::testing::TestParamInfo<ClipCase>& info) {
                           const ClipTableSize size = testing::ClipTableSizeOfThisRun();
                           return std::string(info.param.kind) + "_" + std::to_string(size.height) + "p";
                         });

}  // namespace
}  // namespace tolvana
