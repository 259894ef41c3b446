#pragma once
// The WMV encode of a job and its AutoResize sample: wmvprofile.prx written,
// the command line recorded in a batch file of the work folder, and
// UncompAVIToWMV run on the script at idle priority.
namespace tolvana {

// movie.avs into movie.wmv (" -m" for a "_Peak" profile); its size in encodedSizeBytes.
void RunWmvEncode();
// resmovie.avs into resmovie.wmv; its size in encodedSizeBytes.
void RunWmvSamples();

}  // namespace tolvana
