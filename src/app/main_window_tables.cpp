// The control tables of the main window. Places are window coordinates; the
// panel covers the window's top left 790 x 465 and its pages start below the
// tab row. Rows inside a frame are 22 pixels apart, starting 16 pixels below
// the frame's top.
#include "app/main_window_controls.h"
#include "app/state/gadgets.h"

namespace tolvana {
namespace {

using gui::Kind;

ControlSpec Make(int number, Kind kind, int x, int y, int w, int h, const char* caption = "") {
  ControlSpec spec;
  spec.number = number;
  spec.kind = kind;
  spec.x = x;
  spec.y = y;
  spec.w = w;
  spec.h = h;
  spec.caption = caption;
  return spec;
}
ControlSpec Frame(int n, int x, int y, int w, int h, const char* caption) {
  return Make(n, Kind::Frame, x, y, w, h, caption);
}
ControlSpec Text(int n, int x, int y, int w, int h, const char* caption, int flags = 0) {
  ControlSpec spec = Make(n, Kind::Text, x, y, w, h, caption);
  spec.flags = flags;
  return spec;
}
ControlSpec Button(int n, int x, int y, int w, int h, const char* caption) {
  return Make(n, Kind::Button, x, y, w, h, caption);
}
ControlSpec Check(int n, int x, int y, int w, int h, const char* caption, int state = 0) {
  ControlSpec spec = Make(n, Kind::CheckBox, x, y, w, h, caption);
  spec.state = state;
  return spec;
}
ControlSpec Option(int n, int x, int y, int w, int h, const char* caption) {
  ControlSpec spec = Make(n, Kind::Option, x, y, w, h, caption);
  spec.state = 0;
  return spec;
}
ControlSpec Field(int n, int x, int y, int w, int h, const char* text = "", int flags = 0) {
  ControlSpec spec = Make(n, Kind::String, x, y, w, h, text);
  spec.flags = flags;
  return spec;
}
ControlSpec Combo(int n, int x, int y, int w, int h, const std::vector<std::string>* items, int state) {
  ControlSpec spec = Make(n, Kind::Combo, x, y, w, h);
  spec.items = items;
  spec.state = state;
  return spec;
}
ControlSpec EditCombo(int n, int x, int y, int w, int h, const std::vector<std::string>* items, int state) {
  ControlSpec spec = Combo(n, x, y, w, h, items, state);
  spec.kind = Kind::EditableCombo;
  return spec;
}
ControlSpec TrackBar(int n, int x, int y, int w, int h, int minimum, int maximum, int state, int flags) {
  ControlSpec spec = Make(n, Kind::TrackBar, x, y, w, h);
  spec.minimum = minimum;
  spec.maximum = maximum;
  spec.state = state;
  spec.flags = flags;
  return spec;
}
ControlSpec Spin(int n, int x, int y, int w, int h, int minimum, int maximum, int state, int flags) {
  ControlSpec spec = TrackBar(n, x, y, w, h, minimum, maximum, state, flags);
  spec.kind = Kind::Spin;
  return spec;
}
ControlSpec Editor(int n, int x, int y, int w, int h, int flags = 0) {
  ControlSpec spec = Make(n, Kind::Editor, x, y, w, h);
  spec.flags = flags;
  return spec;
}
ControlSpec List(int n, int x, int y, int w, int h) { return Make(n, Kind::List, x, y, w, h); }
ControlSpec Image(int n, int x, int y, int w, int h, int picture, int flags) {
  ControlSpec spec = Make(n, Kind::Image, x, y, w, h);
  spec.picture = picture;
  spec.flags = flags;
  return spec;
}
ControlSpec ImageButton(int n, int x, int y, int w, int h, int picture) {
  ControlSpec spec = Make(n, Kind::ImageButton, x, y, w, h);
  spec.picture = picture;
  return spec;
}
ControlSpec Link(int n, int x, int y, int w, int h, const char* caption) {
  ControlSpec spec = Make(n, Kind::Hyperlink, x, y, w, h, caption);
  spec.colour = gui::Rgb(0, 84, 227);
  return spec;
}
ControlSpec With(ControlSpec spec, unsigned options) {
  spec.options |= options;
  return spec;
}
ControlSpec Hidden(ControlSpec spec) { return With(spec, ControlHidden); }
ControlSpec Disabled(ControlSpec spec) { return With(spec, ControlDisabled); }

const int RO = gui::StringReadOnly;

// ---------------------------------------------------------------- item lists

const std::vector<std::string> kNone = {"NONE"};
const std::vector<std::string> kAudioCodecs = {"Copy Original", "Nero AAC", "Coding Tech. AAC", "Ogg Vorbis", "Lame",
                                               "AC3",           "WMV",      "Custom BAT"};
const std::vector<std::string> kChannelModes = {"Original", "Stereo", "DPL", "DPL II", "Mono"};
const std::vector<std::string> kContainers = {"MKV", "MP4", "AVI", "WMV", "M2TS"};
const std::vector<std::string> kEncoders = {"X264", "XviD", "DivX", "DivXH264", "WMV"};
const std::vector<std::string> kResizers = {"BilinearResize (soft)",
                                            "BicubicResize (soft=0,0.333)",
                                            "SimpleResize (neutral soft)",
                                            "BicubicResize (neutral=0,0.50)",
                                            "BicubicResize (sharp=0,0.75)",
                                            "Spline36Resize (neutral sharp)",
                                            "LanczosResize",
                                            "LimitedSharpenFaster",
                                            "Lanczosmtplus",
                                            "NONE"};

// "Automatic", the widths 720 down to 128 in steps of 16, "Original", "AutoCrop Only".
std::vector<std::string> OutputWidthItems() {
  std::vector<std::string> items = {"Automatic"};
  for (int width = 720; width >= 128; width -= 16) items.push_back(std::to_string(width));
  items.push_back("Original");
  items.push_back("AutoCrop Only");
  return items;
}
const std::vector<std::string> kOutputWidths = OutputWidthItems();

const std::vector<std::string> kSizePresets = {"1/4 CD",
                                               "1/2 CD",
                                               "1 CD",
                                               "2 CD",
                                               "3 CD",
                                               "1 DVD-R",
                                               "1/3 DVD-R",
                                               "1/4 DVD-R",
                                               "1/5 DVD-R",
                                               "1/6 DVD-R",
                                               "Same as Source",
                                               "Don't care about size",
                                               "Write Here Custom MB Size"};

const std::vector<std::string> kFilters = {
    "NONE",
    "BlindDeHalo3(2.00,2.00,100,ppmode=-3)",
    "Cnr2(\"xxx\",4,5,255)",
    "Cnr2()",
    "Convolution3d (preset=\"animeHQ\")",
    "Convolution3d (preset=\"animeLQ\")",
    "Convolution3d (preset=\"animeBQ\")",
    "Convolution3d (preset=\"movieHQ\")",
    "Convolution3d (preset=\"movieLQ\")",
    "Convolution3d (preset=\"vhsBQ\")",
    "DctFilter(1,1,1,1,1,1,.5,0)",
    "Deen()",
    "DeGrainMedian(limitY=5,limitUV=5,mode=3)",
    "Gradfun2db(1.2)",
    "FFT3DFilter(sigma=3)",
    "FluxSmoothST(14,14)",
    "FluxSmoothST(7,7)",
    "FluxSmoothT(14)",
    "FluxSmoothT(14)",
    "FluxSmoothT(7)",
    "FRFun7(1.1,6.0,2.0)",
    "Hqdn3d(4,3,6,4.5)",
    "LEM(ff=\"\"\"HQDN3D(3)\"\"\",flem=\"\"\"Removegrain(mode=2)\"\"\")",
    "MipSmooth(preset = \"AnimeHQ\")",
    "MipSmooth(preset = \"AnimeLQ\")",
    "MipSmooth(preset = \"movieHQ\")",
    "MipSmooth(preset = \"MovieHQ2\")",
    "MipSmooth(preset = \"MovieLQ\")",
    "MipSmooth(preset = \"MovieLQ2\")",
    "MipSmooth(preset = \"Rainbow\")",
    "MipSmooth(preset = \"VHS\")",
    "RemoveGrain(mode=2)",
    "RemoveGrain(mode=3)",
    "RemoveGrain(mode=5)",
    "SeeSaw()",
    "Spresso()",
    "TBilateral()",
    "TTempSmooth()",
    "Undot()",
    "MCTemporalDenoise(settings=\"very low\",GPU=false)",
    "MCTemporalDenoise(settings=\"low\",GPU=false)",
    "MCTemporalDenoise(settings=\"medium\",GPU=false)",
    "MCTemporalDenoise(settings=\"high\",GPU=false)",
    "MCTemporalDenoise(settings=\"very high\",GPU=false)",
};
constexpr int kFilterDefault = 31;  // "RemoveGrain(mode=2)"

const std::vector<std::string> kDeinterlacers = {"AUTO",
                                                 "NONE",
                                                 "Safe",
                                                 "Progressive",
                                                 "Interlaced",
                                                 "Decimating",
                                                 "Film",
                                                 "Partly Film",
                                                 "Decimating Anime",
                                                 "Partly Interlaced",
                                                 "Leave Interlaced"};
const std::vector<std::string> kFieldOrders = {"AUTO", "BFF", "TFF", "HYBRID"};
const std::vector<std::string> kEndActions = {"Stay ON", "Shutdown", "Reboot", "LogOff", "Suspend"};
const std::vector<std::string> kInputAspects = {"AUTO", "1", "1.333334", "1.777778", "1.85", "2.35"};
const std::vector<std::string> kDelayHandling = {"Use DelayCut", "DelayAudio in SoundOut", "Fix in Mux",
                                                 "Ignore Delay"};
const std::vector<std::string> kMuxAspects = {"Automatic", "4:3", "1.66", "16:9", "1.85", "2.00", "2.21", "2.35"};
const std::vector<std::string> kMuxTools = {"VirtualDubMod", "FFmpeg", "DivXMuxer", "AviMux_Gui"};
const std::vector<std::string> kFfmpegFormats = {"NONE",
                                                 "flv",
                                                 "mpeg4",
                                                 "xvid",
                                                 "h264 High Quality",
                                                 "h264 Fast",
                                                 "wmv8",
                                                 "wmv7",
                                                 "msmpeg4",
                                                 "msmpeg4v2",
                                                 "mpeg2video",
                                                 "mpeg1video",
                                                 "dv",
                                                 "huffyuv",
                                                 "rv10",
                                                 "mjpeg",
                                                 "snow",
                                                 "yuv",
                                                 "AUDIO aac 2ch",
                                                 "AUDIO aac 5.1ch",
                                                 "AUDIO ac3 2ch",
                                                 "AUDIO ac3 5.1ch",
                                                 "AUDIO flac 2ch",
                                                 "AUDIO flac 5.1ch",
                                                 "AUDIO mp2",
                                                 "AUDIO mp3",
                                                 "AUDIO vorbis"};

const std::vector<std::string> kCustomOptions = {
    "", "-hvs_aq \"quant lc_lum gl_lum 2 / - theta 255 gl_lum - 3 * 4 / lc_lum - theta + 2 / - \"",
    "-hvs_aq \"4 0 1 lc_lum 40 - theta x - 1 lc_lum 50 - theta x - 1 lc_lum 130 - theta x + 1 lc_lum 140 - "
    "theta x + 80 gl_lum - theta x +\"",
    "-hvs_aq \"(theta(lc_lum - 140) + theta(lc_lum - 130) - theta(lc_lum - 50) - theta(lc_lum - 40)) * "
    "theta(80 - gl_lum) + 3\""};
const std::vector<std::string> kMvDegrain = {"NONE", "MVDegrain1", "MVDegrain2", "MVDegrain3"};
const std::vector<std::string> kChangeFpsModes = {"NONE",      "AssumeFPS", "AssumeScaledFPS",
                                                  "ChangeFPS", "MVFlowFps", "MVFlowFps2"};
const std::vector<std::string> kChangeFpsValues = {"NONE",       "24000,1001", "30000,1001", "60000,1001", "12000,1001",
                                                   "15000,1000", "2997,125",   "2997,100",   "2997,50",    "2997,25",
                                                   "24,1",       "2997,100",   "25,1",       "50,1",       "100,1"};
const std::vector<std::string> kColorConversions = {"NONE",
                                                    "ConvertToRGB(interlaced=true)",
                                                    "ConvertToRGB24(interlaced=true)",
                                                    "ConvertToRGB32(interlaced=true)",
                                                    "ConvertToYUY2(interlaced=true)",
                                                    "ConvertBackToYUY2(interlaced=true)",
                                                    "ConvertToYV12(interlaced=true)"};
const std::vector<std::string> kQmtrimUnsaw = {"5", "15", "25"};
const std::vector<std::string> kQmtrimCValues = {"5", "15", "25", "50"};
const std::vector<std::string> kQmtrimMotionLevels = {"AUTO", "1,2,3,4,4,3,2,2", "1,2,3,3,3,4,2,2", "1,1,1,1,1,1,1,1"};

// ------------------------------------------------------------ Basic Settings

const ControlSpec kBasicSettings[] = {
    // source and output, and the column at their right
    Frame(GadgetSourceFrame, 6, 28, 530, 40, "Select Input File"),
    Field(GadgetSourceFile, 14, 43, 474, 20, "", RO),
    Button(GadgetChooseSource, 492, 42, 38, 22, "...   "),
    Frame(GadgetOutputFolderFrame, 6, 70, 530, 40, "Select Output Folder"),
    Field(GadgetOutputFolder, 14, 85, 474, 20, "", RO),
    Button(GadgetChooseOutput, 492, 84, 38, 22, "...   "),
    Combo(GadgetDvdDrive, 544, 32, 110, 22, &kNone, 0),
    Button(GadgetCheckDvdDrive, 660, 32, 126, 22, "Check DVD Drive"),
    Button(GadgetAbout, 544, 60, 110, 24, "About"),
    ImageButton(GadgetDonate, 660, 60, 126, 50, PictureDonate),
    Hidden(Text(GadgetDvdPgcLabel, 660, 60, 126, 18, "Select PGC")),
    Hidden(Combo(GadgetDvdPgc, 660, 80, 126, 22, nullptr, -1)),

    // audio track 1
    Frame(GadgetAudioTrack1Frame, 6, 114, 262, 120, "Audio Track 1"),
    Combo(GadgetAudioTrack1, 14, 130, 212, 22, &kNone, 0),
    Button(GadgetExternalAudio, 230, 130, 30, 22, "!!!"),
    Combo(GadgetAudioCodec1, 14, 156, 140, 22, &kAudioCodecs, 1),
    Combo(GadgetChannelMode1, 158, 156, 68, 22, &kChannelModes, 1),
    Button(GadgetAudioOptions1, 230, 156, 30, 22, "!!!"),
    TrackBar(GadgetAudioBitrateSlider1, 14, 182, 246, 24, 0, 20, 7, gui::TrackBarTicks),
    Text(GadgetLowQualLabel1, 14, 210, 70, 18, "LowQual"),
    Field(GadgetAudioBitrateValue1, 96, 209, 70, 20, "", gui::StringCentred),
    Text(GadgetHiQualLabel1, 180, 210, 80, 18, "HiQual", gui::TextRight),

    // audio track 2
    Frame(GadgetAudioTrack2Frame, 274, 114, 262, 120, "Audio Track 2"),
    Combo(GadgetAudioTrack2, 282, 130, 246, 22, &kNone, 0),
    Combo(GadgetAudioCodec2, 282, 156, 140, 22, &kAudioCodecs, 1),
    Combo(GadgetChannelMode2, 426, 156, 68, 22, &kChannelModes, 1),
    Button(GadgetAudioOptions2, 498, 156, 30, 22, "!!!"),
    TrackBar(GadgetAudioBitrateSlider2, 282, 182, 246, 24, 0, 20, 7, gui::TrackBarTicks),
    Text(GadgetLowQualLabel2, 282, 210, 70, 18, "LowQual"),
    Field(GadgetAudioBitrateValue2, 364, 209, 70, 20, "", gui::StringCentred),
    Text(GadgetHiQualLabel2, 448, 210, 80, 18, "HiQual", gui::TextRight),

    // subtitles
    Frame(GadgetSubtitleTrack1Frame, 544, 114, 242, 56, "SubTitle Track 1"),
    Combo(GadgetSubtitleTrack1, 552, 136, 192, 22, &kNone, 0),
    Button(GadgetExternalSubtitle, 748, 136, 30, 22, "!!!"),
    Frame(GadgetSubtitleTrack2Frame, 544, 178, 242, 56, "SubTitle Track 2"),
    Combo(GadgetSubtitleTrack2, 552, 200, 226, 22, &kNone, 0),

    // container, codec and profile
    Frame(GadgetFormatFrame, 6, 238, 394, 72, "Choose Container, Codec and Profile"),
    Text(GadgetContainerLabel, 14, 256, 70, 18, "Container:"),
    Combo(GadgetContainer, 86, 254, 72, 22, &kContainers, 0),
    Text(GadgetEncoderLabel, 164, 256, 50, 18, "Codec:"),
    Combo(GadgetEncoder, 216, 254, 96, 22, &kEncoders, 0),
    Check(GadgetAllProfiles, 316, 282, 82, 22, "All Profiles"),
    Hidden(With(Button(GadgetCqTune, 318, 254, 74, 22, "CQ Tune"), ControlSmallFont)),
    Text(GadgetProfileLabel, 14, 284, 70, 18, "Profile:"),
    Combo(GadgetProfile, 86, 282, 224, 22, nullptr, -1),
    Frame(GadgetLogoFrame, 6, 314, 394, 40, ""),
    Image(GadgetContainerLogo, 14, 322, 120, 28, PictureMkv, gui::ImageBorder),
    Image(GadgetCodecLogo, 142, 322, 120, 28, PictureX264, gui::ImageBorder),

    // resizing, output file and filter
    Frame(GadgetResizeFrame, 408, 238, 378, 72, "Resizing Options"),
    Text(GadgetResizerLabel, 416, 256, 132, 18, "Resize Filters:"),
    Combo(GadgetResizer, 552, 254, 226, 22, &kResizers, 2),
    Text(GadgetOutputWidthLabel, 416, 284, 132, 18, "Set Width Resolution:"),
    EditCombo(GadgetOutputWidth, 552, 282, 120, 22, &kOutputWidths, 0),
    Frame(GadgetOutputNameFrame, 408, 314, 378, 70, "Output File / Name Options"),
    Text(GadgetSizePresetLabel, 416, 332, 90, 18, "Disk Settings:"),
    EditCombo(GadgetSizePreset, 508, 330, 200, 22, &kSizePresets, 2),
    Field(GadgetFileCount, 714, 331, 64, 20, "1"),
    Text(GadgetOutputNameLabel, 416, 358, 90, 18, "Movie Name:"),
    Field(GadgetOutputName, 508, 357, 270, 20, "movie"),
    Frame(GadgetFilterFrame, 6, 358, 394, 46, "Filters"),
    EditCombo(GadgetFilter, 14, 375, 378, 22, &kFilters, kFilterDefault),

    // actions and links
    Frame(GadgetActionFrame, 408, 388, 378, 44, ""),
    Button(GadgetAddToQueue, 416, 398, 88, 26, "Add to Queue"),
    Button(GadgetStartEncoding, 508, 398, 92, 26, "Start Encoding"),
    Button(GadgetSaveSettings, 604, 398, 86, 26, "Save Setting"),
    Hidden(Button(GadgetStartQueue, 694, 398, 86, 26, "Start Queue")),
    Link(GadgetWikiLink, 10, 438, 130, 18, "Open Tolvana Wiki"),
    Link(GadgetForumLinkEnglish, 150, 438, 200, 18, "Open Tolvana Thread (English)"),
    Link(GadgetForumLinkItalian, 360, 438, 210, 18, "Apri Tolvana Thread (Italiano)"),
};

// --------------------------------------------------------- Advanced Settings

const ControlSpec kAdvancedSettings[] = {
    // first column: deinterlacer, AutoResize and rate, manual crop
    Frame(GadgetDeinterlacerFrame, 6, 28, 256, 128, "Deinterlacer"),
    Text(GadgetDeinterlacerLabel, 14, 45, 80, 18, "Deinterlacer"),
    EditCombo(GadgetDeinterlacer, 96, 44, 158, 20, &kDeinterlacers, 0),
    Check(GadgetHqDeinterlace, 14, 66, 100, 20, "HQ Deint"),
    Button(GadgetTestDeint, 164, 66, 90, 20, "Test Deint"),
    Text(GadgetFieldOrderLabel, 14, 89, 80, 18, "Field Order"),
    Combo(GadgetFieldOrder, 96, 88, 90, 20, &kFieldOrders, 0),
    Check(GadgetHybridOrder, 14, 110, 240, 20, "Allow Hybrid Order/Pattern"),
    Text(GadgetMatrixLabel, 14, 133, 74, 18, "Cust.Matrix"),
    EditCombo(GadgetMatrix, 90, 132, 106, 20, &kNone, 0),
    Field(GadgetTfmPp, 200, 132, 54, 20, "PP=6"),

    Frame(GadgetAutoResizeFrame, 6, 160, 256, 106, "AutoResize and Bitrate/Quality"),
    Check(GadgetUseCrfForAutoresize, 14, 176, 210, 20, "Use CRF for AutoResize Routines", 1),
    Field(GadgetCrfTestValue, 224, 176, 30, 20, "19"),
    Check(GadgetCustomCompCheck, 14, 198, 196, 20, "Custom %Comp Check"),
    Hidden(Field(GadgetCompCheckPercent, 224, 198, 30, 20, "5")),
    Check(GadgetSpecifyBitrate, 14, 220, 196, 20, "Specify Bitrate"),
    Hidden(Field(GadgetBitrate, 224, 220, 30, 20, "700")),
    Check(GadgetSpecifyQuality, 14, 242, 180, 20, "Specify Quality"),
    Hidden(Spin(GadgetQuality, 198, 242, 56, 20, 1, 100, 75, gui::SpinNumeric)),

    Frame(GadgetManualCropFrame, 6, 270, 256, 150, "Manual Crop and Resize"),
    Check(GadgetManualCropResize, 14, 286, 240, 20, "Use Manual Crop/Resize"),
    Check(GadgetManualCrop, 14, 308, 110, 20, "Manual Crop"),
    Check(GadgetMod16Crop, 130, 308, 124, 20, "MOD16 Crop"),
    Disabled(Button(GadgetPreview, 14, 396, 70, 20, "Preview")),
    Disabled(Button(GadgetChapter, 88, 396, 70, 20, "Chapter")),
    Field(GadgetCropTop, 104, 330, 32, 20),
    Text(GadgetCropTopLabel, 14, 331, 88, 18, "Top CROP"),
    Field(GadgetCropLeft, 214, 330, 40, 20),
    Text(GadgetCropLeftLabel, 140, 331, 72, 18, "Left CROP:"),
    Field(GadgetCropBottom, 104, 352, 32, 20),
    Text(GadgetCropBottomLabel, 14, 353, 88, 18, "Bottom CROP:"),
    Field(GadgetCropRight, 140, 352, 34, 20),
    Text(GadgetCropRightLabel, 176, 353, 78, 18, ":Right CROP"),
    Field(GadgetManualWidth, 14, 374, 40, 20),
    Text(GadgetManualSizeTimesLabel, 56, 375, 16, 18, "x"),
    Field(GadgetManualHeight, 74, 374, 40, 20),
    Text(GadgetManualSizeLabel, 118, 375, 136, 18, "Specify Width / Height"),
    Text(GadgetTrimOrModText, 162, 396, 92, 20, "", gui::TextCentred | gui::TextBorder),

    // second column: presets, global options, aspect, project, ffmpeg, script tail
    Frame(GadgetConfigurationFrame, 268, 28, 256, 62, "Load and Save Configuration"),
    Button(GadgetLoadPreset, 276, 44, 118, 20, "Load Configuration"),
    Combo(GadgetPresetList, 276, 66, 240, 20, nullptr, -1),
    Button(GadgetSavePreset, 398, 44, 118, 20, "Save Configuration"),

    Frame(GadgetGlobalOptionsFrame, 268, 94, 256, 62, "Global Options"),
    Text(GadgetLanguageLabel, 276, 111, 64, 18, "Language"),
    Combo(GadgetLanguage, 342, 110, 58, 20, nullptr, -1),
    Check(GadgetDeleteTemp, 406, 110, 110, 20, "Del Temp File"),
    Text(GadgetEndActionLabel, 276, 133, 98, 18, "Shutdown Mode"),
    Combo(GadgetEndAction, 376, 132, 100, 20, &kEndActions, 0),

    Frame(GadgetAspectFrame, 268, 160, 256, 84, "Aspect Ratio Options"),
    Check(GadgetAnamorphic, 276, 176, 240, 20, "Anamorphic Encoding"),
    Check(GadgetForceItu, 276, 198, 124, 20, "Force ITU Resize"),
    Text(GadgetSarLabel, 404, 199, 34, 18, "--sar"),
    Field(GadgetSar, 440, 198, 76, 20),
    Text(GadgetInputAspectLabel, 276, 221, 104, 18, "Specify AR input"),
    EditCombo(GadgetInputAspect, 382, 220, 90, 20, &kInputAspects, 0),

    Frame(GadgetProjectFrame, 268, 248, 256, 106, "Project Options"),
    Option(GadgetDirectShowAudioVideo, 276, 264, 82, 20, "DSS x A/V"),
    Option(GadgetDirectShowAudioOnly, 360, 264, 74, 20, "DSS x A"),
    Option(GadgetNoDirectShow, 436, 264, 80, 20, "No DSS"),
    Check(GadgetPreProcessLossless, 276, 286, 240, 20, "PreProcess to Lossless"),
    Check(GadgetAutoAdjustCrf, 276, 308, 118, 20, "Auto adjust CRF"),
    Hidden(Field(GadgetUndersizePercent, 396, 308, 28, 20, "5")),
    Hidden(Text(GadgetSizeToleranceLabel, 426, 309, 62, 18, "<%MB%>", gui::TextCentred)),
    Hidden(Field(GadgetOversizePercent, 490, 308, 26, 20, "1")),
    Check(GadgetUseFfmpegSource, 276, 330, 240, 20, "Use FFmpegSource"),

    Frame(GadgetFfmpegEncodingFrame, 268, 358, 256, 40, "FFmpeg Encoding"),
    Combo(GadgetFfmpegEncoding, 276, 374, 240, 20, &kFfmpegFormats, 0),

    Frame(GadgetAvsEditingFrame, 268, 402, 256, 40, "Editing AVS files"),
    Check(GadgetUseLastAvsLine, 276, 418, 136, 20, "Last line AVS Script"),
    Hidden(Field(GadgetLastAvsLine, 414, 418, 102, 20)),

    // third column: demuxing, encoding phase, muxing, TS files
    Frame(GadgetDemuxFrame, 530, 28, 256, 84, "Demuxing And Indexing Options"),
    Check(GadgetAllowAvsCheck, 538, 44, 118, 20, "Allow AVS check"),
    Check(GadgetUseVobSubDll, 660, 44, 118, 20, "Use VobSub.dll"),
    Check(GadgetProcessThisIfo, 538, 66, 118, 20, "Process this IFO"),
    Check(GadgetOnlyForcedSubs, 660, 66, 118, 20, "Only Sub Force"),
    Text(GadgetDelayHandlingLabel, 538, 89, 84, 18, "Handle Delay"),
    Combo(GadgetDelayHandling, 624, 88, 154, 20, &kDelayHandling, 1),

    Frame(GadgetEncodingPhaseFrame, 530, 116, 256, 106, "Edit Encoding Phase"),
    Check(GadgetMultipleAutoresize, 538, 132, 240, 20, "Allow multiple autoresize"),
    Check(GadgetPrepareOnly, 538, 154, 240, 20, "Prepare Phase Only"),
    Check(GadgetPauseBeforeEncoding, 538, 176, 240, 20, "Pause before encoding"),
    Check(GadgetKeepTempNoMux, 538, 198, 240, 20, "Don't Mux But Save Temp Folder"),

    Frame(GadgetMuxingFrame, 530, 226, 256, 150, "Muxing Options"),
    Check(GadgetBurnSubtitle, 538, 242, 118, 20, "Burn Subtitle"),
    Check(GadgetHideSubtitles, 660, 242, 118, 20, "Hide subs"),
    Text(GadgetMuxAspectLabel, 538, 265, 110, 18, "Force Muxing DAR"),
    Combo(GadgetMuxAspect, 650, 264, 100, 20, &kMuxAspects, 0),
    Disabled(Check(GadgetKeepBitstreamAr, 538, 286, 240, 20, "--engage keep_bitstream_ar_info")),
    Text(GadgetMuxToolLabel, 538, 309, 110, 18, "Mux with"),
    Hidden(Combo(GadgetMuxTool, 650, 308, 128, 20, &kMuxTools, -1)),
    Text(GadgetMovieTitleLabel, 538, 331, 110, 18, "Title"),
    Field(GadgetMovieTitle, 650, 330, 128, 20),
    Text(GadgetMuxSizeLabel, 538, 353, 110, 18, "Force Mux W*H"),
    Field(GadgetMuxWidth, 650, 352, 62, 20),
    Field(GadgetMuxHeight, 716, 352, 62, 20),

    Frame(GadgetTsFilesFrame, 530, 380, 256, 62, "DVR/PVR and TS files"),
    Check(GadgetUseProjectX, 538, 396, 240, 20, "Use ProjectX for TS files"),
    Check(GadgetCustomProjectXIni, 538, 418, 240, 20, "Use custom X.ini"),
};

// ------------------------------------------------- Advanced Profiles Editing

const ControlSpec kAdvancedProfiles[] = {
    // profile text and passes
    Editor(GadgetProfileEditor, 6, 28, 472, 300),
    Button(GadgetReloadProfile, 6, 334, 100, 22, "Reload Profile"),
    Button(GadgetSaveProfile, 110, 334, 100, 22, "Save Profile"),
    Check(GadgetUseEditedProfile, 218, 335, 130, 20, "Use this Profile"),
    Check(GadgetShowEncStats, 6, 360, 112, 20, "Show Enc. Stats", 1),
    Check(GadgetHqFirstPass, 120, 360, 120, 20, "Do HQ First pass"),
    Check(GadgetThirdPass, 242, 360, 102, 20, "Do Third pass"),
    Text(GadgetThreadsLabel, 346, 361, 82, 18, "# of Threads"),
    Spin(GadgetThreads, 430, 360, 48, 20, 0, 256, 0, gui::SpinNumeric | gui::SpinNoTyping),
    Field(GadgetCustomOptionsLabel, 6, 386, 94, 20, "Add to line:", RO | gui::StringBorderless),
    EditCombo(GadgetCustomOptions, 102, 386, 376, 20, &kCustomOptions, 0),
    Field(GadgetCommandLineLabel, 6, 410, 94, 20, "Command line:", RO | gui::StringBorderless),
    Field(GadgetCommandLine, 102, 410, 376, 20, "", RO),

    // codec and script extras
    Frame(GadgetXvidFrame, 486, 28, 300, 40, "Advanced XviD Options"),
    Check(GadgetXvidCartoon, 494, 44, 130, 20, "XviD Cartoon"),
    Check(GadgetXvidGreyscale, 630, 44, 130, 20, "GreyScale"),
    Frame(GadgetX264Frame, 486, 72, 300, 62, "Advanced X264 Options"),
    Text(GadgetAqStrengthLabel, 494, 89, 112, 18, "AQ Strength (x10)"),
    Spin(GadgetAqStrength, 608, 88, 46, 20, 0, 20, NoState, gui::SpinNumeric),
    Text(GadgetAqModeLabel, 660, 89, 62, 18, "AQ Mode"),
    Spin(GadgetAqMode, 724, 88, 50, 20, 0, 2, NoState, gui::SpinNumeric),
    Text(GadgetPsyRdLabel, 494, 111, 112, 18, "Psy RDO (x10)"),
    Spin(GadgetPsyRd, 608, 110, 46, 20, 0, 20, 0, gui::SpinNumeric),
    Frame(GadgetAvsFrame, 486, 138, 300, 150, "Advanced AviSynth"),
    Check(GadgetNoColormatrix, 494, 154, 140, 20, "No Colormatrix"),
    Check(GadgetAvsGreyscale, 640, 154, 138, 20, "Greyscale"),
    Check(GadgetMvDenoise, 494, 176, 140, 20, "MVDenoise"),
    Text(GadgetMvDegrainLabel, 494, 199, 76, 18, "MVDegrain:"),
    Combo(GadgetMvDegrain, 572, 198, 120, 20, &kMvDegrain, 0),
    Check(GadgetLimiter, 640, 176, 138, 20, "Limiter"),
    Text(GadgetDeblockLabel, 494, 221, 150, 18, "DGDecode_Deblock(cpu="),
    Spin(GadgetDeblock, 646, 220, 44, 20, 0, 6, 0, gui::SpinNumeric),
    Text(GadgetDeblockCloseLabel, 692, 221, 14, 18, ")"),
    Text(GadgetChangeFpsLabel, 494, 243, 76, 18, "Change FPS"),
    EditCombo(GadgetChangeFpsMode, 572, 242, 106, 20, &kChangeFpsModes, 0),
    EditCombo(GadgetChangeFpsValue, 682, 242, 96, 20, &kChangeFpsValues, 0),
    Text(GadgetColorConversionLabel, 494, 265, 76, 18, "Color Conv."),
    EditCombo(GadgetColorConversion, 572, 264, 206, 20, &kColorConversions, 0),

    // QMtrim and HG AVS Optimizer
    Frame(GadgetQmtrimFrame, 486, 292, 300, 128, "QMtrim - HG AVS Optimizer"),
    Check(GadgetUseQmtrim, 494, 308, 130, 20, "Enable QMtrim (\xC2\xA9)"),
    Check(GadgetUseHgavs, 630, 308, 148, 20, "Enable HGAVS"),
    Button(GadgetEditLvl, 494, 330, 80, 20, "Edit LVL"),
    Text(GadgetQmtrimUnsawLabel, 494, 353, 20, 18, "-u"),
    EditCombo(GadgetQmtrimUnsaw, 516, 352, 60, 20, &kQmtrimUnsaw, 1),
    Text(GadgetQmtrimCValueLabel, 584, 353, 20, 18, "-c"),
    EditCombo(GadgetQmtrimCValue, 606, 352, 60, 20, &kQmtrimCValues, 0),
    Text(GadgetQmtrimMotionLevelsLabel, 494, 375, 46, 18, "Thres."),
    EditCombo(GadgetQmtrimMotionLevels, 542, 374, 150, 20, &kQmtrimMotionLevels, 0),
    Text(GadgetQmtrimScriptLabel, 494, 397, 46, 18, "Script"),
    Combo(GadgetQmtrimScript, 542, 396, 236, 20, nullptr, -1),
    Check(GadgetFullCompressionTest, 590, 330, 188, 20, "Enable FULL Compress. Test"),
};

// ---------------------------------------------------------------- Queued Job

const ControlSpec kQueuedJob[] = {
    List(GadgetJobList, 6, 28, 640, 420),
    Button(GadgetClearJobs, 656, 28, 130, 24, "Clear Job List"),
    Disabled(Button(GadgetDeleteJob, 656, 58, 130, 24, "Delete Job")),  // until a job is selected
    Disabled(Button(GadgetEditJob, 656, 88, 130, 24, "Edit Job")),
    Disabled(Button(GadgetResaveJob, 656, 118, 130, 24, "Resave Job")),
};

// -------------------------------------------------------------------- LOG

const ControlSpec kLog[] = {
    With(Editor(GadgetLog, 6, 28, 780, 400, gui::EditorVScroll), ControlLogFont),
    Button(GadgetClearLog, 6, 434, 130, 24, "Clear Log Window"),
    Button(GadgetSaveLog, 142, 434, 130, 24, "Save Log Window"),
};

const TabSpec kTabs[] = {
    {"Basic Settings", kBasicSettings},
    {"Advanced Settings", kAdvancedSettings},
    {"Advanced Profiles Editing", kAdvancedProfiles},
    {"Queued Job", kQueuedJob},
    {"Tolvana LOG", kLog},
};

}  // namespace

std::span<const TabSpec> MainWindowTabs() { return kTabs; }
const std::vector<std::string>& FilterItems() { return kFilters; }
const std::vector<std::string>& AudioCodecItems() { return kAudioCodecs; }

}  // namespace tolvana
