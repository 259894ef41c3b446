// Soundout in a script hands the sound on unchanged and records the output
// it names (soundout_output.h); the script player carries the outputs out
// once the script is open. Parameters the outputs have no use for (autoclose,
// showoutput, wait, overwritefile, vbr) are accepted as written.
#include "frameserver/audio/audio_functions.h"
#include "frameserver/audio/soundout_output.h"
#include "frameserver/core/environment.h"

namespace tolvana::fs {

void RegisterSoundout(FunctionRegistry& r) {
  r.Add("Soundout",
        "c[output]s[type]i[format]i[autoclose]b[executable]s[prefilename]s[postfilename]s[nofilename]b"
        "[showoutput]b[filename]s[vbrbitrate].[compressionlevel].[vbr]b[bitrate].[wait]i[overwritefile]s",
        [](const CallArgs& a, Environment& env) {
          if (!a.clip(0)->GetVideoInfo().has_audio()) a.fail("the clip has no audio");
          auto number = [&](std::size_t i, double dflt) {
            if (!a.defined(i)) return dflt;
            if (!a[i].is_number()) a.fail("a number is needed");
            return a[i].as_float();
          };
          SoundoutRequest request;
          request.clip = a.clip(0);
          request.output = a.get_string(1, "wav");
          request.type = a.get_int(2, 1);
          request.format = a.get_int(3, 0);
          request.executable = a.get_string(5, "");
          request.prefilename = a.get_string(6, "");
          request.postfilename = a.get_string(7, "");
          request.nofilename = a.get_bool(8, false);
          request.filename = a.get_string(10, "");
          if (!request.filename.empty()) request.filePath = env.ResolveScriptPath(request.filename);
          request.vbrbitrate = number(11, 0);
          request.compressionlevel = number(12, -1);
          request.bitrate = number(14, 0);
          if (request.output == "cmd" && request.executable.empty()) a.fail("output \"cmd\" needs an executable");
          if (request.output != "cmd" && request.filename.empty()) a.fail("a filename is needed");
          RecordSoundout(std::move(request));
          return Value(a.clip(0));
        });
}

}  // namespace tolvana::fs
