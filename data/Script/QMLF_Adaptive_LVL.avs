# The adaptive QMLF filter's own lines, copied into the video script with
# the sizes of the width choice in place of the level scripts' size marks.
# Each function line below is made anew from the chosen level script, and
# is itself left out, as its level mark says.
global out_width=out_width
global out_height=out_height
global qmlf_width=xxx
global qmlf_height=yyy
function f_m0(clip c){return c} # lvl 0
function f_m1(clip c){return c} # lvl 1
function f_m2(clip c){return c} # lvl 2
function f_m3(clip c){return c} # lvl 3
function f_m4(clip c){return c} # lvl 4
function f_m5(clip c){return c} # lvl 5
function f_m6(clip c){return c} # lvl 6
function f_m7(clip c){return c} # lvl 7
