#pragma once
// What the AviSynth scripting subsystem shares: the plug-in options the
// source lines use and the deinterlacing and colour texts are the job's
// record's, with the source facts (picture size, rate, aspect and length),
// the crop, the aspect and output size of the last script and the assumed
// rate (job/services/job_record.h); the source's kind and filter are source
// facts too; the preview's accepted Tweak is the window's, which a job takes
// at its start (JobSettings). The folders and the preview's trim end and rate
// belong to the shell; the intake's globals to the intake.
#include "app/state/globals.h"
#include "job/services/job_globals.h"
#include "job/services/job_record.h"
#include "video/video_globals.h"
