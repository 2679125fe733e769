#include "engine/PooledImages.h"

#include "graphics/D3DInterface.h"
#include "graphics/DDImage.h"
#include "graphics/DDInterface.h"
#include "shell/PyxoAppBase.h"

Pyxo::ImagePoolRef GetPooledImageLater(const std::string& path)
{
    if (!Pyxo::gPyxoAppBase)
        return {};
    return Pyxo::gPyxoAppBase->GetPooledImageLater(path, "");
}

PooledImageReadsOn::PooledImageReadsOn(Pyxo::TaskGroup& group)
    : mPrevious(Pyxo::PyxoAppBase::ReadPooledImagesOn(&group))
{
}

PooledImageReadsOn::~PooledImageReadsOn()
{
    Pyxo::PyxoAppBase::ReadPooledImagesOn(mPrevious);
}

namespace {

thread_local bool tTexturesAhead = false;

} // namespace

TexturesAhead::TexturesAhead() : mOuter(tTexturesAhead)
{
    tTexturesAhead = true;
}

TexturesAhead::~TexturesAhead()
{
    tTexturesAhead = mOuter;
}

std::unique_ptr<Pyxo::Image> ReadAppImage(Pyxo::PyxoAppBase* app, const std::string& path)
{
    if (!app)
        return nullptr;
    std::unique_ptr<Pyxo::DDImage> image = app->GetImage(path, true);
    if (!image)
        return nullptr;
    // Only drawn: on the 3-D path, once its textures hold its pixels unchanged, they are its one copy.
    image->mOnlyDrawn = true;
    // The texture's first acquisition holds its record's lock: no one else has the image yet.
    if (app->mDisplay && tTexturesAhead)
        app->mDisplay->mD3DInterface->PrepareTextureAhead(image.get());
    return image;
}
