#include "engine/PooledImages.h"

#include "graphics/D3DInterface.h"
#include "graphics/DDImage.h"
#include "graphics/DDInterface.h"
#include "platform/process/MainThread.h"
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

std::unique_ptr<Pyxo::Image> ReadAppImage(Pyxo::PyxoAppBase* app, const std::string& path)
{
    if (!app)
        return nullptr;
    std::unique_ptr<Pyxo::DDImage> image = app->GetImage(path, true);
    // Read on a helper thread (the texture's first acquisition holds its record's lock, so no one else has the
    // image yet), its textures are made there too: the first frame that draws it only draws.
    if (image && app->mDisplay && !Platform::IsMainThread())
        app->mDisplay->mD3DInterface->PrepareTextureAhead(image.get());
    return image;
}
