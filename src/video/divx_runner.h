#pragma once
// The final DivX and DivX264 encodes of a job and their AutoResize samples:
// each pass's options built for its mode code, its command line kept in a
// record batch file of the work folder (one line, no line end), and the
// encoder started directly: avs2avi with the DivX codec state (.conf) into
// an AVI, DivX264 into a raw H.264 stream.
namespace tolvana {

// The profile's plan: one pass ("0"), two or three passes ("4"), or a
// constant quantizer ("1"); movie.avi, its size in encodedSizeBytes.
void RunDivxPasses();
// One pass ("0") or two ("4") into movie.264.
void RunDivx264Passes();

// The samples of resmovie.avs: resmovie.avi and resmovie.264.
void RunDivxSamples();
void RunDivx264Samples();

}  // namespace tolvana
