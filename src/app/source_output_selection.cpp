#include "app/source_output_selection.h"

#include <strings.h>

#include "app/pending_procedures.h"
#include "app/profile_editor.h"
#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "app/state/path_text.h"
#include "app/text_fields.h"
#include "job/services/job_record.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"

namespace tolvana {
namespace {

const char* const kSourcePattern =
    "Video, (*.vob,*.mpeg,*.mpg,*.ifo,*.ts,*.tp,*.avi,*.d2v,*.avs,*.m1v,*.m2v,*.dvr-ms,*.mkv,*.mp4,*.vro,*.mov,"
    "*.m2ts,*.dga,*.mpv,*.m2t)|*.Vob;*.Mpeg;*.Mpg;*.Ifo;*.D2V;*.TS;*.TP;*.AVI;*.AVS;*.M1V;*.M2V;*.DVR-MS;*.MKV;"
    "*.MP4;*.VRO;*.Mov;*.M2TS;*.DGA;*.MPV;*.M2T|Audio, (*.ac3,*.wav,*.ogg,*.mpa,*.mp2,*.mp3,*.aac,*.wma,*.flac,"
    "*.dts)|*.ac3;*.wav;*.ogg;*.mpa;*.mp2;*.mp3;*.aac;*.wma;*.flac;*.dts|All, (*.*)|*.*";
const char* const kFirstAudioPattern =
    "Audio, (*.ac3,*.wav,*.ogg,*.mpa,*.mp2,*.mp3,*.aac,*.avs*,*.dts,*.mp4,*.flac)|*.ac3;*.wav;*.ogg;*.mpa;*.mp2;"
    "*.mp3;*.aac;*.avs;*.dts;*.mp4;*.flac|All, (*.*)|*.*";
const char* const kSecondAudioPattern =
    "Audio, (*.ac3,*.wav,*.ogg,*.mpa,*.mp2,*.mp3,*.aac,*.avs,*.dts,*.mp4,*.flac)|*.ac3;*.wav;*.ogg;*.mpa;*.mp2;"
    "*.mp3;*.aac;*.avs;*.dts;*.mp4;*.flac|All, (*.*)|*.*";

bool ContainsIgnoringCase(const std::string& text, const std::string& part) {
  for (std::size_t i = 0; i + part.size() <= text.size(); ++i)
    if (strncasecmp(text.c_str() + i, part.c_str(), part.size()) == 0) return true;
  return false;
}

// The output name of a DVD title: the last folder of the path that is longer
// than 2 characters, is not VIDEO_TS and holds no "ifo".
void NameAfterDvdFolder(const std::string& path) {
  for (int n = 1; n <= 100; ++n) {
    const std::string field = TextField(path, n, '/');
    if (field.size() > 2 && field != "VIDEO_TS" && !ContainsIgnoringCase(field, "ifo"))
      gui::SetText(GadgetOutputName, field);
  }
}

// An audio file from the requester, or "" when it was cancelled or refused.
std::string ChooseAudioFile(const std::string& title, const char* pattern) {
  const std::string path = gui::OpenFileRequester(title, FolderOfPath(ThisJob().source.sourcePath), pattern);
  return AcceptPathText(path, "audio file") ? path : std::string();
}

void AddExternalTrack(int combo, const std::string& path) {
  gui::AddItem(combo, -1, "NONE");
  gui::SetState(combo, gui::AddItem(combo, -1, path));
}

}  // namespace

void ChooseSourceFile() {
  const std::string folder = !inputFolder.empty() ? inputFolder : FolderOfPath(ThisJob().source.sourcePath);
  const std::string chosen = gui::OpenFileRequester("Open File to Encode", folder + "*", kSourcePattern);
  if (!AcceptPathText(chosen, "source file")) return;
  ThisJob().source.sourcePath = chosen.empty() ? std::string(SourcePlaceholder) : chosen;
  gui::SetText(GadgetSourceFile, ThisJob().source.sourcePath);
  if (!chosen.empty()) inputFolder = FolderOfPath(chosen);

  const std::string outputFolder = gui::GetText(GadgetOutputFolder);
  if (!outputFolder.empty()) {
    // The field names the folder itself, with or without its final "/".
    ThisJob().workDir = FolderWithSeparator(outputFolder);
  } else {
    ThisJob().workDir = FolderOfPath(ThisJob().source.sourcePath);
    gui::SetText(GadgetOutputFolder, ThisJob().workDir);
  }

  const bool ifo = strcasecmp(ExtensionOfPath(ThisJob().source.sourcePath).c_str(), "ifo") == 0;
  if (!ifo)
    gui::SetText(GadgetOutputName, NameWithoutExtension(ThisJob().source.sourcePath));
  else
    NameAfterDvdFolder(ThisJob().source.sourcePath);

  AnalyseSource();

  ReadFreeDiskSpace(ThisJob().workDir);
  WarnIfLowDiskSpace();
  outputDir = ThisJob().workDir;
  gui::SetText(StatusBarMain, "Input Selected :" + ThisJob().source.sourcePath);
}

void ChooseOutputFolder() {
  std::string folder = gui::PathRequester("Choose directory to output", FolderOfPath(ThisJob().source.sourcePath));
  if (!AcceptPathText(folder, "output folder")) folder.clear();
  if (folder.empty()) {
    // Cancelled or refused: the folder chosen before stays.
    folder = gui::GetText(GadgetOutputFolder);
    if (folder.empty()) folder = appDir;
  }
  ThisJob().workDir = FolderWithSeparator(folder);
  gui::SetText(GadgetOutputFolder, ThisJob().workDir);
  outputDir = ThisJob().workDir;
}

void ChooseExternalAudioFiles() {
  if (!commandLineFile.empty()) return;
  externalAudio1 = ChooseAudioFile("Open First Audio File", kFirstAudioPattern);
  if (!externalAudio1.empty()) {
    AddExternalTrack(GadgetAudioTrack1, externalAudio1);
    externalAudioChosen = "y";
  }
  externalAudio2 = ChooseAudioFile("Open Second Audio File", kSecondAudioPattern);
  if (!externalAudio2.empty()) AddExternalTrack(GadgetAudioTrack2, externalAudio2);
  gui::SetText(StatusBarMain, "Manual Selection of Audio files : " + externalAudio1 + " - " + externalAudio2);
  if (externalAudio1.empty()) {
    gui::AddItem(GadgetAudioTrack1, -1, "NONE");
    externalAudioChosen = "";
  }
  if (externalAudio2.empty()) gui::AddItem(GadgetAudioTrack2, -1, "NONE");
}

void ResetExternalAudio() {
  gui::ClearItems(GadgetAudioTrack1);
  gui::ClearItems(GadgetAudioTrack2);
  externalAudioChosen = "y";
  gui::AddItem(GadgetAudioTrack1, -1, "NONE");
  gui::AddItem(GadgetAudioTrack2, -1, "NONE");
  ChooseExternalAudioFiles();
  if (externalAudio1.empty()) gui::SetState(GadgetAudioTrack1, 0);
  if (externalAudio2.empty()) gui::SetState(GadgetAudioTrack2, 0);
}

void WarnIfLowDiskSpace() {
  if (freeDiskBytes <= LowDiskSpaceBytes && ThisJob().source.sourcePath != SourcePlaceholder)
    gui::MessageBox("Attention", "Attention - Low Disk Space or Read Only Destination",
                    gui::MessageOk | gui::IconWarning);
}

void ReadFreeDiskSpace(const std::string& folder) {
  const std::int64_t free = FreeDiskSpace(folder);
  if (free >= 0) freeDiskBytes = free;
}

}  // namespace tolvana
