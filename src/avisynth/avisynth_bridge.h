#pragma once
// The frameserver in the program's own process: libavisynth.so of the
// program folder (lib/), loaded when a script check or a preview starts and
// used through its C interface. It opens a script text, tells the picture's
// size, rate and length, gives frames as pictures of the toolkit, and keeps
// the text of the last error. The script check runs on the job thread and
// the preview on its own: every call may come from any thread, and each
// keeps the handles it was given in the record of its thread.
#include <cstdint>
#include <string>

namespace tolvana {

// Environments and clips are small numbers handed out by the bridge; 0 is
// none. A handle is good until AvsShutdown; after it every call with it
// fails (AvsGetVideoFrame gives -1).
using AvsHandle = std::int32_t;

// The video-information record AvsOpenScript fills: 64 bytes of which these
// 32-bit fields are set (the others are 0).
constexpr int AvsVideoInfoBytes = 64;
constexpr int AvsInfoWidth = 0;
constexpr int AvsInfoHeight = 4;
constexpr int AvsInfoFpsNumerator = 8;
constexpr int AvsInfoFpsDenominator = 12;
constexpr int AvsInfoFrameCount = 32;
struct AvsVideoInformation {
  unsigned char bytes[AvsVideoInfoBytes] = {};
  std::int32_t Field(int offset) const;  // the 32-bit field at `offset`
};

// The picture that AvsGetVideoFrame fills: each call replaces it.
constexpr int AvsFramePicture = 3000;

// Loads folder + "lib/libavisynth.so" and binds the functions the bridge
// uses; 0 when the frameserver is ready, -1 when the library cannot be
// loaded or lacks one of them. Loads are counted: each needs its
// AvsShutdown, and the last one ends the bridge.
int LoadAviSynthBridge(const std::string& folder);
// A new script environment (0 when it could not be made: the last error says why).
AvsHandle AvsCreateEnvironment();
// Releases the environments and clips of the bridge once the last load has
// its shutdown; after it nothing may be called until a new load.
void AvsShutdown();
// Copies the last error text, its lines separated by CR LF, into `buffer`
// (at most size - 1 bytes and a NUL; the rest of the buffer is left as it
// was). Nonzero when there was an error to copy.
int AvsGetLastError(char* buffer, int size);
// Frame `frame` of the clip (clamped to the clip's frames) as the RGB
// picture `picture` (AvsFramePicture unless a caller keeps a picture of its
// own, as a second window beside the preview does); returns its number, or
// -1 when there is no such clip or the frame could not be made (the last
// error says why).
int AvsGetVideoFrame(AvsHandle environment, AvsHandle clip, int frame, int picture = AvsFramePicture);
// Evaluates a script text in the environment; the clip it gives (0 on an
// error, or when the script gives no video) and its video information in
// `record` (left untouched on an error).
AvsHandle AvsOpenScript(AvsHandle environment, const std::string& scriptText, AvsVideoInformation* record);

// The script variable `name` of the environment (a global one too) as a
// truth value: 1 true, 0 false, -1 when it is not set or no truth value.
int AvsGetBoolVariable(AvsHandle environment, const std::string& name);

// Release one clip, or an environment with every clip opened in it, before
// the bridge's end (a check beside an open preview keeps nothing of its own).
void AvsCloseClip(AvsHandle clip);
void AvsDestroyEnvironment(AvsHandle environment);

// 1 when the bridge holds an error: the box "Avisynth failure!" shows it and
// the job log gets it between two "!!!!ERROR!!!!" lines; else 0.
int ReportAviSynthError();

}  // namespace tolvana
