#pragma once
// The encoders of the video stage other than x264.
// Until each is built, pending_video_runners.cpp stands in for it: the
// stand-in logs that the procedure is not available yet and records it as
// the job's unavailable stage, so that the job ends as failed.
namespace tolvana {

void RunXvidPasses();
void RunDivxPasses();
void RunDivx264Passes();
void RunWmvEncode();
void RunVfwOnePass();
void RunVfwTwoPass();
void RunHcencEncode();

}  // namespace tolvana
