#include "app/state/globals.h"

// GCC 12 warns wrongly about overlapping copies when a one-character literal
// is assigned to a std::string (its bug 105329).
#pragma GCC diagnostic ignored "-Wrestrict"

namespace tolvana {

std::string versionText = "0.98.3";
int guiFont = 1;
int logFont = 2;
int smallFont = 3;

std::array<std::string, 502> languageCodes;

std::array<std::string, TipSlotLast + 1> tipLines;
int tipCount;
int tipIndex;

std::string commandLineFile;
std::string commandLineStart;
std::string commandLineAfter;
std::string settingsFileName;

std::string appDir;
std::string toolsDir;
std::string filterDir;
std::string matroskaDir;
std::string beSweetDir;
std::string scriptDir;
std::string outputDir;
std::string originalPath;

std::string inputFolder;
std::string externalAudio1;
std::string externalAudio2;
std::string externalAudioChosen;
std::string driveLetters;
std::string externalSubtitleList;
std::string externalSubtitlePath;
std::string trimEndFrame;
float previewFps = 0;
std::int64_t freeDiskBytes;

std::string batchMode;
int queueJobTotal;
std::string vfwEnabled;
std::string hcencEnabled;

std::string audioLanguage1, audioLanguage2;
std::string neroProfile1, neroProfile2;
std::string neroMode1, neroMode2;
std::string cctProfile1, cctProfile2;
std::string cctChannelOption1, cctChannelOption2;
std::string mp3Mode1, mp3Mode2;
std::string normalizeAudio1, normalizeAudio2;
std::string audioFrequency1, audioFrequency2;
std::string audioTempo1, audioTempo2;
std::string audioPitch1, audioPitch2;
std::string extraAudioLine1, extraAudioLine2;
std::string audioTrackName1, audioTrackName2;
std::string neroTwoPass1, neroTwoPass2;
std::string wmaCodec, wmaChannels;
std::string soundOutOgg, soundOutOggBitrate;
std::string soundOutFlac, soundOutFlacCompression;
std::string soundOutWavExt;
std::string soundOutMp2, soundOutMp2Bitrate;
std::string soundOutWave64;

int vfwPassesConfigured;
int hcencDialogShown;
std::string cqGoUnlimited;
std::string cqHitMediaSize;
std::string cqQuantizer;
std::string cqSplitSize;
std::string sizeModeText;

std::string chapterFile;
std::string chapterSaved;
std::string tweakEnabled;
std::string tweakHue;
std::string tweakSaturation;
std::string tweakBrightness;
std::string tweakContrast;

int queueJobCount;
int queueJobNumber;

int windowEvent;
int eventType;
std::string droppedFilePath;
std::string sampleIniPath;
int jobThread;
int batchThread;
int helperThread;

void SetGlobalStartValues() {
  tipLines.fill("");
  tipCount = 0;
  tipIndex = 0;
  commandLineFile.clear();
  commandLineStart.clear();
  commandLineAfter.clear();
  settingsFileName.clear();
  appDir.clear();
  toolsDir.clear();
  filterDir.clear();
  matroskaDir.clear();
  beSweetDir.clear();
  scriptDir.clear();
  outputDir.clear();
  originalPath.clear();

  inputFolder.clear();
  externalAudio1.clear();
  externalAudio2.clear();
  externalAudioChosen.clear();
  driveLetters.clear();
  freeDiskBytes = -1;

  batchMode = "n";
  queueJobTotal = 0;
  vfwEnabled.clear();
  hcencEnabled.clear();

  audioLanguage1.clear();
  audioLanguage2.clear();
  neroProfile1 = neroProfile2 = "AUTO";
  neroMode1 = neroMode2 = "Quality";
  cctProfile1 = cctProfile2 = "AUTO";
  cctChannelOption1 = cctChannelOption2 = "AUTO";
  mp3Mode1 = mp3Mode2 = "ABR";
  normalizeAudio1 = normalizeAudio2 = "1";
  audioFrequency1 = audioFrequency2 = "AUTO";
  audioTempo1 = audioTempo2 = "NONE";
  audioPitch1 = audioPitch2 = "NONE";
  extraAudioLine1.clear();
  extraAudioLine2.clear();
  audioTrackName1.clear();
  audioTrackName2.clear();
  wmaCodec = wmaChannels = "AUTO";

  vfwPassesConfigured = 0;
  hcencDialogShown = 0;
  cqGoUnlimited.clear();
  cqHitMediaSize.clear();
  cqQuantizer.clear();
  cqSplitSize.clear();
  sizeModeText.clear();

  queueJobCount = 0;
  queueJobNumber = 0;

  windowEvent = 0;
  eventType = 0;
  droppedFilePath.clear();
  sampleIniPath.clear();
  jobThread = batchThread = helperThread = 0;
}

// The start values hold from the moment the program is loaded, so that code
// that runs before start-up (and tests) sees them too.
static const bool startValuesGiven = (SetGlobalStartValues(), true);

}  // namespace tolvana
