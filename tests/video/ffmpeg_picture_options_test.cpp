// The crop, size and deinterlace switches of the ffmpeg encodes, in both
// variants, from the source's size and aspect and the window's choices.
#include "video/ffmpeg_picture_options.h"

#include <gtest/gtest.h>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "avisynth/avisynth_globals.h"
#include "job/mux/mux_globals.h"
#include "job/services/job_globals.h"
#include "job/services/job_record.h"
#include "platform/gui/gui.h"
#include "video/ffmpeg_test_window.h"
#include "video/video_globals.h"

namespace tolvana {
namespace {

using Variant = FfmpegEncodeVariant;

// Checks the text that BuildFfmpegPictureOptions() stores in ffmpegPictureOptions, without
// starting ffmpeg. Each case fills the job record and the gadgets, calls the function for one
// variant and compares the whole string, blanks included. The record and the gadgets are shared
// state that outlives a case, so the table loop sets every input again for each row. A second test
// feeds texts that aren't plain numbers.
class FfmpegPictureOptionsTest : public testing::FfmpegTest {};

struct PictureCase {
  const char* name;
  const char* aspect;
  const char* width;  // GadgetOutputWidth
  const char* resizer;
  // May be cut short: "8,0,," stands for a crop whose width and height are unknown.
  const char* autocrop;  // "left,top,croppedWidth,croppedHeight" or ""
  int type;              // sourceType
  const char* manual;    // "" none, "crop" Manual Crop, "both" Manual Crop/Resize
  const char* deinterlace;
  const char* fallback;  // the switches of each variant
  const char* format;
};

// The heights follow the shape of the picture the crop leaves: the
// re-encode rounds them as the job's script does (to the nearest multiple of
// 8 here), the format encodes in steps of 16.
TEST_F(FfmpegPictureOptionsTest, SwitchesOfEachChoice) {
  // The source is 720x576. At 16:9 a width of 720 gives 405 lines, so 408 in steps of 8 and 400 in
  // steps of 16. For a width of 640 the 360 lines fall midway between two steps of 16: "Automatic"
  // goes up to 368, a typed width down to 352. The crop 8,2,704,568 leaves 720 - 8 - 704 = 8 on
  // the right and 576 - 2 - 568 = 6 at the bottom, and narrows the shape to about 1.322, hence 484
  // lines and 488 or 480. Without a cropped size, the right crop is 720 - 8 = 712.
  const PictureCase cases[] = {
      {"crop only, 16:9", "1.7777", "AutoCrop Only", "NONE", "", 4, "", "0", " -s 720x408 ", " -s 720x400 "},
      {"automatic, 16:9", "1.7777", "Automatic", "NONE", "", 4, "", "0", " -s 640x360 ", " -s 640x368 "},
      {"typed width with a resizer", "1.7777", "640", "Spline36Resize", "", 4, "", "0", " -s 640x360 ", " -s 640x352 "},
      {"typed width without a resizer", "1.7777", "640", "NONE", "", 4, "", "0", "", " -s 640x352 "},
      {"crop only, 4:3", "1.3333", "AutoCrop Only", "NONE", "", 4, "", "0", " -s 720x544 ", " -s 720x528 "},
      {"automatic, 4:3", "1.3333", "Automatic", "NONE", "", 4, "", "0", " -s 640x480 ", " -s 640x480 "},
      {"automatic crop before the size", "1.3333", "Automatic", "NONE", "8,2,704,568", 4, "", "0",
       " -cropleft 8 -croptop 2 -cropright 8 -cropbottom 6  -s 640x488 ",
       " -cropleft 8 -croptop 2 -cropright 8 -cropbottom 6  -s 640x480 "},
      {"original drops the automatic crop", "1.3333", "Original", "NONE", "8,2,704,568", 4, "", "0", " -s 720x576 ",
       " -s 720x576 "},
      {"no cropped size: the right crop is the rest", "1.3333", "AutoCrop Only", "NONE", "8,0,,", 4, "", "0",
       " -cropleft 8 -croptop 0 -cropright 712 -cropbottom 576  -s 720x544 ",
       " -cropleft 8 -croptop 0 -cropright 712 -cropbottom 576  -s 720x528 "},
      {"script: size without automatic crop, or nothing", "1.3333", "Automatic", "NONE", "8,2,704,568", 9, "", "0",
       " -s 640x480 ", ""},
      {"script with deinterlace", "1.3333", "Original", "NONE", "", 9, "", "2", " -s 720x576  -deinterlace ",
       " -deinterlace "},
      {"manual crop, typed width without a resizer", "1.3333", "640", "NONE", "8,2,704,568", 4, "crop", "0",
       " -cropleft 4 -croptop 6 -cropright 10 -cropbottom 12", " -cropleft 4 -croptop 6 -cropright 10 -cropbottom 12"},
      {"manual crop then the width choice", "1.3333", "AutoCrop Only", "NONE", "", 9, "crop", "0",
       " -cropleft 4 -croptop 6 -cropright 10 -cropbottom 12 -s 720x536 ",
       " -cropleft 4 -croptop 6 -cropright 10 -cropbottom 12 -s 720x528 "},
      {"manual crop and size", "1.3333", "Automatic", "NONE", "8,2,704,568", 9, "both", "5",
       " -cropleft 4 -croptop 6 -cropright 10 -cropbottom 12 -s 480x360  -deinterlace ",
       " -cropleft 4 -croptop 6 -cropright 10 -cropbottom 12 -s 480x360  -deinterlace "},
      {"script, typed width without a resizer, deinterlace", "1.3333", "640", "NONE", "", 9, "", "1", " -deinterlace ",
       " -deinterlace "},
      {"no deinterlace for code 6", "1.3333", "640", "NONE", "", 9, "", "6", "", ""},
      {"no aspect: the picture's shape", "", "AutoCrop Only", "NONE", "", 4, "", "0", " -s 720x576 ", " -s 720x576 "},
  };
  for (const PictureCase& c : cases) {
    SCOPED_TRACE(c.name);
    ThisJob().source.sourceAspect = c.aspect;
    ThisJob().source.sourceWidthText = "720";
    ThisJob().source.sourceHeightText = "576";
    ThisJob().source.sourceType = c.type;
    ThisJob().deinterlaceCode = c.deinterlace;
    gui::SetText(GadgetOutputWidth, c.width);
    gui::SetText(GadgetResizer, c.resizer);
    const std::string autocrop = c.autocrop;
    std::string parts[4];
    // Splits at the commas and keeps empty fields. The "<=" lets a field after a final comma
    // count, so "8,0,," gives "8", "0" and two empty texts. After the last field the position is
    // set past the end, which stops the loop; parts not reached stay empty.
    for (std::size_t at = 0, n = 0; n < 4 && at <= autocrop.size(); ++n) {
      const std::size_t comma = autocrop.find(',', at);
      parts[n] = autocrop.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
      at = comma == std::string::npos ? autocrop.size() + 1 : comma + 1;
    }
    ThisJob().autocropLeftText = parts[0];
    ThisJob().autocropTopText = parts[1];
    ThisJob().croppedWidthText = parts[2];
    ThisJob().croppedHeightText = parts[3];
    const std::string manual = c.manual;
    // At most one of the two manual choices is on, and both are written for each row so that none
    // carries over from the row before.
    gui::SetState(GadgetManualCrop, manual == "crop" ? 1 : 0);
    gui::SetState(GadgetManualCropResize, manual == "both" ? 1 : 0);
    // The manual numbers are filled in for every row, also where no manual choice is on. Rows
    // without one thus show that these fields are ignored then.
    gui::SetText(GadgetCropLeft, "4");
    gui::SetText(GadgetCropTop, "6");
    gui::SetText(GadgetCropRight, "10");
    gui::SetText(GadgetCropBottom, "12");
    gui::SetText(GadgetManualWidth, "480");
    gui::SetText(GadgetManualHeight, "360");
    BuildFfmpegPictureOptions(Variant::Fallback);
    EXPECT_EQ(ThisJob().ffmpegPictureOptions, c.fallback) << "fallback";
    // Runs on the same state right after the other variant. The text must be replaced, not added
    // to: for the script row with "Automatic" it goes from " -s 640x480 " to empty.
    BuildFfmpegPictureOptions(Variant::Format);
    EXPECT_EQ(ThisJob().ffmpegPictureOptions, c.format) << "format";
  }
}

// A crop or size text goes onto the batch line unquoted: one that is not a
// whole number could add arguments or a redirection, so its number is taken.
TEST_F(FfmpegPictureOptionsTest, TextsThatAreNoNumbersGiveTheirNumbers) {
  gui::SetState(GadgetManualCropResize, 1);
  gui::SetText(GadgetCropLeft, "8 >\"other.txt\"");
  // A negative whole number is still a number, so it passes through unchanged as "-croptop -2".
  gui::SetText(GadgetCropTop, "-2");
  gui::SetText(GadgetCropRight, "0");
  gui::SetText(GadgetCropBottom, "abc");
  gui::SetText(GadgetManualWidth, "640 -y /tmp/x.avi");
  gui::SetText(GadgetManualHeight, "480");
  BuildFfmpegPictureOptions(Variant::Format);
  // Only the leading number of each text survives: "8 >..." gives 8 and "640 -y ..." gives 640,
  // while "abc" has none and gives 0.
  EXPECT_EQ(ThisJob().ffmpegPictureOptions, " -cropleft 8 -croptop -2 -cropright 0 -cropbottom 0 -s 640x480 ");
  EXPECT_TRUE(Logged("FFmpeg picture switch: \"abc\" is no whole number of pixels, 0 is taken"));
}

}  // namespace
}  // namespace tolvana
