#pragma once
// fullbatch.bat: the batch summary of a "Prepare Phase Only" job.
namespace tolvana {

// Writes workDir + "fullbatch.bat" anew with the lines of the encoder's batch
// files (by the codec, and for x264 by the profile's encoding mode) and of
// muxing.bat, in order, then says where the batch files are.
void WriteFullBatch();

}  // namespace tolvana
