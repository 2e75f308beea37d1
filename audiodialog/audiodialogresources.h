// The audio I/O dialog's drawn images (":/Selected", the cue button's frames) live in this static
// library; they are registered by hand before first use. GUI thread.
#pragma once

void InitAudioDialogResources();
