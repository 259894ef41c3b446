#pragma once
// The "Advanced Audio Options" of each audio track (windows 2 and 3): the
// track's language and name for the muxer, the Nero, CCT and LAME modes,
// normalisation, sample rate, tempo, pitch and an AviSynth line of the
// user's, and for track 1 the Windows Media codec and the SoundOut file
// outputs. The dialogs show the track's options as they are and keep what
// "OK!" confirms in the AudioTrackOptions globals (app/state/globals.h),
// which the settings files save and load, and a job takes at its start.
namespace tolvana {

constexpr int WindowAudioOptions1 = 2;
constexpr int WindowAudioOptions2 = 3;

// Window 2, track 1.
constexpr int GadgetAudioOptionsOk1 = 151;
constexpr int GadgetTrackNameLabel1 = 153;
constexpr int GadgetTrackLanguageLabel1 = 154;
constexpr int GadgetTrackLanguage1 = 155;
constexpr int GadgetNeroFrame1 = 156;
constexpr int GadgetNeroProfileLabel1 = 157;
constexpr int GadgetNeroProfile1 = 158;
constexpr int GadgetNeroModeLabel1 = 159;
constexpr int GadgetNeroMode1 = 160;
constexpr int GadgetCctFrame1 = 164;
constexpr int GadgetCctProfileLabel1 = 165;
constexpr int GadgetCctProfile1 = 166;
constexpr int GadgetCctChannelLabel1 = 167;
constexpr int GadgetCctChannelOption1 = 168;
constexpr int GadgetLameFrame1 = 174;
constexpr int GadgetMp3ModeLabel1 = 175;
constexpr int GadgetMp3Mode1 = 176;
constexpr int GadgetGlobalAudioFrame1 = 184;
constexpr int GadgetNormalizeAudio1 = 185;
constexpr int GadgetAudioFrequencyLabel1 = 186;
constexpr int GadgetAudioFrequency1 = 187;
constexpr int GadgetAudioTempoLabel1 = 188;
constexpr int GadgetAudioTempo1 = 189;
constexpr int GadgetAudioPitchLabel1 = 190;
constexpr int GadgetAudioPitch1 = 191;
constexpr int GadgetExtraAudioLine1 = 192;
constexpr int GadgetTrackName1 = 193;
constexpr int GadgetWmaFrame = 244;
constexpr int GadgetWmaCodecLabel = 245;
constexpr int GadgetWmaCodec = 246;
constexpr int GadgetCctInfo1 = 274;
constexpr int GadgetSoundOutFrame = 485;
constexpr int GadgetSoundOutOgg = 486;
constexpr int GadgetSoundOutFlac = 487;
constexpr int GadgetSoundOutWavExt = 488;
constexpr int GadgetSoundOutMp2 = 489;
constexpr int GadgetSoundOutOggBitrate = 490;
constexpr int GadgetSoundOutFlacCompression = 491;
constexpr int GadgetSoundOutMp2Bitrate = 492;
constexpr int GadgetSoundOutWave64 = 493;
constexpr int GadgetNeroTwoPass1 = 498;

// Window 3, track 2.
constexpr int GadgetAudioOptionsOk2 = 152;
constexpr int GadgetTrackLanguageLabel2 = 194;
constexpr int GadgetTrackLanguage2 = 195;
constexpr int GadgetNeroFrame2 = 196;
constexpr int GadgetNeroProfileLabel2 = 197;
constexpr int GadgetNeroProfile2 = 198;
constexpr int GadgetNeroModeLabel2 = 199;
constexpr int GadgetNeroMode2 = 200;
constexpr int GadgetCctFrame2 = 201;
constexpr int GadgetCctProfileLabel2 = 202;
constexpr int GadgetCctProfile2 = 203;
constexpr int GadgetLameFrame2 = 205;
constexpr int GadgetMp3ModeLabel2 = 206;
constexpr int GadgetMp3Mode2 = 207;
constexpr int GadgetGlobalAudioFrame2 = 208;
constexpr int GadgetNormalizeAudio2 = 209;
constexpr int GadgetAudioFrequencyLabel2 = 211;
constexpr int GadgetAudioFrequency2 = 212;
constexpr int GadgetAudioTempoLabel2 = 213;
constexpr int GadgetAudioTempo2 = 214;
constexpr int GadgetAudioPitchLabel2 = 215;
constexpr int GadgetAudioPitch2 = 217;
constexpr int GadgetExtraAudioLine2 = 218;
constexpr int GadgetCctChannelLabel2 = 226;
constexpr int GadgetCctChannelOption2 = 227;
constexpr int GadgetTrackNameLabel2 = 228;
constexpr int GadgetTrackName2 = 229;
constexpr int GadgetCctInfo2 = 275;
constexpr int GadgetNeroTwoPass2 = 499;

// Builds window 2 (3) with every control at its default.
void OpenFirstTrackAudioOptionsWindow();
void OpenSecondTrackAudioOptionsWindow();

// The dialogs of the two "!!!" buttons: the window opens with the track's
// options, runs its own event loop until "OK!" (or a close), and the
// options take what it shows; the value fields follow the Nero and MP3
// modes. Without a window nobody can answer: the dialog is confirmed as it
// opened, which changes nothing.
void RunFirstTrackAudioOptions();
void RunSecondTrackAudioOptions();

// The halves of the runners, for tests: opening the window with the track's
// options, and handling its events until it is confirmed (then the options
// are copied from it and the status bar tells to take care).
void OpenTrackAudioOptions(int track);
void RunTrackAudioOptionsEvents(int track);

}  // namespace tolvana
