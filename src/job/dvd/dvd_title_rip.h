#pragma once
// The DVD stages of a job (job thread): the rip of the chosen program chain
// from a disc in a drive (DVD Decrypter, into workDir dvd/VIDEO_TS), and the
// title's video as one VOB (the chosen chain demuxed by PgcDemux, or the
// title set's first VOB when it has one chain), indexed as an MPEG source.
#include <string>

namespace tolvana {

// The chosen chain's number (GadgetDvdPgc's index + 1) and the "nn" of a
// title set's IFO name ("01" of ".../VTS_01_0.IFO").
int ChosenPgcNumber();
std::string TitleNumberOfIfo(const std::string& ifoPath);

// The one line of rip.bat for the drive, the title set's IFO, the chain and
// the work folder.
std::string RipBatchLine(const std::string& drive, const std::string& ifoPath, int pgc, const std::string& work);
// The parameters of PgcDemux (from " -pgc ") for the chain, input and work folder.
std::string PgcDemuxParameters(int pgc, const std::string& input, const std::string& work);

// Copies the chain chosen in GadgetDvdPgc from the disc in GadgetDvdDrive
// into workDir + "dvd/VIDEO_TS/" through rip.bat. The job fails when no
// VOB of the chain was written, with DVD Decrypter's reason.
void RipDvdWithDecrypter();

// Makes sourcePath the VOB of the chosen chain (demuxed into workDir when
// the title set has other than one chain; the ripped VOB of a disc in a
// drive), writes the chapters of that chain, and sets sourceType 1 (4 with
// "DSS x A/V"). The job fails when the VOB is not there.
void PrepareDvdTitleVob();
// PrepareDvdTitleVob, then IndexMpegSource.
void PrepareDvdTitle();

}  // namespace tolvana
