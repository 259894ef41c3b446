#pragma once
// Numbers of the main window, its tab panel, status bar and every control on
// its five tabs. Control numbers are global across all windows: creating a
// control with a number in use replaces the old control.

namespace tolvana {

constexpr int WindowMain = 0;

constexpr int GadgetMainPanel = 999;
constexpr int StatusBarMain = 393;

// Tab indexes of GadgetMainPanel (its state).
constexpr int TabBasicSettings = 0;
constexpr int TabAdvancedSettings = 1;
constexpr int TabAdvancedProfiles = 2;
constexpr int TabQueuedJob = 3;
constexpr int TabLog = 4;

// ---- Basic Settings: source and output ----
constexpr int GadgetSourceFrame = 108;
constexpr int GadgetSourceFile = 1;
constexpr int GadgetChooseSource = 32;
constexpr int GadgetOutputFolderFrame = 109;
constexpr int GadgetOutputFolder = 34;
constexpr int GadgetChooseOutput = 5;
constexpr int GadgetDvdDrive = 3;
constexpr int GadgetCheckDvdDrive = 8;
constexpr int GadgetAbout = 46;
constexpr int GadgetDonate = 143;
constexpr int GadgetDvdPgcLabel = 81;
constexpr int GadgetDvdPgc = 82;

// ---- Basic Settings: audio tracks ----
constexpr int GadgetAudioTrack1Frame = 102;
constexpr int GadgetAudioTrack1 = 9;
constexpr int GadgetExternalAudio = 374;
constexpr int GadgetAudioCodec1 = 30;
constexpr int GadgetChannelMode1 = 21;
constexpr int GadgetAudioOptions1 = 149;
constexpr int GadgetAudioBitrateSlider1 = 16;
constexpr int GadgetLowQualLabel1 = 92;
constexpr int GadgetAudioBitrateValue1 = 39;
constexpr int GadgetHiQualLabel1 = 91;
constexpr int GadgetAudioTrack2Frame = 103;
constexpr int GadgetAudioTrack2 = 10;
constexpr int GadgetAudioCodec2 = 15;
constexpr int GadgetChannelMode2 = 22;
constexpr int GadgetAudioOptions2 = 150;
constexpr int GadgetAudioBitrateSlider2 = 17;
constexpr int GadgetLowQualLabel2 = 94;
constexpr int GadgetAudioBitrateValue2 = 40;
constexpr int GadgetHiQualLabel2 = 93;

// ---- Basic Settings: subtitles ----
constexpr int GadgetSubtitleTrack1Frame = 107;
constexpr int GadgetSubtitleTrack1 = 11;
constexpr int GadgetExternalSubtitle = 259;
constexpr int GadgetSubtitleTrack2Frame = 111;
constexpr int GadgetSubtitleTrack2 = 12;

// ---- Basic Settings: container, codec and profile ----
constexpr int GadgetFormatFrame = 104;
constexpr int GadgetContainerLabel = 100;
constexpr int GadgetContainer = 13;
constexpr int GadgetEncoderLabel = 101;
constexpr int GadgetEncoder = 70;
constexpr int GadgetAllProfiles = 372;
constexpr int GadgetCqTune = 0;
constexpr int GadgetProfileLabel = 99;
constexpr int GadgetProfile = 33;
constexpr int GadgetLogoFrame = 287;
constexpr int GadgetContainerLogo = 269;
constexpr int GadgetCodecLogo = 268;

// ---- Basic Settings: resizing, output file, filter ----
constexpr int GadgetResizeFrame = 105;
constexpr int GadgetResizerLabel = 95;
constexpr int GadgetResizer = 19;
constexpr int GadgetOutputWidthLabel = 96;
constexpr int GadgetOutputWidth = 18;
constexpr int GadgetOutputNameFrame = 110;
constexpr int GadgetSizePresetLabel = 97;
constexpr int GadgetSizePreset = 14;
constexpr int GadgetFileCount = 23;
constexpr int GadgetOutputNameLabel = 98;
constexpr int GadgetOutputName = 77;
constexpr int GadgetFilterFrame = 106;
constexpr int GadgetFilter = 20;

// ---- Basic Settings: actions and links ----
constexpr int GadgetActionFrame = 277;
constexpr int GadgetAddToQueue = 72;
constexpr int GadgetStartEncoding = 7;
constexpr int GadgetSaveSettings = 47;
constexpr int GadgetStartQueue = 73;
constexpr int GadgetWikiLink = 290;
constexpr int GadgetForumLinkEnglish = 404;
constexpr int GadgetForumLinkItalian = 405;

// ---- Advanced Settings: deinterlacer ----
constexpr int GadgetDeinterlacerFrame = 281;
constexpr int GadgetDeinterlacerLabel = 112;
constexpr int GadgetDeinterlacer = 35;
constexpr int GadgetHqDeinterlace = 145;
constexpr int GadgetTestDeint = 315;
constexpr int GadgetFieldOrderLabel = 286;
constexpr int GadgetFieldOrder = 243;
constexpr int GadgetHybridOrder = 314;
constexpr int GadgetMatrixLabel = 113;
constexpr int GadgetMatrix = 44;
constexpr int GadgetTfmPp = 60;

// ---- Advanced Settings: AutoResize and rate ----
constexpr int GadgetAutoResizeFrame = 279;
constexpr int GadgetUseCrfForAutoresize = 50;
constexpr int GadgetCrfTestValue = 51;
constexpr int GadgetCustomCompCheck = 53;
constexpr int GadgetCompCheckPercent = 54;
constexpr int GadgetSpecifyBitrate = 55;
constexpr int GadgetBitrate = 56;
constexpr int GadgetSpecifyQuality = 257;
constexpr int GadgetQuality = 258;

// ---- Advanced Settings: manual crop and resize ----
constexpr int GadgetManualCropFrame = 280;
constexpr int GadgetManualCropResize = 57;
constexpr int GadgetManualCrop = 58;
constexpr int GadgetMod16Crop = 510;
constexpr int GadgetPreview = 353;
constexpr int GadgetChapter = 368;
constexpr int GadgetCropTop = 62;
constexpr int GadgetCropTopLabel = 115;
constexpr int GadgetCropLeft = 63;
constexpr int GadgetCropLeftLabel = 116;
constexpr int GadgetCropBottom = 64;
constexpr int GadgetCropBottomLabel = 117;
constexpr int GadgetCropRight = 65;
constexpr int GadgetCropRightLabel = 118;
constexpr int GadgetManualWidth = 59;
constexpr int GadgetManualSizeTimesLabel = 119;
constexpr int GadgetManualHeight = 61;
constexpr int GadgetManualSizeLabel = 120;
constexpr int GadgetTrimOrModText = 362;

// ---- Advanced Settings: presets ----
constexpr int GadgetConfigurationFrame = 114;
constexpr int GadgetLoadPreset = 262;
constexpr int GadgetPresetList = 261;
constexpr int GadgetSavePreset = 263;

// ---- Advanced Settings: global options ----
constexpr int GadgetGlobalOptionsFrame = 135;
constexpr int GadgetLanguage = 127;
constexpr int GadgetDeleteTemp = 41;
constexpr int GadgetEndActionLabel = 140;
constexpr int GadgetEndAction = 83;

// ---- Advanced Settings: aspect ratio ----
constexpr int GadgetAspectFrame = 136;
constexpr int GadgetAnamorphic = 87;
constexpr int GadgetForceItu = 86;
constexpr int GadgetSarLabel = 511;
constexpr int GadgetSar = 512;
constexpr int GadgetInputAspectLabel = 142;
constexpr int GadgetInputAspect = 141;

// ---- Advanced Settings: project options ----
constexpr int GadgetProjectFrame = 138;
constexpr int GadgetDirectShowAudioVideo = 240;
constexpr int GadgetDirectShowAudioOnly = 241;
constexpr int GadgetPreProcessLossless = 459;
constexpr int GadgetAutoAdjustCrf = 90;
constexpr int GadgetUndersizePercent = 128;
constexpr int GadgetSizeToleranceLabel = 124;
constexpr int GadgetOversizePercent = 129;
constexpr int GadgetUseFfmpegSource = 408;

// ---- Advanced Settings: demuxing and indexing ----
constexpr int GadgetDemuxFrame = 137;
constexpr int GadgetAllowAvsCheck = 376;
constexpr int GadgetUseVobSubDll = 6;
constexpr int GadgetProcessThisIfo = 85;
constexpr int GadgetOnlyForcedSubs = 431;
constexpr int GadgetDelayHandlingLabel = 503;
constexpr int GadgetDelayHandling = 132;

// ---- Advanced Settings: encoding phase ----
constexpr int GadgetEncodingPhaseFrame = 285;
constexpr int GadgetMultipleAutoresize = 66;
constexpr int GadgetPrepareOnly = 75;
constexpr int GadgetPauseBeforeEncoding = 45;
constexpr int GadgetKeepTempNoMux = 507;

// ---- Advanced Settings: muxing ----
constexpr int GadgetMuxingFrame = 284;
constexpr int GadgetBurnSubtitle = 80;
constexpr int GadgetHideSubtitles = 495;
constexpr int GadgetMuxAspectLabel = 125;
constexpr int GadgetMuxAspect = 130;
constexpr int GadgetKeepBitstreamAr = 508;
constexpr int GadgetMuxToolLabel = 504;
constexpr int GadgetMuxTool = 148;
constexpr int GadgetMovieTitleLabel = 231;
constexpr int GadgetMovieTitle = 232;
constexpr int GadgetMuxSizeLabel = 505;
constexpr int GadgetMuxWidth = 293;
constexpr int GadgetMuxHeight = 294;

// ---- Advanced Settings: ffmpeg formats, TS files, script tail ----
constexpr int GadgetFfmpegEncodingFrame = 310;
constexpr int GadgetFfmpegEncoding = 311;
constexpr int GadgetTsFilesFrame = 282;
constexpr int GadgetUseProjectX = 131;
constexpr int GadgetCustomProjectXIni = 139;
constexpr int GadgetAvsEditingFrame = 283;
constexpr int GadgetUseLastAvsLine = 88;
constexpr int GadgetLastAvsLine = 89;

// ---- Advanced Profiles Editing: profile text and passes ----
constexpr int GadgetProfileEditor = 67;
constexpr int GadgetReloadProfile = 69;
constexpr int GadgetSaveProfile = 509;
constexpr int GadgetUseEditedProfile = 68;
constexpr int GadgetShowEncStats = 204;
constexpr int GadgetHqFirstPass = 496;
constexpr int GadgetThirdPass = 494;
constexpr int GadgetThreadsLabel = 506;
constexpr int GadgetThreads = 497;
constexpr int GadgetCustomOptionsLabel = 122;
constexpr int GadgetCustomOptions = 79;
constexpr int GadgetCommandLineLabel = 121;
constexpr int GadgetCommandLine = 78;

// ---- Advanced Profiles Editing: codec and script extras ----
constexpr int GadgetXvidFrame = 295;
constexpr int GadgetXvidCartoon = 298;
constexpr int GadgetXvidGreyscale = 299;
constexpr int GadgetX264Frame = 296;
constexpr int GadgetAqStrength = 500;
constexpr int GadgetAqMode = 501;
constexpr int GadgetPsyRd = 216;
constexpr int GadgetAvsFrame = 301;
constexpr int GadgetNoColormatrix = 307;
constexpr int GadgetAvsGreyscale = 308;
constexpr int GadgetMvDenoise = 302;
constexpr int GadgetMvDegrain = 306;
constexpr int GadgetLimiter = 309;
constexpr int GadgetDeblock = 484;
constexpr int GadgetChangeFpsMode = 312;
constexpr int GadgetChangeFpsValue = 313;
constexpr int GadgetColorConversion = 416;

// ---- Advanced Profiles Editing: QMtrim and HG AVS Optimizer ----
constexpr int GadgetQmtrimFrame = 358;
constexpr int GadgetUseQmtrim = 354;
constexpr int GadgetUseHgavs = 379;
constexpr int GadgetEditLvl = 359;
constexpr int GadgetQmtrimUnsaw = 355;
constexpr int GadgetQmtrimCValue = 388;
constexpr int GadgetQmtrimMotionLevels = 356;
constexpr int GadgetQmtrimScript = 357;
constexpr int GadgetFullCompressionTest = 363;

// ---- Queued Job ----
constexpr int GadgetJobList = 71;
constexpr int GadgetClearJobs = 74;
constexpr int GadgetDeleteJob = 147;
constexpr int GadgetEditJob = 291;
constexpr int GadgetResaveJob = 292;

// ---- Tolvana LOG ----
constexpr int GadgetLog = 42;
constexpr int GadgetClearLog = 146;
constexpr int GadgetSaveLog = 239;

// Labels and the third DSS option have no number of their own and are never
// addressed after the window is built; they get numbers above every numbered
// control so that the toolkit can hold them.
constexpr int GadgetLanguageLabel = 2001;
constexpr int GadgetNoDirectShow = 2002;
constexpr int GadgetAqStrengthLabel = 2003;
constexpr int GadgetAqModeLabel = 2004;
constexpr int GadgetPsyRdLabel = 2005;
constexpr int GadgetMvDegrainLabel = 2006;
constexpr int GadgetDeblockLabel = 2007;
constexpr int GadgetDeblockCloseLabel = 2008;
constexpr int GadgetChangeFpsLabel = 2009;
constexpr int GadgetColorConversionLabel = 2010;
constexpr int GadgetQmtrimUnsawLabel = 2011;
constexpr int GadgetQmtrimCValueLabel = 2012;
constexpr int GadgetQmtrimMotionLevelsLabel = 2013;
constexpr int GadgetQmtrimScriptLabel = 2014;

// Keyboard shortcuts of WindowMain (menu event identifiers).
constexpr int ShortcutHiddenVfw = 9999;
constexpr int ShortcutHiddenHcenc = 10000;

// Picture numbers of the logos and the donation button.
constexpr int PictureDonate = 144;
constexpr int PictureX264 = 264;
constexpr int PictureXvid = 266;
constexpr int PictureDivx = 513;
constexpr int PictureDivxH264 = 273;
constexpr int PictureVc1 = 272;
constexpr int PictureWmv = 288;
constexpr int PictureMkv = 267;
constexpr int PictureMp4 = 270;
constexpr int PictureAvi = 289;
constexpr int PictureM2ts = 265;

}  // namespace tolvana
