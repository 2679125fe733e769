#pragma once

#include "graphics/ImagePoolRef.h"

#include <memory>
#include <string>

namespace Pyxo {
class Image;
class PyxoAppBase;
} // namespace Pyxo

/// The application's images as the engine's parts, animations and textures read them, so that these modules need
/// not know the application object: the shared pool of the current application, and an image read for one owner.

/// The shared image of the path in the current application's pool, for a caller that does not look at it yet (see
/// PyxoAppBase::GetPooledImageLater); an empty reference without an application.
[[nodiscard]] Pyxo::ImagePoolRef GetPooledImageLater(const std::string& path);
/// A new image of the file read by the given application, owned by the caller; null without one or when the file
/// cannot be read.
[[nodiscard]] std::unique_ptr<Pyxo::Image> ReadAppImage(Pyxo::PyxoAppBase* app, const std::string& path);
