// Writes a job file as a user of the main window would have it written:
// the program starts without a window and with the main window's defaults,
// the source and the output folder are chosen through their requesters (so
// the source is analysed and its tracks are listed), a size in MB is typed
// (or a size preset chosen), each further choice is made at its control as
// the user makes it (see road/window_choices.h), and the queue's job writer
// writes the file, which is then moved to where it was asked for. The program runs in a scratch copy of the program
// folder (its files linked, its profiles copied, no settings files), so that no tolvana.ini or queue file of the real
// folder is read, asked about or written.
//
//   road_job_file <program folder> <source> <output folder> <size MB> <job file> [<key>=<value> ...]
//
// A key is the name of a settings key whose control makes the choice, e.g.
// "Container=MP4", "Audio Codec 1=Lame", "Width=480"; the choices are made
// in the order given, after the size; "Shortcut=Ctrl+F10" presses that
// shortcut of the window (the hidden HCenc option). "Audio File 1=<path>" and "Audio File
// 2=<path>" answer the requesters of audio files that the analysis of an
// index project, an elementary video or a script opens.
//
// Prints nothing on success; exits non-zero with the reason on failure.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/control_reactions.h"
#include "app/run_application.h"
#include "app/settings_writers.h"
#include "app/source_output_selection.h"
#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "job/intake/source_analysis.h"
#include "job/services/job_record.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "road/window_choices.h"

namespace {

int Fail(const std::string& reason) {
  std::fprintf(stderr, "road_job_file: %s\n", reason.c_str());
  return 1;
}

std::string Absolute(const std::string& path) {
  std::error_code error;
  const std::filesystem::path whole = std::filesystem::absolute(path, error);
  return error ? path : whole.string();
}

std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// A scratch program folder beside the system's temporary files, made from
// `programFolder`; "" when it could not be made.
std::string MakeScratchProgramFolder(const std::string& programFolder) {
  namespace stdfs = std::filesystem;
  std::string pattern = (stdfs::temp_directory_path() / "tolvana-job-file-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return "";
  std::error_code error;
  for (const stdfs::directory_entry& entry : stdfs::directory_iterator(programFolder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with(".ini") || name.ends_with("profile.xml")) continue;
    const std::string target = pattern + "/" + name;
    if (name == "profiles")
      stdfs::copy(entry.path(), target, stdfs::copy_options::recursive, error);
    else
      stdfs::create_symlink(stdfs::absolute(entry.path()), target, error);
    if (error) break;
  }
  if (error) {
    stdfs::remove_all(pattern, error);
    return "";
  }
  return pattern;
}

// Starts the program in the scratch folder and has it write the job file.
int WriteJobFile(const std::string& scratch, const std::string& source, const std::string& output,
                 const std::string& size, const std::vector<std::string>& choices, const std::string& jobFile) {
  using namespace tolvana;
  if (chdir(scratch.c_str()) != 0) return Fail("no scratch program folder " + scratch);

  setenv("TOLVANA_HEADLESS", "1", 1);
  char program[] = "tolvana";
  char* arguments[] = {program, nullptr};
  if (PrepareApplication(1, arguments) == StartUpResult::End) return Fail("the program did not start");

  std::string audioFiles[2];
  std::vector<std::string> windowChoices;
  for (const std::string& choice : choices) {
    if (choice.rfind("Audio File 1=", 0) == 0)
      audioFiles[0] = Absolute(choice.substr(13));
    else if (choice.rfind("Audio File 2=", 0) == 0)
      audioFiles[1] = Absolute(choice.substr(13));
    else
      windowChoices.push_back(choice);
  }
  gui::QueueRequesterAnswer(source);
  // Answered after the source's requester, as its analysis asks for them; "" cancels.
  for (const std::string& file : audioFiles)
    if (!audioFiles[0].empty() || !audioFiles[1].empty()) gui::QueueRequesterAnswer(file);
  ChooseSourceFile();
  // The analysis of an AVC stream puts the stream's index project in its place.
  if (ThisJob().source.sourcePath != source && ThisJob().source.sourceExtension != "dga")
    return Fail("the source was not taken: " + ThisJob().source.sourcePath);
  const bool audioFilesAsked = !audioFiles[0].empty() || !audioFiles[1].empty();
  if (audioFilesAsked && (externalAudio1 != audioFiles[0] || externalAudio2 != audioFiles[1]))
    return Fail("the source's analysis did not take the audio files asked for: \"" + externalAudio1 + "\", \"" +
                externalAudio2 + "\"");
  gui::QueueRequesterAnswer(output);
  ChooseOutputFolder();
  const std::string sizeTaken = testing::MakeWindowChoice("Size", size);
  if (!sizeTaken.empty()) return Fail(sizeTaken);
  UpdateSizeControls();
  for (const std::string& choice : windowChoices) {
    const std::size_t equals = choice.find('=');
    if (equals == std::string::npos) return Fail("a choice is <key>=<value>, not " + choice);
    const std::string taken = testing::MakeWindowChoice(choice.substr(0, equals), choice.substr(equals + 1));
    if (!taken.empty()) return Fail(taken);
  }

  if (!WriteQueueJobFile(1)) return Fail("the job file could not be written");
  const std::string written = appDir + "queue1.ini";
  if (!RenameFile(written, jobFile)) {
    DeleteFile(written);
    return Fail("the job file could not be moved to " + jobFile);
  }
  gui::ShutdownGui();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using tolvana::FileExists;
  using tolvana::IsDirectory;
  if (argc < 6)
    return Fail(
        "usage: road_job_file <program folder> <source> <output folder> <size MB> <job file> [<key>=<value> ...]");
  // The program changes into its scratch folder: every path is taken whole.
  const std::string programFolder = argv[1];
  const std::string source = Absolute(argv[2]);
  const std::string output = WithSlash(Absolute(argv[3]));
  const std::string size = argv[4];
  const std::string jobFile = Absolute(argv[5]);
  const std::vector<std::string> choices(argv + 6, argv + argc);
  if (!FileExists(source)) return Fail("no source " + source);
  if (!IsDirectory(output)) return Fail("no output folder " + output);
  if (FileExists(jobFile)) return Fail("the job file " + jobFile + " exists already");
  if (!IsDirectory(programFolder)) return Fail("no program folder " + programFolder);
  const std::string scratch = MakeScratchProgramFolder(programFolder);
  if (scratch.empty()) return Fail("no scratch copy of the program folder could be made");
  const int status = WriteJobFile(scratch, source, output, size, choices, jobFile);
  std::error_code error;
  std::filesystem::remove_all(scratch, error);
  return status;
}
