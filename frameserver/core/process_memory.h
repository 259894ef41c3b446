#pragma once
// How the process's memory is kept: the frames of a script (ours and the
// decoders', libavcodec's pools zeroing each buffer it adds) are big blocks
// made and let go all the time, and every page the process touches for the
// first time costs a fault, which on a virtual machine costs about as much
// as decoding the frame. Set once, before the first decoder starts.
namespace tolvana::fs {

// From the first call on (later calls do nothing): blocks of frame size come
// from the heap, which is never given back to the system while the process
// runs, and all threads share one heap, so that memory one frame let go
// serves the next whichever thread asks; the heap's first stretch is kept
// in huge pages (one fault for 2 MiB). Changes nothing but where memory
// comes from.
void KeepFrameMemoryMapped();

// The size of that first stretch.
inline constexpr unsigned kHugeHeapBytes = 512u << 20;

}  // namespace tolvana::fs
