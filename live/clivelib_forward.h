// Types that CLiveLib owns but that arrive with the recording and playback work: the live
// recording writer and the renderer's job and item records. Declared here so that CLiveLib can
// hold them now; its pointers to them stay null until those types land.
#pragma once

class RecordFile;
struct PlaylistItem;
struct RenderJob;
