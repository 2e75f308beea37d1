/*
 * Registers the library's images with Qt once, however often it is called.
 */
#include "editorresources.h"

#include <QtGlobal>

static void InitEditorImages()
{
    Q_INIT_RESOURCE(editorimages);
}

void InitEditorResources()
{
    static const bool done = (InitEditorImages(), true);
    (void)done;
}
