// Paints a vector picture on the CPU: each shape in turn over a transparent
// canvas, antialiased by 4x4 samples a pixel, blended over what lies below (or
// cut out of it when the shape erases). The same recipe paints the same pixels.
#pragma once

#include "platform/pictures/Picture.h"
#include "platform/pictures/PictureRecipe.h"

namespace sf {

Picture PaintVectorPicture(const PictureRecipe& recipe);

// Darkens a picture toward its corners (1 = black corners), for loading pictures.
void ApplyVignette(Picture& picture, float strength);

}  // namespace sf
