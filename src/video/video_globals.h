#pragma once
// What the video encoding shares: the target size and bitrate, the size
// window of the constant-quality encodes, the profile tag read last, the
// mode code handed to the command-line builders, the option texts,
// statistics and failure of the encoders and the switches of the ffmpeg
// encodes are the job's record's (job/services/job_record.h): a job computes
// its own, and the window's size fields and command-line preview compute
// the window's.
#include "job/services/job_record.h"
