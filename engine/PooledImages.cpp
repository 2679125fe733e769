#include "engine/PooledImages.h"

#include "graphics/DDImage.h"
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
    return app->GetImage(path, true);
}
