#pragma once
// The main window's settings that a job reads, taken once from the controls
// at the job's start (TakeJobSettings), so that changing the window while
// the job runs changes nothing of that job. Texts are the controls' own
// ("NONE", "Automatic", "MKV", a track's item text...), a check box is a
// bool, a combo whose position matters keeps it as a number, and the two
// audio and subtitle tracks are arrays (index 0 is the first track).
#include <array>
#include <string>

namespace tolvana {

// One audio track of the Basic Settings tab.
struct AudioTrackChoice {
  std::string track;        // the chosen item: "NONE", "All Audio Tracks", a track of the source
  int trackIndex = 0;       // its position in the list
  std::string codec;        // GadgetAudioCodec1: "Copy Original", "Nero AAC", "Lame", ...
  std::string channelMode;  // GadgetChannelMode1
  std::string bitrate;      // GadgetAudioBitrateValue1, kbit/s as the field shows it
  int bitrateSlider = 0;    // GadgetAudioBitrateSlider1's position
  // The options of the track's Audio Options dialog, kept in the settings
  // files (audioLanguage1 of track 1, audioLanguage2 of track 2, ...).
  std::string audioLanguage;     // a language code, "" none
  std::string audioTrackName;    // "" none
  std::string neroProfile;       // "AUTO", "LC", "HE", "Hev2"
  std::string neroMode;          // "-BR", "-CBR", "Quality"
  std::string neroTwoPass;       // "s" for Nero's two passes
  std::string cctProfile;        // Coding Tech.'s: "AUTO", "LC", "HIGH"
  std::string cctChannelOption;  // "AUTO", "nops", "is", "dc"
  std::string mp3Mode;           // Lame's "ABR", "CBR" or "VBR"
  std::string normalizeAudio;    // "1" normalises
  std::string audioFrequency;    // "AUTO" or a rate in Hz
  std::string audioTempo;        // "NONE" or a tempo
  std::string audioPitch;        // "NONE" or a pitch
  std::string extraAudioLine;    // a line of the user's own, "" none
};

// One subtitle track of the Basic Settings tab.
struct SubtitleTrackChoice {
  std::string track;  // the chosen item: "NONE", "RIP ALL SUBS", a track of the source
  int index = 0;      // its position in the list (0 = "NONE")
};

struct JobSettings {
  // ---- source and output ----
  std::string sourceFile;  // GadgetSourceFile
  std::string outputName;  // GadgetOutputName (made safe at the start of the job)
  std::string endAction;   // GadgetEndAction
  std::string outputDir;   // the output folder (the requester, the settings files); the job's steps give it its "/"

  // ---- tracks ----
  std::array<AudioTrackChoice, 2> audioTracks;        // GadgetAudioTrack1, GadgetAudioTrack2
  std::array<SubtitleTrackChoice, 2> subtitleTracks;  // GadgetSubtitleTrack1, GadgetSubtitleTrack2
  int delayHandling = 0;                              // GadgetDelayHandling's position (2 = fix in the mux)
  bool directShowAudioOnly = false;                   // GadgetDirectShowAudioOnly
  bool directShowAudioVideo = false;                  // GadgetDirectShowAudioVideo
  // The audio files chosen for the tracks ("" none), and "y" when they are in use.
  std::string externalAudio1;
  std::string externalAudio2;
  std::string externalAudioChosen;
  // The SoundOut outputs of the first track (its Audio Options dialog, the
  // settings files): a flag "s" for each output, and its value.
  std::string soundOutOgg, soundOutOggBitrate;
  std::string soundOutFlac, soundOutFlacCompression;
  std::string soundOutWavExt;
  std::string soundOutMp2, soundOutMp2Bitrate;
  std::string soundOutWave64;

  // ---- DVD ----
  std::string dvdDrive;       // GadgetDvdDrive: "NONE" or a drive
  std::string dvdPgc;         // GadgetDvdPgc: the chosen chain's item
  int dvdPgcIndex = -1;       // its position (-1 = none chosen)
  int dvdPgcCount = 0;        // how many chains the list holds
  bool useVobSubDll = false;  // GadgetUseVobSubDll

  // ---- container, codec and profile ----
  std::string container;          // GadgetContainer: "MKV", "MP4", "AVI", "M2TS", "WMV", ...
  std::string encoder;            // GadgetEncoder: "X264", "XviD", "DivX", "DivXH264", "HCenc", "WMV", ...
  std::string profile;            // GadgetProfile
  std::string ffmpegEncoding;     // GadgetFfmpegEncoding: "NONE" or an ffmpeg format
  bool specifyBitrate = false;    // GadgetSpecifyBitrate
  bool specifyQuality = false;    // GadgetSpecifyQuality
  std::string profileText;        // GadgetProfileEditor: the profile as edited
  bool useEditedProfile = false;  // GadgetUseEditedProfile

  // ---- size and rate ----
  std::string sizePreset;            // GadgetSizePreset
  std::string fileCount;             // GadgetFileCount
  std::string bitrate;               // GadgetBitrate, kbit/s
  std::string quality;               // GadgetQuality
  std::string crfTestValue;          // GadgetCrfTestValue
  std::string oversizePercent;       // GadgetOversizePercent
  std::string undersizePercent;      // GadgetUndersizePercent
  std::string compCheckPercent;      // GadgetCompCheckPercent
  bool customCompCheck = false;      // GadgetCustomCompCheck
  bool useCrfForAutoresize = false;  // GadgetUseCrfForAutoresize

  // ---- encoder options ----
  std::string matrix;                // GadgetMatrix
  std::string sar;                   // GadgetSar
  std::string customOptions;         // GadgetCustomOptions
  int threads = 0;                   // GadgetThreads (0 = automatic)
  std::string aqModeText;            // GadgetAqMode as the spin shows it
  int aqMode = 0;                    // and its value
  std::string aqStrengthText;        // GadgetAqStrength as the spin shows it
  int aqStrength = 0;                // and its value (tenths)
  std::string psyRdText;             // GadgetPsyRd as the spin shows it
  int psyRd = 0;                     // and its value
  bool thirdPass = false;            // GadgetThirdPass
  bool hqFirstPass = false;          // GadgetHqFirstPass
  bool showEncStats = false;         // GadgetShowEncStats
  bool pauseBeforeEncoding = false;  // GadgetPauseBeforeEncoding
  bool xvidCartoon = false;          // GadgetXvidCartoon
  bool xvidGreyscale = false;        // GadgetXvidGreyscale

  // ---- picture ----
  std::string outputWidth;          // GadgetOutputWidth: "Automatic", "Original", "AutoCrop Only" or a width
  std::string resizer;              // GadgetResizer: "NONE" or a resizer
  std::string deinterlacer;         // GadgetDeinterlacer: "NONE", "AUTO", "Safe", ...
  std::string changeFpsValue;       // GadgetChangeFpsValue: "NONE" or a rate
  std::string changeFpsMode;        // GadgetChangeFpsMode
  bool manualCropResize = false;    // GadgetManualCropResize
  bool multipleAutoresize = false;  // GadgetMultipleAutoresize
  bool autoAdjustCrf = false;       // GadgetAutoAdjustCrf
  bool anamorphic = false;          // GadgetAnamorphic
  bool manualCrop = false;          // GadgetManualCrop
  bool mod16Crop = false;           // GadgetMod16Crop
  bool forceItu = false;            // GadgetForceItu
  std::string inputAspect;          // GadgetInputAspect
  std::string cropTop;              // GadgetCropTop
  std::string cropBottom;           // GadgetCropBottom
  std::string cropLeft;             // GadgetCropLeft
  std::string cropRight;            // GadgetCropRight
  std::string manualWidth;          // GadgetManualWidth
  std::string manualHeight;         // GadgetManualHeight
  std::string fieldOrder;           // GadgetFieldOrder
  std::string tfmPp;                // GadgetTfmPp
  bool hqDeinterlace = false;       // GadgetHqDeinterlace
  bool noColormatrix = false;       // GadgetNoColormatrix
  std::string colorConversion;      // GadgetColorConversion

  // ---- the script ----
  std::string filter;           // GadgetFilter
  std::string mvDegrain;        // GadgetMvDegrain
  bool mvDenoise = false;       // GadgetMvDenoise
  bool limiter = false;         // GadgetLimiter
  bool avsGreyscale = false;    // GadgetAvsGreyscale
  int deblock = 0;              // GadgetDeblock: the deblocking level
  bool useLastAvsLine = false;  // GadgetUseLastAvsLine
  std::string lastAvsLine;      // GadgetLastAvsLine
  bool allowAvsCheck = false;   // GadgetAllowAvsCheck

  // ---- advanced stages ----
  bool preProcessLossless = false;  // GadgetPreProcessLossless
  bool useFfmpegSource = false;     // GadgetUseFfmpegSource
  bool useProjectX = false;         // GadgetUseProjectX
  bool customProjectXIni = false;   // GadgetCustomProjectXIni
  bool useQmtrim = false;           // GadgetUseQmtrim
  std::string qmtrimUnsaw;          // GadgetQmtrimUnsaw
  std::string qmtrimCValue;         // GadgetQmtrimCValue
  std::string qmtrimMotionLevels;   // GadgetQmtrimMotionLevels: "AUTO" or a level
  std::string qmtrimScript;         // GadgetQmtrimScript
  bool useHgavs = false;            // GadgetUseHgavs (the zone optimiser)

  // ---- mux ----
  std::string muxTool;           // GadgetMuxTool
  std::string muxAspect;         // GadgetMuxAspect
  std::string muxWidth;          // GadgetMuxWidth
  std::string muxHeight;         // GadgetMuxHeight
  std::string movieTitle;        // GadgetMovieTitle
  bool keepBitstreamAr = false;  // GadgetKeepBitstreamAr
  bool burnSubtitle = false;     // GadgetBurnSubtitle
  bool hideSubtitles = false;    // GadgetHideSubtitles
  bool onlyForcedSubs = false;   // GadgetOnlyForcedSubs

  // ---- what the dialogs set ----
  std::string chapterFile;   // the chapter editor's file ("" = none)
  std::string chapterSaved;  // "y" once the chapter editor saved one
  std::string tweakEnabled;  // the preview's accepted Tweak: "s", else ""
  std::string tweakHue;
  std::string tweakSaturation;
  std::string tweakBrightness;
  std::string tweakContrast;
  std::string cqGoUnlimited;  // the constant-quality dialog: "1" unlimited size, "0" the media's size, "" neither
  std::string cqHitMediaSize;
  std::string cqQuantizer;   // its quantizer or rate factor
  std::string cqSplitSize;   // its split size in MB ("" = none)
  std::string sizeModeText;  // the line it logs
  std::string trimEndFrame;  // the preview's end frame ("" = the whole source)
  float previewFps = 0;      // the source's frame rate as the preview and the analysis took it (0 = none)
  // The external subtitle files of the subtitle requester and the settings
  // files, each in double quotes (the mux puts them in its own form), and
  // the last of them ("" = none).
  std::string externalSubtitleList;
  std::string externalSubtitlePath;

  // ---- the job's end ----
  bool prepareOnly = false;    // GadgetPrepareOnly
  bool keepTempNoMux = false;  // GadgetKeepTempNoMux
  bool deleteTemp = false;     // GadgetDeleteTemp
};

// Reads every setting above from the main window's controls, and the
// options of the audio dialogs from the values they and the settings files
// keep.
JobSettings TakeJobSettings();

// The window's own value of a setting kept beside the controls (outputDir,
// externalSubtitleList...), which TakeJobSettings copies.
std::string& KeptWindowValue(std::string JobSettings::*setting);

// The controls of one audio track's settings.
struct AudioTrackControls {
  int track;
  int codec;
  int channelMode;
  int bitrate;
  int bitrateSlider;
};
// Track 1 and track 2.
extern const AudioTrackControls audioTrackControls[2];

}  // namespace tolvana
