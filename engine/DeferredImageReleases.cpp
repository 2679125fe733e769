/*
 * Holds pool references to sheets until ReleaseAll drops them all and empties the list.
 */
#include "engine/DeferredImageReleases.h"

void DeferredImageReleases::Defer(Pyxo::ImagePoolRef& image)
{
    mImages.push_back(image);
    image.Release();
}

void DeferredImageReleases::ReleaseAll()
{
    for (Pyxo::ImagePoolRef& image : mImages)
        image.Release();
    mImages.clear();
}
