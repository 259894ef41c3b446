#pragma once
// How the DVD procedures run their outside programs (vstrip_ifo,
// ChapterXtractor, PgcDemux, DVD Decrypter): hidden, with their console
// output read to its end, waited for; and the files they are judged by.
#include <string>

namespace tolvana {

// Paths under toolsDir (looked up without regard to case).
inline constexpr const char* VstripIfoProgram = "vsrip/vstrip_ifo.exe";
inline constexpr const char* ChapterXtractorProgram = "chapter/ChapterXtractor.exe";
inline constexpr const char* PgcDemuxProgram = "Vsrip/pgcdemux.exe";
inline constexpr const char* DvdDecrypterProgram = "vsrip/dvddecrypter.exe";

// The reports of the DVD analysis: appDir + "dvdinfo.txt" and the chapter file
// (ChapterListPath: toolsDir + "chapters.txt" where the tools folder may be written).
std::string DvdInfoPath();
std::string DvdChaptersPath();

// Runs a program with a parameter text in `folder` and waits. "" when it
// ran, else why it could not start or what it said last when `output` is
// not there afterwards (its last line, or its exit code).
std::string RunDvdTool(const std::string& program, const std::string& parameters, const std::string& folder,
                       const std::string& output);

// Writes the chapters of program chain `chain` (0 = the first) of the IFO
// into chapters.txt with ChapterXtractor. "" when written, else why not.
std::string ExtractDvdChapters(const std::string& ifoPath, int chain);

}  // namespace tolvana
