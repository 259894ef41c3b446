#pragma once
// The audio files a user chose for the tracks of a source that has none of
// its own to hand (an index project, an elementary video, a script): copied
// into the work folder, then converted as the job's tracks.
namespace tolvana {

// Copies externalAudio1 and externalAudio2 into workDir as the tracks'
// inputs and converts the tracks whose choice is not "NONE". A file that
// cannot be copied fails the job, and its track is not converted.
void ImportExternalAudio();

}  // namespace tolvana
