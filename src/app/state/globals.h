#pragma once
// The shared globals of the application shell: version, folders, command
// line, tips, queue and event state, the start-up switches, and the globals
// that start-up gives their start values (the per-track audio options among
// them). Every thread reads and writes them; nothing locks them.
#include <array>
#include <cstdint>
#include <string>

namespace tolvana {

// ---- version and fonts ----
extern std::string versionText;  // "0.98.3"
// Font numbers of the window toolkit: Tahoma 8 for every control, Courier New
// 10 for the log editor, Tahoma 7 for the "CQ Tune" button.
extern int guiFont;
extern int logFont;
extern int smallFont;

// ---- language codes: slots 1 to 447 hold ISO 639-2 codes ----
constexpr int LanguageCodeFirst = 1;
constexpr int LanguageCodeLast = 447;
extern std::array<std::string, 502> languageCodes;

// ---- tips: slot 0 empty, tips.txt lines in slots 1 to 5001 ----
constexpr int TipSlotLast = 5001;
extern std::array<std::string, TipSlotLast + 1> tipLines;
extern int tipCount;
extern int tipIndex;

// ---- command line ----
extern std::string commandLineFile;   // 1st argument: settings file, "" = interactive
extern std::string commandLineStart;  // 2nd argument: "start"
extern std::string commandLineAfter;  // 3rd argument: "kill" or "wait"
extern std::string settingsFileName;  // settings file applied at start-up

// ---- folders, each ending with "/" ----
extern std::string appDir;        // current directory at start-up
extern std::string toolsDir;      // appDir + "exe/"
extern std::string filterDir;     // toolsDir + "filter/"
extern std::string matroskaDir;   // toolsDir + "matroska/"
extern std::string beSweetDir;    // toolsDir + "BeSweet/"
extern std::string scriptDir;     // toolsDir + "Script/"
extern std::string outputDir;     // output folder
extern std::string originalPath;  // PATH found at start-up

// ---- source and output selection ----
// The source of the window is in its record (sourcePath of SourceFacts,
// job/services/job_record.h): its path, or the placeholder below.
extern std::string inputFolder;  // folder of the last source
extern std::string externalAudio1;
extern std::string externalAudio2;
extern std::string externalAudioChosen;  // "y" when external audio files are in use
extern std::string driveLetters;
// The external subtitles chosen with "!!!" and the one of them burnt in (the
// file picked last); the script and the mux take them.
extern std::string externalSubtitleList;
extern std::string externalSubtitlePath;
// The preview's trim: the last frame kept ("" for the whole movie), and the
// frame rate it shows; both are kept in the settings files.
extern std::string trimEndFrame;
extern float previewFps;
extern std::int64_t freeDiskBytes;  // -1 = not yet read
inline constexpr const char* SourcePlaceholder = "Click on INPUT for choosing FILE to ENCODE";

// ---- job switches and counters given start values at start-up ----
extern std::string batchMode;          // "y" while a command-line or queued job is loaded or running
extern int queueJobTotal;              // jobs in the queue list, told by the job log's queue line
extern std::string vfwEnabled;    // "s" once the hidden VFW option is on
extern std::string hcencEnabled;  // "s" once the hidden HCenc option is on

// ---- per-track audio options (track 1 / track 2) ----
// What the Audio Options dialogs and the settings files keep; a job takes
// them at its start (JobSettings, job/services/job_settings.h).
extern std::string audioLanguage1, audioLanguage2;
extern std::string neroProfile1, neroProfile2;
extern std::string neroMode1, neroMode2;
extern std::string cctProfile1, cctProfile2;
extern std::string cctChannelOption1, cctChannelOption2;
extern std::string mp3Mode1, mp3Mode2;
extern std::string normalizeAudio1, normalizeAudio2;
extern std::string audioFrequency1, audioFrequency2;
extern std::string audioTempo1, audioTempo2;
extern std::string audioPitch1, audioPitch2;
extern std::string extraAudioLine1, extraAudioLine2;
extern std::string audioTrackName1, audioTrackName2;
extern std::string neroTwoPass1, neroTwoPass2;
extern std::string wmaCodec, wmaChannels;  // shared by both tracks
// The SoundOut outputs of the first track.
extern std::string soundOutOgg, soundOutOggBitrate;
extern std::string soundOutFlac, soundOutFlacCompression;
extern std::string soundOutWavExt;
extern std::string soundOutMp2, soundOutMp2Bitrate;
extern std::string soundOutWave64;

// ---- container, codec and constant-quality choice ----
extern int vfwPassesConfigured;
extern int hcencDialogShown;
extern std::string cqGoUnlimited;
extern std::string cqHitMediaSize;
extern std::string cqQuantizer;
extern std::string cqSplitSize;
extern std::string sizeModeText;

// ---- what the dialogs set, which a job takes at its start ----
// The chapter file that the mux takes, and "y" once the chapter editor
// saved one since start-up.
extern std::string chapterFile;
extern std::string chapterSaved;
// The preview's Tweak, once accepted: tweakEnabled is "s", else "".
extern std::string tweakEnabled;
extern std::string tweakHue;
extern std::string tweakSaturation;
extern std::string tweakBrightness;
extern std::string tweakContrast;

// ---- queue ----
extern int queueJobCount;
extern int queueJobNumber;

// ---- event loop and threads ----
extern int windowEvent;
extern int eventType;
extern std::string droppedFilePath;
extern std::string sampleIniPath;
extern int jobThread;      // job started by "Start Encoding"
extern int batchThread;    // queue runner, or the job started by "start"
extern int helperThread;   // last interlace test, preview or chapter editor

// Gives every global above its start value (start-up step 4).
void SetGlobalStartValues();

}  // namespace tolvana
