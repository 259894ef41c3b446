# QMLF_Adaptive_LVL(): every frame through the filter level that its motion
# calls for, light on calm frames and strong on busy or grainy ones. The
# levels f_m0 to f_m7 are the lines of the chosen level script; a level
# that leaves the picture at another size than qmlf_width x qmlf_height is
# resized to it, as the video script has no resize line of its own here.
# A frame's motion is its mean luma difference from the frame before; the
# bounds of levels 1 to 7 lie at 1, 3, 6, 9, 11, 13 and 14, as QMtrim's
# default thresholds 1,2,3,3,2,2,1 put them.
function QMLF_Adaptive_LVL(clip c)
{
  global qmlf_source = c
  global qmlf_0 = QMLF_Sized(f_m0(c))
  global qmlf_1 = QMLF_Sized(f_m1(c))
  global qmlf_2 = QMLF_Sized(f_m2(c))
  global qmlf_3 = QMLF_Sized(f_m3(c))
  global qmlf_4 = QMLF_Sized(f_m4(c))
  global qmlf_5 = QMLF_Sized(f_m5(c))
  global qmlf_6 = QMLF_Sized(f_m6(c))
  global qmlf_7 = QMLF_Sized(f_m7(c))
  return ScriptClip(qmlf_0, "QMLF_Level(YDifferenceFromPrevious(qmlf_source))")
}

function QMLF_Sized(clip c)
{
  return (Width(c) == qmlf_width && Height(c) == qmlf_height) ? c : LanczosResize(c, qmlf_width, qmlf_height)
}

function QMLF_Level(float motion)
{
  return motion < 1 ? qmlf_0 : motion < 3 ? qmlf_1 : motion < 6 ? qmlf_2 : motion < 9 ? qmlf_3 : \
         motion < 11 ? qmlf_4 : motion < 13 ? qmlf_5 : motion < 14 ? qmlf_6 : qmlf_7
}
