// The factory through which CLiveLib makes its Wasapi object. GUI thread only.
#include "wasapi.h"

namespace {
WasapiFactory g_factory = nullptr;
}  // namespace

void SetWasapiFactory(WasapiFactory factory)
{
    g_factory = factory;
}

Wasapi* CreateWasapiBackend()
{
    return g_factory != nullptr ? g_factory() : nullptr;
}
