// The audio editor's drawn images (":/EditPlay", the button frames, ":/Trash") live in the editor
// library; they are registered by hand before first use. GUI thread.
#pragma once

void InitEditorResources();
