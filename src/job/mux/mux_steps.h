#pragma once
// The steps every container branch of the final mux takes: the record of its
// command in muxing.bat, the muxer's run, the size line, and the check and
// move of the movie it made.
#include <string>

namespace tolvana {

bool PrepareOnly();  // "Prepare Phase Only": the files are written, no muxer runs

// muxing.bat holds the branch's command, with CR LF or without a line end.
void WriteMuxingBatch(const std::string& command, bool lineEnd);
// Logs the command and writes it to muxing.bat.
void LogAndWrite(const std::string& command, bool lineEnd);

// Starts the muxer in a normal window and waits for its end.
void RunAndWait(const std::string& program, const std::string& parameters, const std::string& workingFolder);

// "Final Muxed size:" with the size as the size of a float, or as the exact
// number of bytes; -1 when the file is missing.
void LogMuxedSize(const std::string& path);
void LogExactMuxedSize(const std::string& path);

// A muxer that left no movie fails the job; true when the movie is there
// (it is then the movie the check reads).
bool MuxedMovieThere(const std::string& path);
// Moves the movie into the output folder, or fails the job; the movie stays
// in the work folder then.
void MoveMovie(const std::string& workFile, const std::string& finalName);

}  // namespace tolvana
