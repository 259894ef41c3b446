#pragma once
// The global script variable a source sets when it opens a video: true when
// the video is variable-rate (its frames keep to no one rate; the clip runs
// at the rate most of them keep). FFVideoSource puts its varprefix before
// the name. The program reads it to tell the job log.

namespace tolvana::fs {

constexpr const char* kVariableRateVariable = "FFVARIABLE_RATE";

}  // namespace tolvana::fs
