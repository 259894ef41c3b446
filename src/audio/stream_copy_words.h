#pragma once
// The stream copy of a container's audio track with ffmpeg: the decoder
// words of a track's choice text that select the extension of the copy, and
// the copy's parameter text.
#include <string>
#include <vector>

namespace tolvana {

// The extension of the copy for every stream-copy word found in `choiceText`
// (exact case), in the order of the word table; one entry per word found, so
// a text holding both "dca" and "dts" gives "dts" twice.
std::vector<std::string> StreamCopyExtensions(const std::string& choiceText);

// The parameters of ffmpeg for one copy: ` -i "{source}"` + mapText +
// ` -acodec copy "{work}{copyName}"`. mapText is " -vn -map [N,0]" or "".
std::string StreamCopyParameters(const std::string& sourcePath, const std::string& mapText, const std::string& workDir,
                                 const std::string& copyName);

// " -vn -map [N,0]" for stream N of the source.
std::string StreamCopyMapText(int stream);

// The stream number of the source that an item of a track combo stands for:
// the "#0:N" of an ffmpeg item, else the item's index in the combo.
int StreamOfTrackItem(const std::string& itemText, int itemIndex);

}  // namespace tolvana
