#pragma once
// A tiny DVD for the tests of the DVD stand-ins and the DVD roads, authored
// by Debian's dvdauthor and spumux from MPEG-2 made by ffmpeg: one title set
// with two program chains of different lengths (4 s with two chapters, the
// second at the cell nearest 2 s, and 2 s with one), two audio streams
// (English AC3 of 440 Hz as 0x80, German MP2 of 880 Hz as 0xc0) and two
// subtitle streams with timed text (English as 0x20, French as 0x21), in
// PAL or NTSC and 4:3 or 16:9, at the smallest picture the format allows
// (352 wide, half height; 16:9 takes 720 wide, full height); or with the
// first chain alone.
#include <string>

namespace tolvana::testing {

struct TestDvdShape {
  bool pal = true;
  bool wide = false;
  bool onePgc = false;  // the first chain alone
};

struct TestDvd {
  std::string folder;   // the DVD's folder, holding VIDEO_TS
  std::string videoTs;  // folder + "/VIDEO_TS"
  std::string ifo;      // videoTs + "/VTS_01_0.IFO"
  int width = 0, height = 0;
  double fps = 25;
  int frames[2] = {0, 0};  // the frames of each program chain
  // When the subtitles show, seconds from the start of the first chain: the
  // first text ("ONE"), from 1.0 to 2.0 s, and the second ("TWO"), from 2.5
  // to 3.5 s, on both streams.
  double subtitleStart[2] = {1.0, 2.5};
  double subtitleEnd[2] = {2.0, 3.5};
};

// Authors the DVD into `folder` (made when missing) from media made in
// `scratch`. Fails the test (ASSERT) when a tool fails.
void MakeTestDvd(const std::string& scratch, const std::string& folder, const TestDvdShape& shape, TestDvd& dvd);

// The test DVD of a shape, made once for every test program: authored into
// the tests' cache folder ($XDG_CACHE_HOME/test-dvds/) the first time,
// under a temporary name renamed when whole, so that test programs running
// at once share one. Tests must not change it (spoil a copy: CopyDvd).
void SharedTestDvd(const TestDvdShape& shape, TestDvd& dvd);

// A copy of a DVD's folder (links kept out: every file copied).
void CopyDvd(const std::string& from, const std::string& to);

}  // namespace tolvana::testing
