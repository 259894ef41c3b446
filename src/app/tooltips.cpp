#include "app/tooltips.h"

#include <filesystem>
#include <system_error>

#include "app/state/gadgets.h"
#include "platform/gui/gui.h"

namespace tolvana {
namespace {

// Texts shared by the controls of both audio tracks and of the aspect pair.
const char* const kAudioTrackTip = "Choose the audio track to encode. NONE for no audio";
const char* const kAudioCodecTip = "Choose audio codec (if don't know choose Lame)";
const char* const kAudioSliderTip = "Move to the left for a smaller audio file, to the right for a better quality";
const char* const kChannelTip =
    "Choose the channels of the encoded audio. Stereo, DPL and DPL II downmix to 2 channels";
const char* const kAudioValueTip = "Bitrate or quality passed to the audio encoder, set by the slider";
const char* const kInputAspectTip = "Aspect ratio of the source. Leave AUTO and Tolvana will read it from the source";
const char* const kAudioOptionsTip = "Advanced Option for Audio Encoding, DO NOT TOUCH!!!";

const ToolTipSpec kToolTips[] = {
    {GadgetSar, "Sample aspect ratio passed to the encoder (e.g. 40:33). Leave empty for none"},
    {GadgetMuxSizeLabel, "Force the display width and height written into the container"},
    {GadgetMovieTitle, "Title of the movie written into the container"},
    {GadgetKeepTempNoMux,
     "Upon checking it Tolvana will not mux and will not delete the temporary folder. Tolvana will rename the "
     "folder to a different name"},
    {GadgetSpecifyQuality,
     "If you don't know what it \"Quant\" or what is a good value, use this fuction, you can specify the quality "
     "by %"},
    {GadgetShowEncStats, "Show the progress of the encoder while it encodes"},
    {GadgetTfmPp,
     "PP argument of the field matching filter (Film deinterlacers):\n"
     "0 = no post-processing\n"
     "1 = detect combed frames only\n"
     "2 = blend combed frames\n"
     "3 = blend combed frames, with motion adaptation\n"
     "4 = interpolate combed frames\n"
     "5 = interpolate combed frames, with motion adaptation\n"
     "6 = deinterlace combed frames with a bobber (default)\n"
     "7 = deinterlace combed frames with a bobber, with motion adaptation"},
    {GadgetPsyRd,
     "Psychovisual rate-distortion optimisation of x264, multiplied by 10. Default is 1.0, set as 10. "
     "Set 0 to disable it. It needs subme greater than 6"},
    {GadgetMod16Crop,
     "Force AutoCrop to do leave a MOD16 height and width. This is often compulsory for filter like Deen. It "
     "also force both WIDTH and HEIGHT MOD 16 compliant"},
    {GadgetAqStrength,
     "Reduces blocking and blurring in flat and textured areas. [1.0] Value are multiplied *10. Set 7 for 0.7, "
     "set 10 for 1.0\n0.5 weak AQ Strenght,  1.5 strong AQ Strenght"},
    {GadgetAqMode,
     "How AQ distributes bits [2]\n0: Disabled\n1: Avoid moving bits between frames\n2: Move bits between frames"},
    {GadgetCqTune, "Open again the Constant Quality window"},
    {GadgetThirdPass, "Do a third x264 pass for a more exact size"},
    {GadgetHqFirstPass, "Do the first pass with the same options as the second one (slower)"},
    {GadgetThreads, "Select number of thread. Zero mean Automatic"},
    {GadgetChooseSource, "Click for choose input file"},
    {GadgetDvdDrive, "Choose the DVD drive to read. NONE if the source is not a disc in a drive"},
    {GadgetAudioTrack1, kAudioTrackTip},
    {GadgetAudioCodec1, kAudioCodecTip},
    {GadgetAudioBitrateSlider1, kAudioSliderTip},
    {GadgetChannelMode1, kChannelTip},
    {GadgetAudioTrack2, kAudioTrackTip},
    {GadgetAudioCodec2, kAudioCodecTip},
    {GadgetAudioBitrateSlider2, kAudioSliderTip},
    {GadgetChannelMode2, kChannelTip},
    {GadgetResizer, "Choose the resize filter. NONE for no resize"},
    {GadgetOutputWidth, "Choose a width. Or let Tolvana choose better resolution"},
    {GadgetSizePreset, "Choose the size of the final file, or write here a size in MB"},
    {GadgetFileCount, "Choose number of file to be createds. Each file will be sized (MB) as written in Disk Setting"},
    {GadgetContainer, "Choose final container (attention in MP4 file isn't possible to mux AC3 audio files"},
    {GadgetEncoder, "Choose the video codec"},
    {GadgetProfile, "Choose the codec profile to use for encoding"},
    {GadgetFilter, "Choose a filter to apply to the movie, or write your own AviSynth line. NONE for no filter"},
    {GadgetSaveSettings, "The values of Audio, Video, Resize will be saved and become default value on next restart"},
    {GadgetDeinterlacer,
     "Let Tolvana verify presence of interlace. Choose NONE for no test. Write your custom deinterlacer script if "
     "you know already"},
    {GadgetMatrix, "Choose a custom quantizer matrix for the encoder. NONE for the encoder's own"},
    {GadgetPauseBeforeEncoding, "Tolvana will wait for your OK before encoding"},
    {GadgetUseCrfForAutoresize, "AutoResize test encodes use a constant rate factor instead of a bitrate"},
    {GadgetCrfTestValue, "Rate factor, CQ or quantizer used by the AutoResize test encodes"},
    {GadgetCustomCompCheck, "Use the percentage at right for the AutoResize compressibility test"},
    {GadgetCompCheckPercent, "Percent of the movie encoded by the AutoResize compressibility test"},
    {GadgetSpecifyBitrate, "Encode at the bitrate at right, whatever the size of the file"},
    {GadgetBitrate,
     "What bitrate to use for encoding movie (also used for autoresize if Use CRF isn't checked. This value does "
     "not include audio bitrate"},
    {GadgetMultipleAutoresize, "AutoResize can be run again until you accept its result"},
    {GadgetDeleteTemp, "Delete the temporary folder at the end of the job"},
    {GadgetPrepareOnly, "Write scripts and batch files only, without the final encode"},
    {GadgetManualCropResize,
     "On check Tolvana will no more do autoresize routines and only specified values will be used. Valorize all "
     "crop and the Width / Height to use"},
    {GadgetProcessThisIfo, "Analyse only the IFO file chosen as source"},
    {GadgetForceItu, "Use the ITU rules for resizing"},
    {GadgetAnamorphic, "Crop only and encode with a sample aspect ratio; the container gets the right aspect"},
    {GadgetAutoAdjustCrf,
     "Allow Tolvana to hit media size given. This will force Tolvana to do some sample for determine best quality "
     "and width. A MUST for CRF profile encoding with HIT MEDIA SIZE"},
    {GadgetUndersizePercent, "Allowed undersize of the movie, in percent of the media size"},
    {GadgetOversizePercent, "Allowed oversize of the movie, in percent of the media size"},
    {GadgetSizeToleranceLabel,
     "If size of movie got with crf encoding is smaller than % of media at left and bigger than value at right a "
     "new pass will be lauched to get the exact media size"},
    {GadgetUseLastAvsLine, "This string will be added at end of resmovie.avs and movie.avs"},
    {GadgetEndAction, "What the computer does when the job has finished"},
    {GadgetBurnSubtitle, "Render subtitle track 1 into the picture"},
    {GadgetHideSubtitles, "Subtitle tracks are not shown by default (MKV)"},
    {GadgetLanguage,
     "Choose a your country code. Tolvana.(your_country_code) will be used at next restart. Also remember to hit "
     "Save Default"},
    {GadgetInputAspect, kInputAspectTip},
    {GadgetInputAspectLabel, kInputAspectTip},
    {GadgetOutputName, "Write here the final file name. No need to specify extension (.mp4/mkv/avi/wmv/divx)"},
    {GadgetAudioBitrateValue1, kAudioValueTip},
    {GadgetAudioBitrateValue2, kAudioValueTip},
    {GadgetCustomProjectXIni, "Use custom ProjectX ini. Save your X.ini file into \\exe\\dgindex directory"},
    {GadgetUseProjectX, "Demux TS files with ProjectX"},
    {GadgetMuxAspect,
     "Force AR to this value when muxing. Better leave Automatic. Used only for MP4 and MKV container"},
    {GadgetDonate, "If you like Tolvana, please make a donation. It helps to keep the project alive"},
    {GadgetMuxTool, "Use DivXMux instead of AviMux_Gui. This would build .divx files."},
    {GadgetAudioOptions1, kAudioOptionsTip},
    {GadgetAudioOptions2, kAudioOptionsTip},
    {GadgetDirectShowAudioVideo, "Open audio and video of the source with DirectShowSource"},
    {GadgetExternalSubtitle, "Click for choose an external subtitle file"},
    {GadgetWikiLink, "Open the Tolvana wiki in your browser"},
    {GadgetHybridOrder, "Accept a hybrid or variable field order found by the analysis"},
    {GadgetHqDeinterlace, "Use the slow high quality variants of the deinterlacers"},
    {GadgetUseQmtrim,
     "QMtrim: motion vector analysis of the movie, that chooses the quantizer matrix of each part of it. "
     "See the QMtrim discussion page for how it works"},
    {GadgetQmtrimUnsaw, "QMtrim -u value"},
    {GadgetQmtrimMotionLevels, "Motion levels of QMtrim. AUTO to let QMtrim choose them"},
    {GadgetQmtrimScript, nullptr},  // made by MainWindowToolTipText
    {GadgetTrimOrModText, "The movie encoded till this frame. Use Preview for setting trim value"},
    {GadgetAllProfiles, "Show also the advanced and device profiles"},
    {GadgetExternalAudio, "Click for choose external audio files"},
    {GadgetColorConversion, "Colour conversion added at the end of the script"},
    {GadgetPreProcessLossless, "Convert the source to a lossless AVI file before encoding"},
    {GadgetUseFfmpegSource, "Read the source with FFmpegSource"},
    {GadgetDeblock,
     "Post-Processing Quickset Options.\n"
     "0 = DISABLE Post-Processing\n"
     "1 = Deblock_Y_H, Deblock_Y_V\n"
     "2 = Deblock_Y_H, Deblock_Y_V, Deblock_C_H, Deblock_C_V\n"
     "3 = Deblock_Y_H, Deblock_Y_V, Deblock_C_H, Deblock_C_V, Dering_Y\n"
     "4 = Deblock_Y_H, Deblock_Y_V, Deblock_C_H, Deblock_C_V, Dering_Y, Dering_C\n"
     "5 = Deblock_Y_H, Deblock_Y_V, Deblock_C_H, Deblock_C_V, Dering_Y, Dering_C, more deblocking\n"
     "6 = Deblock_Y_H, Deblock_Y_V, Deblock_C_H, Deblock_C_V, Dering_Y, Dering_C, strongest"},
    {GadgetMvDegrain,
     "MVDegrain1: temporal denoiser on motion compensated frames, one frame before and after\n"
     "MVDegrain2: the same with two frames before and after, stronger and slower\n"
     "MVDenoise: motion compensated denoiser of the older MVTools functions"},
    {GadgetFfmpegEncoding,
     "Set to encoder you want to use. This choice will override any codec/container selected in Basic Settings. "
     "I suggest to use it with manual crop"},
    {GadgetKeepBitstreamAr,
     "add --engage keep_bitstream_ar_info in mkvmerge muxing string. Avaiable only when muxing X264 video"},
};

std::string CurrentDirectoryText() {
  std::error_code error;
  std::string folder = std::filesystem::current_path(error).string();
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

void AddBalloonToolTip(int parentWindowHandle, int control, const std::string& text, const std::string& title,
                       int icon) {
  (void)parentWindowHandle;
  (void)icon;
  gui::SetToolTip(control, title.empty() ? text : title + "\n" + text);
}

std::span<const ToolTipSpec> MainWindowToolTips() { return kToolTips; }

std::string MainWindowToolTipText(const ToolTipSpec& tip) {
  if (tip.control == GadgetQmtrimScript)
    return "Select/Write script to apply. The custom made scripts must be present in " + CurrentDirectoryText() +
           "exe/Script folder";
  return tip.text ? tip.text : "";
}

void AddMainWindowToolTips() {
  for (const ToolTipSpec& tip : kToolTips) AddBalloonToolTip(0, tip.control, MainWindowToolTipText(tip), "", 0);
}

}  // namespace tolvana
