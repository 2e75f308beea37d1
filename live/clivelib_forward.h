// Types that CLiveLib's header names only by pointer: the live recording writer (recordfile.h)
// and the renderer's job and item records (publisher.h). Declared here so that clivelib.h need
// not include their headers.
#pragma once

class RecordFile;
struct PlaylistItem;
struct RenderJob;
