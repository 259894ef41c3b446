// The intake stages of a job on files: the index projects and side files
// that the classification brings into the work folder, the run of the
// dispatch, and the reading of the index project and of the MediaInfo
// properties.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "generated_media.h"
#include "intake_window.h"
#include "job/intake/analysis_folder.h"
#include "job/intake/intake_dispatch.h"
#include "job/intake/intake_index_project.h"
#include "job/intake/intake_source_properties.h"
#include "job/intake/source_classification.h"
#include "job/job_stage_calls.h"
#include "job/services/job_record.h"

namespace tolvana {
namespace {

using testing::NamesIn;
using testing::ReadAll;
using testing::WriteAll;

// Runs the intake steps against real files in a throwaway program folder and a headless window,
// and checks what they leave in the work folder, the job record, the log and the shown messages.
// Each test first puts its source into ThisJob() and its track choices into the gadgets, because
// the steps take no arguments and read that shared state. Classification tests let the file name
// decide the source type, while dispatch and project-reading tests set sourceType by hand and so
// need no classification before them. The dispatch tests also swap the global table of stage calls
// for recorders, so they compare an ordered list of calls instead of real tool output. The D2V
// line parser and the duration formula work on plain values and are tested without a window.
class IntakeStages : public testing::IntakeWindowTest {
 protected:
  // Only fills the record and creates no file, so a test that needs the source on disk writes it
  // separately. The extension is what follows the last dot, in the case given: "00001.m2ts" gives
  // "m2ts". A name without a dot would give the whole name, since npos + 1 wraps to 0.
  void Source(const std::string& name) {
    ThisJob().source.sourcePath = source + name;
    const std::string ext = name.substr(name.rfind('.') + 1);
    ThisJob().source.sourceExtension = ext;
  }
  // Replaces the whole item list before selecting, so nothing from the built window or an earlier
  // call remains. The index counts from 0: with {"NONE", "movie T80.AC3", "All Audio Tracks"}, 1
  // selects the T80 track and 2 the last item.
  void Choose(int combo, const std::vector<std::string>& items, int chosen) {
    gui::ClearItems(combo);
    for (const std::string& item : items) gui::AddItem(combo, -1, item);
    gui::SetState(combo, chosen);
  }
  // The log takes its name from the output name "movie" that the base fixture sets. A log that
  // does not exist reads as an empty string, so a search for a text in it fails without an error
  // of its own.
  std::string JobLog() { return ReadAll(outputDir + "movie.log"); }
};

// The copy is named after the output, not the source: film.d2v becomes movie.d2v in the work
// folder. The last check makes sure the user's project is copied and not moved.
TEST_F(IntakeStages, D2vProjectIsCopiedIntoTheWorkFolder) {
  WriteAll(source + "film.d2v", "DGIndexProjectFile16\n");
  Source("film.d2v");
  ClassifySource();
  EXPECT_EQ(ThisJob().source.sourceType, 3);
  EXPECT_EQ(ReadAll(ThisJob().workDir + "movie.d2v"), "DGIndexProjectFile16\n");
  EXPECT_EQ(ReadAll(source + "film.d2v"), "DGIndexProjectFile16\n");
}

// An m2ts takes what its analysis wrote from its analysis folder.
class AnalysedM2ts : public IntakeStages {
 protected:
  // The order matters: the base fixture creates the source folder, and the analysis folder is
  // derived from the source path, so that path must be set first. An empty result has to stop the
  // test here, because names appended to it would become relative paths and be written into the
  // current folder.
  void SetUp() override {
    IntakeStages::SetUp();
    WriteAll(source + "00001.m2ts", "m2ts");
    Source("00001.m2ts");
    ThisJob().source.vc1Demuxed = 0;
    analysis = AnalysisFolderOf(ThisJob().source.sourcePath);
    ASSERT_FALSE(analysis.empty());
    std::filesystem::create_directories(analysis);
  }
  // Ends with a separator, so file names are appended to it directly.
  std::string analysis;
};

TEST_F(AnalysedM2ts, CopiesItsIndexProjectAndTheSideFiles) {
  WriteAll(analysis + "movie.dga", "project");
  // Two files should be taken and two left: movie.txt has the right prefix but is no audio kind,
  // and other.ac3 is audio without the "movie" prefix. Each file holds its own name as content.
  for (const char* side : {"movie T80.AC3", "movie T81.dts", "movie.txt", "other.ac3"}) WriteAll(analysis + side, side);
  // Files of those names beside the source are the user's, not the analysis's.
  WriteAll(source + "movie T82.ac3", "user's own");
  // Index 2 selects "All Audio Tracks", so the single T80 item in the list must not limit what is
  // copied.
  Choose(GadgetAudioTrack1, {"NONE", "movie T80.AC3", "All Audio Tracks"}, 2);
  ClassifySource();
  EXPECT_EQ(ThisJob().source.sourceType, 8);
  EXPECT_EQ(ReadAll(ThisJob().workDir + "movie.dga"), "project");
  // Copied, so that the next job on the source finds it too.
  EXPECT_EQ(ReadAll(analysis + "movie.dga"), "project");
  // "All Audio Tracks": every movie*.* of an audio kind, under its lower-case name.
  EXPECT_EQ(NamesIn(ThisJob().workDir), (std::vector<std::string>{"movie t80.ac3", "movie t81.dts", "movie.dga"}));
  // A copy that fails shows a message, so an empty list means that every copy attempted went
  // through.
  EXPECT_TRUE(gui::ShownMessages().empty());
}

// Each track gadget brings the one file its text names. Unlike the "All Audio Tracks" choice, a
// file chosen by name keeps its upper-case extension.
TEST_F(AnalysedM2ts, ChosenSideTracksAreCopiedUnderTheirNames) {
  WriteAll(analysis + "movie.dga", "project");
  WriteAll(analysis + "movie T80.AC3", "a");
  WriteAll(analysis + "movie T81.dts", "b");
  Choose(GadgetAudioTrack1, {"NONE", "movie T80.AC3", "movie T81.dts", "All Audio Tracks"}, 1);
  Choose(GadgetAudioTrack2, {"NONE", "movie T80.AC3", "movie T81.dts"}, 2);
  ClassifySource();
  // NamesIn sorts by byte value, and a blank comes before a dot, which is why the two tracks stand
  // before movie.dga.
  EXPECT_EQ(NamesIn(ThisJob().workDir), (std::vector<std::string>{"movie T80.AC3", "movie T81.dts", "movie.dga"}));
}

// The track text is used as a file name in the analysis folder, so a text that climbs out with
// "../" must be refused. Otherwise a job could pick up or overwrite a finished output.
TEST_F(AnalysedM2ts, TrackTextWithAFolderIsNoSideFile) {
  WriteAll(analysis + "movie.dga", "project");
  WriteAll(folder + "out/finished.ac3", "finished output");
  WriteAll(analysis + "x.ac3", "other");
  Choose(GadgetAudioTrack1, {"NONE", "../out/finished.ac3"}, 1);
  ClassifySource();
  EXPECT_EQ(ReadAll(folder + "out/finished.ac3"), "finished output");
  // The work folder must hold the project alone: neither the file the text points to nor x.ac3,
  // which nobody chose.
  EXPECT_EQ(NamesIn(ThisJob().workDir), std::vector<std::string>{"movie.dga"});
}

// Covers both routes to an index project: type 8 looks in the analysis folder and type 81 beside
// the source. In both the type is set even though the copy fails, and the failure is shown to the
// user exactly once.
TEST_F(IntakeStages, FailedCopiesOfTheIndexProjectAreShown) {
  // A movie.dga beside the source is not this source's index project.
  WriteAll(source + "00001.m2ts", "m2ts");
  WriteAll(source + "movie.dga", "user's own");
  Source("00001.m2ts");
  ThisJob().source.vc1Demuxed = 0;
  ClassifySource();
  EXPECT_EQ(ThisJob().source.sourceType, 8);
  // Has to be an ASSERT, because the next check reads element 0 and would go out of bounds on an
  // empty list.
  ASSERT_EQ(gui::ShownMessages().size(), 1u);
  EXPECT_EQ(gui::ShownMessages()[0], "Attention\nUnable to copy " + AnalysisFolderOf(ThisJob().source.sourcePath) +
                                         "movie.dga to " + ThisJob().workDir + "movie.dga");
  EXPECT_FALSE(std::filesystem::exists(ThisJob().workDir + "movie.dga"));

  // Messages add up over the whole test, so without this the second count would be 2.
  gui::ClearShownMessages();
  // gone.dga is never written: the extension alone leads to type 81.
  Source("gone.dga");
  ClassifySource();
  EXPECT_EQ(ThisJob().source.sourceType, 81);
  ASSERT_EQ(gui::ShownMessages().size(), 1u);
  EXPECT_EQ(gui::ShownMessages()[0],
            "Attention\nUnable to copy " + source + "movie.dga to " + ThisJob().workDir + "movie.dga");
}

// Classifies the same project twice. The first run keeps the .dga as the source, with type 81. The
// second, with the FFmpegSource box set, takes the path on the project's second line and becomes
// type 4 with filter 2.
TEST_F(IntakeStages, DgaProjectBringsTheExternalTracksAndNamesItsM2ts) {
  WriteAll(source + "movie.dga", "DGAVCIndexFile2\n/media/BDMV/STREAM/00001.m2ts\n0 0 0\n");
  WriteAll(folder + "music.ac3", "external");
  Source("movie.dga");
  // The chosen track text equals externalAudio1, a full path outside the source folder. The copy
  // lands in the work folder under the bare name music.ac3.
  externalAudio1 = folder + "music.ac3";
  Choose(GadgetAudioTrack1, {"NONE", folder + "music.ac3"}, 1);
  ClassifySource();
  EXPECT_EQ(ThisJob().source.sourceType, 81);
  EXPECT_EQ(ReadAll(ThisJob().workDir + "music.ac3"), "external");
  // The path must still name the project here, because the second classification starts from it to
  // find the m2ts line.
  EXPECT_EQ(ThisJob().source.sourcePath, source + "movie.dga");

  // With FFmpegSource the m2ts the project names is opened directly.
  gui::SetState(GadgetUseFfmpegSource, 1);
  ClassifySource();
  EXPECT_EQ(ThisJob().source.sourceType, 4);
  EXPECT_EQ(ThisJob().source.sourceFilter, 2);
  // Nothing in the test creates this m2ts: the path is taken as the project writes it.
  EXPECT_EQ(ThisJob().source.sourcePath, "/media/BDMV/STREAM/00001.m2ts");
  // externalAudio1 is a global and not a fixture member, so it would outlive this test if it were
  // left filled.
  externalAudio1.clear();
}

// Even with FFmpegSource chosen, a path holding a double quote is refused. The source then stays
// on the project itself, and the log names the project whose line was not used.
TEST_F(IntakeStages, M2tsLineWithAQuoteIsNotTaken) {
  WriteAll(source + "movie.dga", "DGAVCIndexFile2\n/media/\"x\".m2ts\n");
  Source("movie.dga");
  gui::SetState(GadgetUseFfmpegSource, 1);
  ClassifySource();
  EXPECT_EQ(ThisJob().source.sourcePath, source + "movie.dga");
  EXPECT_NE(JobLog().find("Unable to use the source named in movie.dga"), std::string::npos);
}

// ---- the dispatch with its stages recorded ----

std::vector<std::string> calls;

// Appends at the end, so the order of the entries is the order in which the dispatch made its
// calls.
void Record(const char* name) { calls.push_back(name); }

// The lambdas capture nothing and write to the vector at namespace scope. No stage does its work,
// so a test must itself create the files a stage would have left behind. runDgindex also keeps its
// parameters, which lets a test compare the whole command line.
IntakeStageCalls RecordingCalls() {
  return {
      .prepareDvdTitle = [] { Record("PrepareDvdTitle"); },
      .indexMpegSource = [] { Record("IndexMpegSource"); },
      .indexElementaryVideo = [] { Record("IndexElementaryVideo"); },
      .demuxWithProjectX = [] { Record("DemuxWithProjectX"); },
      .importExternalAudio = [] { Record("ImportExternalAudio"); },
      .convertExtractedAudioFiles = [] { Record("ConvertExtractedAudioFiles"); },
      .runDgindex = [](const std::string& parameters) { calls.push_back("dgindex " + parameters); },
  };
}

class DispatchRun : public IntakeStages {
 protected:
  // The call list and the stage table are shared by every test in the process. The list is emptied
  // so that entries of an earlier test do not count, and the table is filled anew, which also
  // undoes an entry that a test replaced.
  void SetUp() override {
    IntakeStages::SetUp();
    calls.clear();
    intakeStageCalls = RecordingCalls();
  }
  // Puts the program's own stages back, so that tests of other fixtures run afterwards do not end
  // up in the recorders.
  void TearDown() override {
    intakeStageCalls = ProgramIntakeStageCalls();
    IntakeStages::TearDown();
  }
};

TEST_F(DispatchRun, ProjectXDemuxIsIndexedFromTheLastMatchingFile) {
  Source("rec.ts");
  ThisJob().source.sourceType = 2;
  gui::SetState(GadgetUseProjectX, 1);
  Choose(GadgetAudioTrack1, {"NONE", "PID 0110, AC3", "All Audio Tracks"}, 1);
  for (const char* demuxed : {"rec.m2p", "rec-01.m2v", "rec-02.m2v", "other.m2v"})
    WriteAll(ThisJob().workDir + demuxed, "");
  RunIntakeDispatch();
  EXPECT_EQ(calls, (std::vector<std::string>{"DemuxWithProjectX", "ConvertExtractedAudioFiles",
                                             "dgindex -FO=0 -OM=2 -YR=2 -AIF=[" + ThisJob().workDir +
                                                 "rec-02.m2v] -OF=[" + ThisJob().workDir + "movie] -exit -minimize"}));
  // Kept without its folder, while the command line carries the full path.
  EXPECT_EQ(ThisJob().dgindexInputName, "rec-02.m2v");
}

// With rec.m2p as the only demuxed file, DGIndex gets the program stream. The audio conversion
// comes after DGIndex here, whereas in the elementary video case above it comes before.
TEST_F(DispatchRun, ProjectXProgramStreamWhenNoElementaryVideo) {
  Source("rec.ts");
  ThisJob().source.sourceType = 2;
  gui::SetState(GadgetUseProjectX, 1);
  Choose(GadgetAudioTrack1, {"NONE", "All Audio Tracks"}, 1);
  WriteAll(ThisJob().workDir + "rec.m2p", "");
  RunIntakeDispatch();
  EXPECT_EQ(calls, (std::vector<std::string>{"DemuxWithProjectX",
                                             "dgindex -FO=0 -OM=2 -YR=2 -AIF=[" + ThisJob().workDir + "rec.m2p] -OF=[" +
                                                 ThisJob().workDir + "movie] -exit -minimize",
                                             "ConvertExtractedAudioFiles"}));
}

// With an index project of type 8, DGIndex is not started, and the conversion is the one stage
// called. The selected text goes into audioInput1 unchanged, though the test writes no such file.
TEST_F(DispatchRun, AudioInputOfAnIndexProjectTrack) {
  Source("00001.m2ts");
  ThisJob().source.sourceType = 8;
  Choose(GadgetAudioTrack1, {"NONE", "movie T80.ac3", "All Audio Tracks"}, 1);
  RunIntakeDispatch();
  EXPECT_EQ(ThisJob().audioInput1, "movie T80.ac3");
  EXPECT_EQ(calls, std::vector<std::string>{"ConvertExtractedAudioFiles"});
}

// The replaced entry records nothing itself, so an empty call list shows that no other stage ran
// before it or after it.
TEST_F(DispatchRun, StageNotAvailableEndsTheDispatch) {
  // A stage that reports itself not built, as the stand-ins of src/not_built/ do.
  intakeStageCalls.indexElementaryVideo = [] { ReportNotBuilt(NotBuiltIn::Job, "IndexElementaryVideo"); };
  Source("movie.m2v");
  ThisJob().source.sourceType = 6;
  Choose(GadgetAudioTrack1, {"NONE", "All Audio Tracks"}, 0);
  RunIntakeDispatch();
  EXPECT_EQ(ThisJob().unavailableStage, "IndexElementaryVideo");
  EXPECT_TRUE(calls.empty());
}

// There is no stage here to report its own name, so the dispatch must notice the empty entry
// before calling it and supply the name itself.
TEST_F(DispatchRun, StageNotInPlaceEndsTheDispatch) {
  // An entry of the record that nobody filled is a stage that is not there.
  intakeStageCalls.indexElementaryVideo = nullptr;
  Source("movie.m2v");
  ThisJob().source.sourceType = 6;
  Choose(GadgetAudioTrack1, {"NONE", "All Audio Tracks"}, 0);
  RunIntakeDispatch();
  EXPECT_EQ(ThisJob().unavailableStage, "IndexElementaryVideo");
  EXPECT_TRUE(calls.empty());
}

// ---- the index project ----

struct D2vCase {
  const char* name;
  std::vector<std::string> lines;
  // Tells whether film lines are to be read: the same "FINISHED  99.00% FILM" gives no value when
  // this is false.
  bool withFilm;
  // nullopt stands for a line that never came, an empty string for a value that came empty.
  // "Picture_Size=720" has no "x", so its width is "720" and its height "".
  std::optional<std::string> aspect, width, height;
  std::optional<float> film;
};

// Lets GoogleTest print a failing case by its name instead of dumping the bytes of the struct.
std::ostream& operator<<(std::ostream& out, const D2vCase& c) { return out << c.name; }

// Each row lists name, lines, withFilm, aspect, width, height and film in that order. The optional
// strings share one type, so swapped entries would still compile.
const D2vCase kD2v[] = {
    {"pal",
     {"DGIndexProjectFile16", "Aspect_Ratio=16:9", "Picture_Size=720x576", "Field_Operation=0"},
     false,
     "16:9",
     "720",
     "576",
     std::nullopt},
    {"hd_width_of_four_digits", {"Picture_Size=1920x1080"}, false, std::nullopt, "1920", "1080", std::nullopt},
    {"later_lines_win",
     {"Aspect_Ratio=4:3", "Aspect_Ratio=16:9"},
     false,
     "16:9",
     std::nullopt,
     std::nullopt,
     std::nullopt},
    {"size_without_x", {"Picture_Size=720"}, false, std::nullopt, "720", "", std::nullopt},
    // Every digit of the share counts: the one before "%" too.
    {"film_below_threshold", {"FINISHED  96.99% FILM"}, true, std::nullopt, std::nullopt, std::nullopt, 96.99f},
    {"film_at_threshold", {"FINISHED  97.00% FILM"}, true, std::nullopt, std::nullopt, std::nullopt, 97.0f},
    {"film_two_decimals", {"FINISHED  97.52% FILM"}, true, std::nullopt, std::nullopt, std::nullopt, 97.52f},
    {"film_one_blank", {"FINISHED 7.50% FILM"}, true, std::nullopt, std::nullopt, std::nullopt, 7.5f},
    {"film_hundred", {"FINISHED  100.00% FILM"}, true, std::nullopt, std::nullopt, std::nullopt, 100.0f},
    // A listed file whose path holds both words is no film line.
    {"path_with_both_words",
     {"/films/FINISHED FILM/VTS_01_1.VOB"},
     true,
     std::nullopt,
     std::nullopt,
     std::nullopt,
     std::nullopt},
    {"film_ignored_for_users_project",
     {"FINISHED  99.00% FILM"},
     false,
     std::nullopt,
     std::nullopt,
     std::nullopt,
     std::nullopt},
    {"video_line_is_no_film", {"FINISHED  99.00% VIDEO"}, true, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    {"film_without_percent", {"FINISHED FILM"}, true, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    {"film_without_number", {"FINISHED  % FILM"}, true, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
};

class D2vReading : public ::testing::TestWithParam<D2vCase> {};

TEST_P(D2vReading, Values) {
  const D2vCase& c = GetParam();
  const D2vValues values = ReadD2vProject(c.lines, c.withFilm);
  EXPECT_EQ(values.aspect, c.aspect);
  EXPECT_EQ(values.width, c.width);
  EXPECT_EQ(values.height, c.height);
  // Compares presence first, so a share missing on one side fails here and the value check below
  // never dereferences an empty optional.
  EXPECT_EQ(values.filmPercent.has_value(), c.film.has_value());
  if (values.filmPercent && c.film) {
    // The share is parsed from decimal text, so it is compared with a tolerance of a few units in
    // the last place and not bit for bit.
    EXPECT_FLOAT_EQ(*values.filmPercent, *c.film);
  }
}

// The case name becomes the end of the test name, so it must be unique and made of letters, digits
// and underscores only.
INSTANTIATE_TEST_SUITE_P(Lines, D2vReading, ::testing::ValuesIn(kD2v),
                         [](const ::testing::TestParamInfo<D2vCase>& info) { return std::string(info.param.name); });

// ClassifySource is not run, so there is no copy in the work folder and the values come from the
// user's file itself. The lines end in CR LF: "480" matches only if the CR is dropped. The 99%
// film line must not raise filmFlag for a type 3 source.
TEST_F(IntakeStages, UsersD2vGivesAspectAndSize) {
  WriteAll(source + "film.d2v", "Aspect_Ratio=4:3\r\nPicture_Size=704x480\r\nFINISHED  99.00% FILM\r\n");
  Source("film.d2v");
  ThisJob().source.sourceType = 3;
  ThisJob().filmFlag = 0;
  ReadIndexProject();
  EXPECT_EQ(ThisJob().source.sourceAspect, "4:3");
  EXPECT_EQ(ThisJob().source.d2vWidthText, "704");
  EXPECT_EQ(ThisJob().source.d2vHeightText, "480");
  EXPECT_EQ(ThisJob().filmFlag, 0);
}

// Pins the threshold from both sides: 96.99 leaves the flag at 0 and 97.00 sets it to 1. For type
// 2 the project is movie.d2v in the work folder, and movie.ts itself is never written.
TEST_F(IntakeStages, IndexedMpegSourceReportsFilm) {
  for (const auto& [line, flag] :
       std::vector<std::pair<std::string, int>>{{"FINISHED  96.99% FILM", 0}, {"FINISHED  97.00% FILM", 1}}) {
    SCOPED_TRACE(line);
    WriteAll(ThisJob().workDir + "movie.d2v", "Aspect_Ratio=16:9\nPicture_Size=720x576\n" + line + "\n");
    // Empties the log, so that each round sees only its own lines.
    WriteAll(outputDir + "movie.log", "");
    Source("movie.ts");
    ThisJob().source.sourceType = 2;
    ThisJob().filmFlag = 0;
    ReadIndexProject();
    EXPECT_EQ(ThisJob().filmFlag, flag);
    EXPECT_EQ(ThisJob().source.sourceAspect, "16:9");
    EXPECT_EQ(ThisJob().source.d2vWidthText, "720");
    // The log prints the share with six decimals, so 97.00 appears as 97.000000. The line must be
    // there exactly when the flag is set.
    const bool logged = JobLog().find("D2V Film Detected:       97.000000% FILM found") != std::string::npos;
    EXPECT_EQ(logged, flag == 1);
  }
}

// The project says 16:9 and the record 4:3. That 4:3 survives shows that the project is not read
// for type 0 with lossless pre-processing on.
TEST_F(IntakeStages, PreRenderedMpegSourceSkipsTheProject) {
  WriteAll(ThisJob().workDir + "movie.d2v", "Aspect_Ratio=16:9\n");
  ThisJob().source.sourceType = 0;
  ThisJob().source.sourceAspect = "4:3";
  gui::SetState(GadgetPreProcessLossless, 1);
  ReadIndexProject();
  EXPECT_EQ(ThisJob().source.sourceAspect, "4:3");
}

// A missing project is logged with size -1, and "12345" gives 5 bytes. The log keeps growing over
// the three calls, but the two size lines differ, so neither check can match the other's line.
// Type 7 gets the fixed aspect 1:1.
TEST_F(IntakeStages, DgaSizeAndDvrMsAspect) {
  ThisJob().source.sourceType = 81;
  ReadIndexProject();
  EXPECT_NE(JobLog().find("DGA File Size:           -1 bytes"), std::string::npos);
  WriteAll(ThisJob().workDir + "movie.dga", "12345");
  ThisJob().source.sourceType = 8;
  ReadIndexProject();
  EXPECT_NE(JobLog().find("DGA File Size:           5 bytes"), std::string::npos);
  ThisJob().source.sourceType = 7;
  ReadIndexProject();
  EXPECT_EQ(ThisJob().source.sourceAspect, "1:1");
}

TEST_F(IntakeStages, ContainerPropertiesFromMediaInfo) {
  std::string error;
  ASSERT_TRUE(testing::MakeMedia({"movie.mkv", "25", "16:9", 0, {"-c:v", "mpeg4"}, 50}, source, error)) << error;
  Source("movie.mkv");
  ThisJob().source.sourceType = 4;
  ReadIndexProject();
  EXPECT_EQ(ThisJob().source.sourceAspect, "16:9");
  EXPECT_EQ(ThisJob().source.sourceWidthText, "320");
  EXPECT_EQ(ThisJob().source.sourceHeightText, "240");
  EXPECT_EQ(ThisJob().source.frameCountText, "50");
  EXPECT_EQ(ThisJob().source.fpsText, "25.000");
  // 50 frames at 25 a second are 2 seconds, and the formula adds one.
  EXPECT_EQ(ThisJob().source.durationSeconds, 3);
}

// A container cut in half (as a broken copy leaves it) is warned of with
// both lengths; the whole file is not.
TEST_F(IntakeStages, ATruncatedContainerIsWarnedOfWithBothLengths) {
  std::string error;
  ASSERT_TRUE(testing::MakeMedia({"whole.mkv", "25", "16:9", 1, {"-c:v", "mpeg4", "-c:a", "ac3"}, 100}, source, error))
      << error;
  const std::string whole = ReadAll(source + "whole.mkv");
  // Keeps the first half of the bytes, so the header with the full length it declares is still
  // there while the later frames are gone.
  WriteAll(source + "cut.mkv", whole.substr(0, whole.size() / 2));
  ThisJob().source.sourceType = 4;
  Source("whole.mkv");
  ReadIndexProject();
  // The whole file has to go first: the log is not emptied in between, so a warning for cut.mkv
  // would already be in it.
  EXPECT_EQ(JobLog().find("truncated"), std::string::npos) << JobLog();

  Source("cut.mkv");
  ReadIndexProject();
  const std::string log = JobLog();
  // 100 frames at 25 a second make 4 seconds. The text stops after "00:00:04." because the
  // fraction is left open.
  EXPECT_NE(log.find("Warning: the source is truncated: " + source + "cut.mkv (its container says 00:00:04."),
            std::string::npos)
      << log;
  // How much can still be read depends on where the cut falls, so only a length under ten seconds
  // is asked for.
  EXPECT_NE(log.find(", but only 00:00:0"), std::string::npos) << log;
  EXPECT_EQ(ThisJob().source.frameCountText, "100") << "the job goes on with what the container says";
}

// No x.avs or x.d2v exists, and the values already in the record must stay. Only the duration is
// worked out from them: 1000 / 25 + 1 = 41.
TEST_F(IntakeStages, ScriptAndD2vSourcesKeepTheirProperties) {
  for (const char* ext : {"avs", "d2v"}) {
    ThisJob().source.sourceExtension = ext;
    ThisJob().source.sourcePath = source + "x." + ext;
    ThisJob().source.frameCountText = "1000";
    ThisJob().source.fpsText = "25.000000";
    ThisJob().source.sourceAspect = "4:3";
    ReadSourcePropertiesWithMediaInfo();
    EXPECT_EQ(ThisJob().source.frameCountText, "1000");
    EXPECT_EQ(ThisJob().source.sourceAspect, "4:3");
    EXPECT_EQ(ThisJob().source.durationSeconds, 41);
  }
}

// The quotient is cut to whole seconds before one is added: 1024 / 25 = 40.96 gives 41, and 1025 /
// 25 = 41 gives 42. Even 24 / 23.976, just over 1, gives 2.
TEST(DurationSeconds, FramesOverRatePlusOne) {
  EXPECT_EQ(DurationSecondsOf("1000", "25.000000"), 41);
  EXPECT_EQ(DurationSecondsOf("1001", "25.000000"), 41);
  EXPECT_EQ(DurationSecondsOf("1024", "25.000"), 41);
  EXPECT_EQ(DurationSecondsOf("1025", "25.000"), 42);
  EXPECT_EQ(DurationSecondsOf("24", "23.976"), 2);
  // No rate gives no length rather than a division by zero.
  EXPECT_EQ(DurationSecondsOf("1000", "0"), 1);
  EXPECT_EQ(DurationSecondsOf("1000", ""), 1);
  // An empty frame count counts as 0 frames, so only the added second is left.
  EXPECT_EQ(DurationSecondsOf("", "25"), 1);
}

}  // namespace
}  // namespace tolvana
