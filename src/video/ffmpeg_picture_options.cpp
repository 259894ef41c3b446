#include "video/ffmpeg_picture_options.h"

#include <string>

#include "app/state/gadgets.h"
#include "avisynth/avisynth_globals.h"
#include "avisynth/crop_aspect_resize.h"
#include "avisynth/size_rounding.h"
#include "job/mux/mux_globals.h"
#include "job/services/deinterlace_code.h"
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "platform/gui/gui.h"
#include "platform/ini/settings_values.h"
#include "video/video_globals.h"
#include "video/video_neighbours.h"

namespace tolvana {

namespace {

// The picture of the "Automatic" width: 87 per cent of the source, in steps of 16.
const float automaticShare = 0.87f;
constexpr int sizeStep = 16;

bool IsWholeNumberText(const std::string& text) {
  const std::size_t digits = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
  return text.size() > digits && text.find_first_not_of("0123456789", digits) == std::string::npos;
}

// A size or crop text as it goes onto the command line. The texts are written
// as they stand; one that is not a whole number could add arguments or a
// redirection to the line, so its whole-number value goes in its place.
std::string PixelText(const std::string& text) {
  if (text.empty() || IsWholeNumberText(text)) return text;
  const std::string value = std::to_string(ReadWholeNumber(text));
  LogLine("FFmpeg picture switch: \"" + text + "\" is no whole number of pixels, " + value + " is taken");
  return value;
}

// The display aspect the heights are made from. An aspect that is no number
// above 0 would divide by zero; the picture's own shape stands in for it then.
float PictureAspect() {
  const float aspect = ReadDecimalNumber(ThisJob().source.sourceAspect);
  if (aspect > 0) return aspect;
  const float width = static_cast<float>(ReadWholeNumber(ThisJob().source.sourceWidthText));
  const float height = static_cast<float>(ReadWholeNumber(ThisJob().source.sourceHeightText));
  return width > 0 && height > 0 ? width / height : 0;
}

// The display aspect of what a crop to `width` x `height` pixels leaves of
// the frame: the frame's, by the shares of its width and height that stay.
// A letterboxed picture so keeps its own shape, not the frame's. Without a
// crop, or with one that leaves no picture, the frame's aspect.
float CroppedAspect(int width, int height) {
  const float aspect = PictureAspect();
  const int frameWidth = ReadWholeNumber(ThisJob().source.sourceWidthText),
            frameHeight = ReadWholeNumber(ThisJob().source.sourceHeightText);
  if (width <= 0 || height <= 0 || frameWidth <= 0 || frameHeight <= 0) return aspect;
  return aspect * (static_cast<float>(width) / static_cast<float>(frameWidth)) /
         (static_cast<float>(height) / static_cast<float>(frameHeight));
}

// How the heights of the width choice are rounded.
enum class HeightRounding {
  Steps16Down,  // the format encodes: in steps of 16, down
  AsTheScript,  // the re-encode: as the job's script rounds its height (MOD16 Crop: 16, else 8, to the nearest)
};

// The height of a picture `width` wide at `aspect`.
std::string HeightForWidth(float width, float aspect, HeightRounding rounding) {
  if (rounding == HeightRounding::AsTheScript)
    return std::to_string(ComputeOutputHeight(width, aspect, JobChoices().mod16Crop));
  return std::to_string(TruncateToInt(width / aspect / sizeStep) * sizeStep);
}

std::string HeightForWidth(const std::string& width, float aspect, HeightRounding rounding) {
  return HeightForWidth(static_cast<float>(ReadWholeNumber(width)), aspect, rounding);
}

std::string SizeSwitch(const std::string& width, const std::string& height) {
  return " -s " + width + "x" + height + " ";
}

// The switches of the four crop sides; the bottom value ends the text.
std::string CropSwitches(const std::string& left, const std::string& top, const std::string& right,
                         const std::string& bottom) {
  return " -cropleft " + left + " -croptop " + top + " -cropright " + right + " -cropbottom " + bottom;
}

// The width choice of GadgetOutputWidth: at most one of its four rules
// applies. The heights follow `aspect`, that of the picture the switches
// before have cropped ("Original" drops the crop and keeps the whole frame).
void ApplyWidthChoice(std::string& options, bool customNeedsResizer, float aspect, HeightRounding rounding) {
  const std::string choice = JobChoices().outputWidth;
  if (choice == "AutoCrop Only") {
    options += SizeSwitch(PixelText(ThisJob().source.sourceWidthText),
                          HeightForWidth(ThisJob().source.sourceWidthText, aspect, rounding));
  } else if (choice == "Original") {
    options = SizeSwitch(PixelText(ThisJob().source.sourceWidthText), PixelText(ThisJob().source.sourceHeightText));
  } else if (choice == "Automatic") {
    const int width =
        RoundUpOrDownToMultiple(ReadDecimalNumber(ThisJob().source.sourceWidthText) * automaticShare, sizeStep, 1);
    const float sourceWidth = static_cast<float>(ReadWholeNumber(ThisJob().source.sourceWidthText));
    const std::string height =
        rounding == HeightRounding::AsTheScript
            ? HeightForWidth(static_cast<float>(width), aspect, rounding)
            : std::to_string(RoundUpOrDownToMultiple(sourceWidth / aspect * automaticShare, sizeStep, 1));
    options += SizeSwitch(std::to_string(width), height);
  } else if (!customNeedsResizer || JobChoices().resizer != "NONE") {
    options += SizeSwitch(PixelText(choice), HeightForWidth(choice, aspect, rounding));
  }
}

bool Deinterlaced() {
  for (const char* code : {DeinterlaceInterlaced, DeinterlaceTelecined, DeinterlacePartlyFilm,
                           DeinterlacePartlyInterlaced, DeinterlaceFilm})
    if (ThisJob().deinterlaceCode == code) return true;
  return false;
}

}  // namespace

void BuildFfmpegPictureOptions(FfmpegEncodeVariant variant) {
  const bool fallback = variant == FfmpegEncodeVariant::Fallback;
  const bool script = ThisJob().source.sourceType == SourceAviSynthScript;
  const bool manualCropResize = JobChoices().manualCropResize;
  const bool manualCrop = JobChoices().manualCrop;
  // The re-encode stands in for the job's own encode: its picture is sized as the script sizes it.
  const HeightRounding rounding = fallback ? HeightRounding::AsTheScript : HeightRounding::Steps16Down;
  std::string options;
  // The shape of the picture the crop switches leave.
  float aspect = PictureAspect();

  if (!ThisJob().autocropLeftText.empty()) {
    const int width = ReadWholeNumber(ThisJob().source.sourceWidthText),
              height = ReadWholeNumber(ThisJob().source.sourceHeightText);
    const int right = width - ReadWholeNumber(ThisJob().croppedWidthText) - ReadWholeNumber(ThisJob().autocropLeftText);
    const int bottom =
        height - ReadWholeNumber(ThisJob().croppedHeightText) - ReadWholeNumber(ThisJob().autocropTopText);
    options += CropSwitches(PixelText(ThisJob().autocropLeftText), PixelText(ThisJob().autocropTopText),
                            std::to_string(right), std::to_string(bottom)) +
               " ";
    aspect = CroppedAspect(ReadWholeNumber(ThisJob().croppedWidthText), ReadWholeNumber(ThisJob().croppedHeightText));
  }
  if (fallback && script) {
    options.clear();
    aspect = PictureAspect();
  }
  if (!manualCropResize && !manualCrop) ApplyWidthChoice(options, fallback, aspect, rounding);
  if (!fallback && script) options.clear();

  const std::string left = JobChoices().cropLeft, top = JobChoices().cropTop;
  const std::string right = JobChoices().cropRight, bottom = JobChoices().cropBottom;
  const auto typedCrop = [&] {
    return CropSwitches(PixelText(left), PixelText(top), PixelText(right), PixelText(bottom));
  };
  if (manualCropResize) {
    options = typedCrop() + SizeSwitch(PixelText(JobChoices().manualWidth), PixelText(JobChoices().manualHeight));
  } else if (manualCrop) {
    options = typedCrop();
    ApplyWidthChoice(
        options, true,
        CroppedAspect(
            ReadWholeNumber(ThisJob().source.sourceWidthText) - ReadWholeNumber(left) - ReadWholeNumber(right),
            ReadWholeNumber(ThisJob().source.sourceHeightText) - ReadWholeNumber(top) - ReadWholeNumber(bottom)),
        rounding);
  }
  if (Deinterlaced()) options += " -deinterlace ";
  ThisJob().ffmpegPictureOptions = options;
}

}  // namespace tolvana
