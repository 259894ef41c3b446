#pragma once
// The DVD structure analysis of the window (GUI thread): the title set's
// IFO of a DVD folder or a disc in a drive, its report (dvdinfo.txt, by
// vstrip_ifo) and chapters (chapters.txt, by ChapterXtractor), the list of
// its program chains in GadgetDvdPgc and the audio and subtitle streams of
// the chain chosen there in the four track combos.
#include <string>

namespace tolvana {

// dvdIfoPath := the largest "*.ifo" of the folder (ending with "/"); of
// equal sizes the first by name. A folder without one leaves it unchanged.
void FindLargestIfo(const std::string& folder);

// The source is an IFO of a DVD folder: the title set's largest IFO (or the
// IFO itself with "Process this IFO"), analysed. sourceType := 1.
void AnalyseDvdFolder();
// The disc in the drive chosen in GadgetDvdDrive, analysed.
void AnalyseDvdDrive();
// The four track combos from dvdinfo.txt for the chain chosen in GadgetDvdPgc.
void ListPgcTracks();

}  // namespace tolvana
