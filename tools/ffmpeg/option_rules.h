#pragma once
// The command lines that the program writes for ffmpeg, translated for
// Debian's ffmpeg 5.1. The old builds took every option before the output
// file as an option of that output, wherever it stood among the inputs, and
// knew options that 5.1 no longer has. One table (option_rules.cpp) holds a
// rule per old option:
//
//   old form                            5.1 form
//   -cropleft L -croptop T              -vf crop=iw-L-R:ih-T-B:L:T
//   -cropright R -cropbottom B          (negative sizes refused, as before)
//   -deinterlace                        yadif at the head of that -vf chain
//   -vf F (with the two above)          appended to the chain
//   -b N                                -b:v N (the old -b was the video's)
//   -qscale Q                           -q:v Q
//   -vcodec/-acodec libfaac, vorbis     aac, libvorbis
//   -directpred N                       -direct-pred N
//   -deblockalpha A -deblockbeta B      -deblock A:B
//   -mixed_refs, -dct8x8                -mixed-refs 1, -8x8dct 1
//   -qpel                               -flags:v +qpel
//   -vstrict=N, -vstrict N              -strict:v N
//   -o                                  dropped (no meaning in any build)
//   -map [N,M]                          -map 0:N (file 0, stream N)
//   -target T ... -r 25                 -target pal-T (29.97, 23.976: ntsc-T), the
//                                       norm the old builds found from the rate
//   -threads with no number after it    dropped (the next switch stays)
//   an output option before an -i       moved behind the last input
//   several inputs and no -map          -map 0 -map 1 ... (every input's streams)
//   -i script.avs                       -f nut -i pipe:0, fed by the frameserver's renderer
// Everything else is passed on as written, in its place.
#include <string>
#include <vector>

namespace tolvana::ffmpeg {

struct Translation {
  std::vector<std::string> args;  // the arguments for ffmpeg 5.1, without argv[0]
  std::string script;             // an AviSynth script input to render into pipe:0, or ""
  bool probe = false;             // inputs only and no output: ffmpeg reports on the inputs
};

// False, with a message in `error`, for a command line that cannot be
// translated (a crop size that is not a whole number of at least 0, two
// AviSynth script inputs).
bool TranslateArguments(const std::vector<std::string>& old_args, Translation& translation, std::string& error);

}  // namespace tolvana::ffmpeg
